import QtQuick
import QtTest
import Orvel
import Orvel.Kit
import Orvel.ShellTest

// The walkthrough: three pages paged with the arrow keys or a swipe, one button that reads skip
// and then done and ends the walkthrough, dots that follow the page, and a line across the pages.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: walkthrough
        OnboardingWalkthroughView {
            anchors.fill: parent
            content: ShellTestSupport.walkthrough
        }
    }
    SignalSpy { id: finished; signalName: "finished" }

    TestCase {
        name: "Walkthrough"
        when: windowShown

        property string appearanceBefore
        function initTestCase() { appearanceBefore = Theme.appearanceOverride; }
        function cleanup() {
            Theme.appearanceOverride = appearanceBefore;
            host.width = 430;
        }

        function make() {
            const view = createTemporaryObject(walkthrough, host);
            finished.clear();
            finished.target = view;
            view.forceActiveFocus();
            return view;
        }

        function test_arrowsPageThroughAndDoneFinishes() {
            const view = make();
            compare(view.currentPage, 0);
            keyClick(Qt.Key_Left);
            compare(view.currentPage, 0, "no page before the first");
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Right);
            tryCompare(view, "currentPage", 2);
            keyClick(Qt.Key_Right);
            compare(view.currentPage, 2, "no page after the last");
            compare(findChild(view, "walkthroughSkip"), null);
            const done = findChild(view, "walkthroughDone");
            verify(done !== null);
            compare(done.text, ShellTestSupport.walkthrough.doneText);
            compare(finished.count, 0);
            mouseClick(done);
            compare(finished.count, 1);
        }

        function test_backFromTheLastPageReadsSkipAgain() {
            const view = make();
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Right);
            tryCompare(view, "currentPage", 2);
            keyClick(Qt.Key_Left);
            tryCompare(view, "currentPage", 1);
            const skip = findChild(view, "walkthroughSkip");
            verify(skip !== null);
            compare(skip.text, ShellTestSupport.walkthrough.skipText);
        }

        function test_skipFinishesFromTheFirstPageWithTheKeyboard() {
            const view = make();
            const skip = findChild(view, "walkthroughSkip");
            skip.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(finished.count, 1);
            skip.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(finished.count, 2);
        }

        // The filled dot and the dots' spoken text follow the page on screen.
        function test_swipePagesAndTheDotsFollow() {
            const view = make();
            const pages = findChild(view, "walkthroughPages");
            const dots = findChild(view, "walkthroughDots");
            compare(dots.Accessible.name, "Page 1 of 3");
            mouseDrag(pages, pages.width * 0.8, pages.height / 3, -pages.width * 0.6, 0);
            tryCompare(view, "currentPage", 1);
            tryCompare(pages.contentItem, "moving", false);
            compare(dots.Accessible.name, "Page 2 of 3");
            const filled = [];
            for (let i = 0; i < dots.children.length; ++i)
                if (dots.children[i].color !== undefined && dots.children[i].color.a > 0)
                    filled.push(i);
            compare(filled, [1]);
        }

        // A swipe held past half-way and then given up changes nothing, not even while it is held:
        // the dots and the button stay on the first page.
        function test_aSwipeGivenUpLeavesThePageAsItWas() {
            const view = make();
            const pages = findChild(view, "walkthroughPages");
            const dots = findChild(view, "walkthroughDots");
            const y = pages.height / 3;
            mousePress(pages, pages.width * 0.9, y);
            for (let x = 0.85; x >= 0.2; x -= 0.05) {
                mouseMove(pages, pages.width * x, y);
                wait(16);
            }
            verify(pages.contentItem.moving);
            compare(pages.currentIndex, 1, "the swipe is past half-way");
            compare(view.currentPage, 0);
            compare(dots.Accessible.name, "Page 1 of 3");
            verify(findChild(view, "walkthroughSkip") !== null);
            for (let x = 0.25; x <= 0.95; x += 0.05) {
                mouseMove(pages, pages.width * x, y);
                wait(16);
            }
            mouseRelease(pages, pages.width * 0.95, y);
            tryCompare(pages.contentItem, "moving", false);
            compare(view.currentPage, 0);
            compare(dots.Accessible.name, "Page 1 of 3");
        }

        // Everything around the pages is drawn again when the appearance changes and when the
        // window is resized: the pages stay as they were made, on the page shown, and keep paging.
        function test_pagesOutliveARebuildAroundThem() {
            const view = make();
            keyClick(Qt.Key_Right);
            tryCompare(view, "currentPage", 1);
            const page = findChild(view, "walkthroughText1");
            Theme.appearanceOverride = Theme.dark ? "light" : "dark";
            host.width = 600;
            compare(findChild(view, "walkthroughText1"), page, "the pages are not made again");
            compare(view.currentPage, 1);
            verify(view.activeFocus, "the walkthrough keeps the keyboard");
            keyClick(Qt.Key_Right);
            tryCompare(view, "currentPage", 2);
        }

        // The page text at 34 with 5 between its lines, and nothing under the last: one line
        // stands one line high, two lines two and 5; the block of lines is centred on the band
        // with its lines starting at its left edge. A text too long for three lines at 34 shrinks,
        // no further than 17, stays inside its band, and its lines keep the spacing in proportion.
        FontMetrics { id: metrics34; font: Theme.font(34, Font.Normal) }
        FontMetrics { id: drawnMetrics }
        function test_pageTextLinesAreSpaced_data() {
            return [
                { tag: "one line", text: "Pier", lines: 1 },
                { tag: "two lines", text: "Royal<br>Exhibition", lines: 2 },
                { tag: "too long", lines: 3, shrinks: true,
                  text: "Plan every trip in one place, by train, tram, bus, bike or car, and park" },
            ];
        }
        function test_pageTextLinesAreSpaced(data) {
            for (let round = 1; round <= 2; ++round) {
                const view = make();
                const text = findChild(view, "walkthroughText0");
                const band = text.parent;
                text.text = data.text;
                tryCompare(text, "lineCount", data.lines);
                const drawnHeight = text.contentHeight + text.bottomPadding;
                const size = text.fontInfo.pixelSize;
                if (data.shrinks) {
                    verify(size < 34 && size >= 17, "shrinks to " + size);
                    verify(drawnHeight <= text.height, drawnHeight + " within " + text.height);
                    verify(!text.truncated, "shrunk, the whole text shows");
                    verify(text.y >= 16 && text.y + text.height <= band.height - 16, "inside the band");
                    drawnMetrics.font = Theme.font(size, Font.Normal);
                    const expected = 3 * drawnMetrics.height + 2 * 5 * size / 34;
                    verify(Math.abs(drawnHeight - expected) <= 1,
                           "three lines stand " + drawnHeight + " high, expected " + expected);
                } else {
                    compare(size, 34);
                    const expected = data.lines * metrics34.height + (data.lines - 1) * 5;
                    verify(Math.abs(drawnHeight - expected) <= 1,
                           data.lines + " lines stand " + drawnHeight + " high, expected " + expected);
                }
                const centre = text.x + Math.min(text.contentWidth, text.width) / 2;
                verify(Math.abs(centre - band.width / 2) <= 1,
                       "the lines' block is centred at " + centre + " of " + band.width);
                // The band is 200 high, the picture the default spacing above it.
                compare(band.height, 200);
                const picture = findChild(view, "walkthroughLine0").parent;
                compare(band.y - (picture.y + picture.height), 8);
                view.destroy();
            }
        }

        function test_lineStartsWithARingAndEndsWithADot() {
            const view = make();
            const first = findChild(view, "walkthroughLine0");
            const last = findChild(view, "walkthroughLine2");
            verify(first !== null && last !== null);
            compare(first.anchors.leftMargin, 16);
            compare(first.anchors.rightMargin, 0);
            compare(last.anchors.leftMargin, 0);
            compare(last.anchors.rightMargin, 16);
            const middle = findChild(view, "walkthroughLine1");
            compare(middle.anchors.leftMargin, 0);
            compare(middle.anchors.rightMargin, 0);
        }
    }
}
