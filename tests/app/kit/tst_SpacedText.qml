import QtQuick
import QtTest
import "../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit

// TestCase itself is invisible: views are created in this visible host.
Item {
    id: host
    width: 430
    height: 600

    TestCase {
        id: test
        name: "SpacedText"
        when: windowShown

        Component {
            id: spaced
            SpacedText { width: 150; wrapMode: Text.WordWrap; font: Theme.font(16, Font.Normal) }
        }
        FontMetrics { id: metrics16; font: Theme.font(16, Font.Normal) }

        // n lines are n line heights of the font and n - 1 spacings: nothing under the last line,
        // also when the text is cut to fewer lines than it has, and padding comes on top.
        function test_spacingLiesOnlyBetweenLines_data() {
            const longText = "A destination name long enough to wrap onto three lines or more here";
            return [
                { tag: "one line", text: "Pier", spacing: 6, lines: 1 },
                { tag: "one empty line", text: "", spacing: 6, lines: 1 },
                { tag: "two lines, 4 apart", text: "Royal Exhibition Building", spacing: 4, lines: 2 },
                { tag: "two lines, 9 apart", text: "Royal Exhibition Building", spacing: 9, lines: 2 },
                { tag: "a line feed", text: "\n", spacing: 6, lines: 2 },
                { tag: "three or more lines", text: longText, spacing: 5, lines: -1 },
                { tag: "cut to two lines", text: longText, spacing: 6, lines: 2, maximumLineCount: 2 },
                { tag: "no spacing", text: longText, spacing: 0, lines: -1 },
                { tag: "with top padding", text: "Royal Exhibition Building", spacing: 5, lines: 2, top: 7 }
            ];
        }

        function test_spacingLiesOnlyBetweenLines(data) {
            const props = { text: data.text, lineSpacing: data.spacing, topPadding: data.top || 0 };
            if (data.maximumLineCount) {
                props.maximumLineCount = data.maximumLineCount;
                props.elide = Text.ElideRight;
            }
            const text = createTemporaryObject(spaced, host, props);
            const n = data.lines > 0 ? data.lines : text.lineCount;
            compare(text.lineCount, n);
            if (data.lines < 0)
                verify(n >= 3, "wraps to " + n + " lines");
            const expected = n * metrics16.height + (n - 1) * data.spacing;
            compare(text.height, expected + (data.top || 0));
            compare(LineSpacing.wrappedHeight(text, data.spacing), expected);
        }

        // A text that shrinks to fit shrinks its spacing with its type: the lines of the size
        // drawn, and the spacing scaled as the type is, between them only. Qt lays such lines
        // out at whole-pixel heights scaled by the proportion, so they stand within a pixel a line
        // of the exact figure.
        Component {
            id: fitted
            SpacedText {
                width: 150; height: 30; wrapMode: Text.WordWrap; maximumLineCount: 2
                font: Theme.font(16, Font.Normal); fontSizeMode: Text.Fit; minimumPixelSize: 6
                lineSpacing: 6; text: "Royal Exhibition\nBuilding"
            }
        }
        FontMetrics { id: drawnMetrics }
        function test_aFittedTextShrinksItsSpacingWithItsType() {
            const drawnHeight = text => text.contentHeight + text.bottomPadding;
            for (let round = 1; round <= 2; ++round) {
                const text = createTemporaryObject(fitted, host);
                compare(text.lineCount, 2);
                const drawn = text.fontInfo.pixelSize;
                verify(drawn < 16, "the type shrinks to fit 30 points, to " + drawn);
                drawnMetrics.font = Theme.font(drawn, Font.Normal);
                const expected = 2 * drawnMetrics.height + 6 * drawn / 16;
                verify(Math.abs(drawnHeight(text) - expected) <= 2,
                       "two lines stand " + drawnHeight(text) + " high, expected " + expected);
                // Given room, it keeps its full size and its full spacing.
                text.height = 100;
                tryCompare(text.fontInfo, "pixelSize", 16);
                const full = 2 * metrics16.height + 6;
                verify(Math.abs(drawnHeight(text) - full) <= 2,
                       "at full size two lines stand " + drawnHeight(text) + " high, expected " + full);
            }
        }

        // A text that shrinks to fit within a line limit: at its full size while it takes no more
        // lines than the limit; longer, at the largest whole size (no smaller than the minimum) at
        // which it takes no more, whole, inside its box, its spacing shrunk with its type; cut
        // only when even the minimum takes more lines. It fits again when its text or width
        // changes.
        Component {
            id: limited
            SpacedText {
                width: 150; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight
                font: Theme.font(16, Font.Normal); minimumPixelSize: 10; lineSpacing: 6
            }
        }
        Component {
            id: plainText
            Text { visible: false; wrapMode: Text.WordWrap }
        }
        // The largest size from 16 down to 10 at which the text wraps to two lines or fewer at
        // `width` (and two lines fit `height`), found by trying each size on a plain text.
        function largestFittingSize(string, width, height) {
            const plain = createTemporaryObject(plainText, host, { width: width, text: string });
            for (let size = 16; size > 10; --size) {
                plain.font = Theme.font(size, Font.Normal);
                drawnMetrics.font = plain.font;
                const tall = 2 * drawnMetrics.height + 6 * size / 16;
                if (plain.lineCount <= 2 && (!height || plain.lineCount < 2 || tall <= height))
                    return size;
            }
            return 10;
        }
        function test_aTextShrinksToItsLineLimit_data() {
            const wide = "Royal Exhibition Building and the Carlton Gardens";
            const tooLong = "Royal Exhibition Building, Carlton Gardens, Melbourne Museum, IMAX, "
                          + "Nicholson Street and Rathdowne Street";
            return [
                { tag: "one line", text: "Pier", lines: 1, full: true },
                { tag: "two lines", text: "Royal Exhibition Building", lines: 2, full: true },
                { tag: "too long, fit", text: wide, mode: Text.Fit },
                { tag: "too long, fit in a height", text: wide, mode: Text.Fit, height: 34 },
                { tag: "too long, vertical fit", text: wide, mode: Text.VerticalFit },
                { tag: "too long even at the minimum", text: tooLong, mode: Text.Fit, cut: true },
            ];
        }
        function test_aTextShrinksToItsLineLimit(data) {
            const drawnHeight = text => text.contentHeight + text.bottomPadding;
            for (let round = 1; round <= 2; ++round) {
                const props = { text: data.text, fontSizeMode: data.mode || Text.Fit };
                if (data.height)
                    props.height = data.height;
                const text = createTemporaryObject(limited, host, props);
                if (data.full) {
                    compare(text.fontInfo.pixelSize, 16);
                    compare(text.lineCount, data.lines);
                    verify(!text.truncated);
                    const expected = data.lines * metrics16.height + (data.lines - 1) * 6;
                    verify(Math.abs(drawnHeight(text) - expected) <= 1,
                           data.lines + " lines stand " + drawnHeight(text) + " high, expected " + expected);
                    continue;
                }
                const size = text.fontInfo.pixelSize;
                compare(size, largestFittingSize(data.text, 150, data.height));
                compare(text.lineCount, 2);
                compare(text.truncated, !!data.cut, data.cut ? "cut at the minimum" : "shrunk, not cut");
                verify(size < 16 && size >= 10, "shrinks to " + size);
                verify(text.contentWidth <= text.width, text.contentWidth + " within " + text.width);
                if (data.height)
                    verify(drawnHeight(text) <= data.height, drawnHeight(text) + " within " + data.height);
                drawnMetrics.font = Theme.font(size, Font.Normal);
                const expected = 2 * drawnMetrics.height + 6 * size / 16;
                // (Shrunk further to fit a height, Qt lays the lines out on whole-pixel heights.)
                verify(Math.abs(drawnHeight(text) - expected) <= (data.height ? 2 : 1),
                       "two lines stand " + drawnHeight(text) + " high, expected " + expected);
                // A short text again: its full size, one line.
                text.text = "Pier";
                tryCompare(text.fontInfo, "pixelSize", 16);
                compare(text.lineCount, 1);
                verify(Math.abs(drawnHeight(text) - metrics16.height) <= 1);
                // The long text again, then more room across: it fits to the new width.
                text.text = data.text;
                tryCompare(text.fontInfo, "pixelSize", size);
                text.width = 210;
                tryCompare(text.fontInfo, "pixelSize", largestFittingSize(data.text, 210, data.height));
                if (!data.cut && !data.height)
                    verify(text.fontInfo.pixelSize > size, "a wider text grows to " + text.fontInfo.pixelSize);
                compare(text.truncated, text.fontInfo.pixelSize === 10);
            }
        }

        // The glyphs of each line start one line height and one spacing below the previous
        // line's: the room is between the lines, none above the first.
        function test_glyphsStandOneLineAndOneSpacingApart() {
            const text = createTemporaryObject(spaced, host, { text: "Royal Exhibition Building",
                                                                lineSpacing: 9, color: "black" });
            compare(text.lineCount, 2);
            const plain = createTemporaryObject(spaced, host, { x: 200, text: "Royal", lineSpacing: 9,
                                                                 color: "black" });
            waitForRendering(host);
            const image = grabImage(host);
            const inkRows = (x0, x1) => {
                const rows = [];
                for (let y = 0; y < Math.ceil(text.height) + 2; ++y) {
                    for (let x = x0; x < x1; ++x) {
                        if (image.pixel(x, y).r < 0.5) {
                            rows.push(y);
                            break;
                        }
                    }
                }
                return rows;
            };
            const rows = inkRows(0, 150);
            const first = inkRows(200, 350)[0];
            compare(rows[0], first, "the first line's glyphs stand where a single line's do");
            const secondTop = rows.find(y => y > rows[0] + metrics16.height * 0.9);
            verify(secondTop !== undefined, "a second line is drawn");
            // Glyph tops differ with the letters; the line's own top is where the first line's
            // letters would start, one line height and one spacing down.
            verify(Math.abs(secondTop - (first + metrics16.height + 9)) <= 2,
                   "second line at " + secondTop + ", expected about " + (first + metrics16.height + 9));
        }
    }
}
