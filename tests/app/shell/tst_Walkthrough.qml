import QtQuick
import QtTest
import Orvel
import Orvel.ShellTest

// The walkthrough: three pages; the button moves on and the last one finishes; Skip finishes.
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

        function test_buttonPagesThroughAndDoneFinishes() {
            const view = createTemporaryObject(walkthrough, host);
            finished.clear(); finished.target = view;
            mouseClick(findChild(view, "walkthroughNext"));
            mouseClick(findChild(view, "walkthroughNext"));
            compare(finished.count, 0);
            const done = findChild(view, "walkthroughDone");
            verify(done !== null);
            compare(done.text, ShellTestSupport.walkthrough.doneText);
            compare(findChild(view, "walkthroughSkip").visible, false);
            mouseClick(done);
            compare(finished.count, 1);
        }

        function test_skipFinishesFromTheFirstPage() {
            const view = createTemporaryObject(walkthrough, host);
            finished.clear(); finished.target = view;
            mouseClick(findChild(view, "walkthroughSkip"));
            compare(finished.count, 1);
        }
    }
}
