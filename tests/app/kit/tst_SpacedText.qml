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
