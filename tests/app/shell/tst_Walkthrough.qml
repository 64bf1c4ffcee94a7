import QtQuick
import QtTest
import Orvel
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

        function test_swipePagesAndTheDotsFollow() {
            const view = make();
            const pages = findChild(view, "walkthroughPages");
            mouseDrag(pages, pages.width * 0.8, pages.height / 3, -pages.width * 0.6, 0);
            tryCompare(view, "currentPage", 1);
            tryCompare(pages.contentItem, "moving", false);
            const dots = findChild(view, "walkthroughDots");
            compare(dots.Accessible.name, ShellTestSupport.walkthrough.pageCountText(1));
            // A rebuild of what is around the walkthrough (here its size) keeps paging working.
            host.width = 600;
            verify(view.activeFocus, "the walkthrough keeps the keyboard after a swipe");
            keyClick(Qt.Key_Right);
            tryCompare(view, "currentPage", 2);
            host.width = 430;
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
