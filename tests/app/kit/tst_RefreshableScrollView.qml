import QtQuick
import QtTest
import Orvel.Kit

// TestCase itself is invisible: views are created in this visible host.
Item {
    id: host
    width: 430
    height: 900

    TestCase {
        id: test
        name: "RefreshableScrollView"
        when: windowShown
        width: 430
        height: 600

        Component {
            id: scroll
            RefreshableScrollView {
                width: 430
                height: 500
                Rectangle { width: 430; height: 1200; color: "lightsteelblue" }
            }
        }
        SignalSpy { id: refreshes; signalName: "refresh" }
        SignalSpy { id: haptics; signalName: "primed" }

        function test_pullPastTheThresholdThenBackStartsOneRefresh() {
            const view = createTemporaryObject(scroll, host);
            refreshes.clear(); refreshes.target = view;
            haptics.clear(); haptics.target = view;
            compare(view.refreshState, RefreshController.Waiting);

            view.contentY = -40;                   // not far enough
            wait(0);
            compare(view.refreshState, RefreshController.Waiting);
            view.contentY = -100;
            tryCompare(view, "refreshState", RefreshController.Primed);
            view.contentY = -120;                  // held above: still one haptic
            view.contentY = -30;
            tryCompare(view, "refreshState", RefreshController.Loading);
            compare(haptics.count, 1);
            compare(refreshes.count, 1);
            tryCompare(view, "contentY", -view.bandHeight);   // the band shows above the content

            view.contentY = -200;                  // pulling again while loading is ignored
            view.contentY = 0;
            compare(refreshes.count, 1);

            view.complete();
            tryCompare(view, "refreshState", RefreshController.Waiting);
            compare(view.topMargin, 0);
        }

        function test_completionSlidesTheContentBack() {
            const view = createTemporaryObject(scroll, host);
            view.contentY = -100;
            tryCompare(view, "refreshState", RefreshController.Primed);
            view.contentY = 0;
            tryCompare(view, "refreshState", RefreshController.Loading);
            tryCompare(view, "contentY", -view.bandHeight);
            view.complete();
            tryCompare(view, "contentY", 0);
            compare(view.refreshState, RefreshController.Waiting);
        }
    }
}
