import QtQuick
import QtTest
import Orvel
import Orvel.ShellTest

// The alert queue on screen: one dialog at a time, duplicates dropped, and the next alert after
// any close of the dialog, by a button or not.
Item {
    id: host
    width: 430
    height: 900

    AlertPresenter {
        id: presenter
        anchors.fill: parent
        hosting: ShellTestSupport.hosting
    }

    TestCase {
        name: "AlertPresenter"
        when: windowShown

        function dialog() { return findChild(presenter, "alertDialog"); }
        function visibleTitle() { return findChild(presenter, "alertTitle").text; }
        // The dialog's buttons are made by a repeater inside the popup's content.
        function findItem(item, name) {
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findItem(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }
        function alertButton(index) { return findItem(dialog().contentItem, "alertButton" + index); }

        function test_oneAtATimeWithDuplicatesDroppedAndReleaseOnAnyClose() {
            ShellTestSupport.sendAlert(1, "Sign-in failed", true);
            ShellTestSupport.sendAlert(2, "Map unavailable", false);
            ShellTestSupport.sendAlert(1, "Sign-in failed again", true);
            tryCompare(dialog(), "opened", true);
            compare(visibleTitle(), "Sign-in failed");

            // A button: the queue moves on and the handler runs.
            const button = alertButton(0);
            verify(button !== null);
            mouseClick(button);
            compare(ShellTestSupport.taps, 1);
            tryCompare(dialog(), "opened", true);
            tryCompare(findChild(presenter, "alertTitle"), "text", "Map unavailable");
            compare(ShellTestSupport.hosting.alertButtonTitles.length, 1);

            // Closed without a button (as any other dismissal would): the queue is not stuck.
            dialog().close();
            tryCompare(dialog(), "opened", false);
            tryCompare(ShellTestSupport.hosting, "alertVisible", false);
            ShellTestSupport.sendAlert(3, "Dashboard", false);
            tryCompare(dialog(), "opened", true);
            compare(visibleTitle(), "Dashboard");
            mouseClick(alertButton(0));
            tryCompare(dialog(), "opened", false);
            compare(ShellTestSupport.taps, 1);
        }
    }
}
