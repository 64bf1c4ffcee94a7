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

    // What had the keyboard before an alert: it counts the Escapes that reach it.
    Item {
        id: owner
        property int escapes: 0
        Keys.onEscapePressed: owner.escapes += 1
    }

    AlertPresenter {
        id: presenter
        anchors.fill: parent
        hosting: ShellTestSupport.hosting
    }

    TestCase {
        name: "AlertPresenter"
        when: windowShown

        function dialog() { return findChild(presenter, "alertDialog"); }
        // The dialog is made with the first alert.
        function waitForOpenDialog() {
            tryVerify(() => dialog() !== null && dialog().opened, 5000, "the dialog opens");
        }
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
        // An alert, whatever buttons it has after the one before, logs no warning.
        function init() {
            failOnWarning(/.?/);
        }
        function cleanup() {
            ShellTestSupport.setDesktopWithoutBrowser(false);
            host.width = 430;
            // A test that failed half-way leaves no dialog to the next.
            if (dialog() !== null && dialog().opened) {
                dialog().close();
                tryCompare(ShellTestSupport.hosting, "alertVisible", false);
            }
        }

        function test_oneAtATimeWithDuplicatesDroppedAndReleaseOnAnyClose() {
            ShellTestSupport.sendAlert(1, "Sign-in failed", true);
            ShellTestSupport.sendAlert(2, "Map unavailable", false);
            ShellTestSupport.sendAlert(1, "Sign-in failed again", true);
            waitForOpenDialog();
            compare(visibleTitle(), "Sign-in failed");

            // A button: the queue moves on and the handler runs.
            const button = alertButton(0);
            verify(button !== null);
            mouseClick(button);
            compare(ShellTestSupport.taps, 1);
            waitForOpenDialog();
            tryCompare(findChild(presenter, "alertTitle"), "text", "Map unavailable");
            compare(ShellTestSupport.hosting.alertButtonTitles.length, 1);

            // Closed without a button (as any other dismissal would): the queue is not stuck.
            dialog().close();
            tryCompare(dialog(), "opened", false);
            tryCompare(ShellTestSupport.hosting, "alertVisible", false);
            ShellTestSupport.sendAlert(3, "Dashboard", false);
            waitForOpenDialog();
            compare(visibleTitle(), "Dashboard");
            mouseClick(alertButton(0));
            tryCompare(dialog(), "opened", false);
            compare(ShellTestSupport.taps, 1);
        }

        // An action sheet sits at the foot of the cards' column: all of a narrow window, the
        // column at the left of a wide one, where the map is not covered.
        function test_anActionSheetKeepsToTheCardsColumn() {
            const cases = [{ window: 430, width: 414 }, { window: 1280, width: 464 }];
            for (let i = 0; i < cases.length; ++i) {
                host.width = cases[i].window;
                ShellTestSupport.sendAlert(4 + i, "Log out?", false, true);
                waitForOpenDialog();
                compare(dialog().x, 8, "the sheet's left edge in a window " + cases[i].window + " wide");
                compare(dialog().width, cases[i].width,
                        "the sheet's width in a window " + cases[i].window + " wide");
                compare(dialog().y + dialog().height, host.height - 16,
                        "the sheet stands on the window's foot");
                mouseClick(alertButton(0));
                tryCompare(dialog(), "opened", false);
            }
        }

        // The update alert with the keyboard alone: Tab reaches both buttons with a ring, Escape
        // takes the close button of an update that is not forced, Enter the store button.
        function test_updateAlertWithTheKeyboardAlone() {
            const base = ShellTestSupport.afterUpdates;
            ShellTestSupport.sendUpdateAlert(false);
            waitForOpenDialog();
            compare(ShellTestSupport.hosting.alertButtonTitles.length, 2);
            keyClick(Qt.Key_Tab);
            const first = alertButton(0).activeFocus ? 0 : 1;
            verify(alertButton(first).activeFocus, "Tab reaches a button");
            verify(findItem(alertButton(first), "focusRing").visible);
            verify(!findItem(alertButton(1 - first), "focusRing").visible);
            keyClick(Qt.Key_Tab);
            tryVerify(function () { return alertButton(1 - first).activeFocus; }, 1000,
                      "Tab moves to the other button");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog(), "opened", false);
            compare(ShellTestSupport.afterUpdates, base, "closing changes nothing");

            ShellTestSupport.sendUpdateAlert(false);
            waitForOpenDialog();
            keyClick(Qt.Key_Return);
            tryCompare(ShellTestSupport, "afterUpdates", base + 1);
            tryCompare(dialog(), "opened", false);

            // Forced: one button, which Escape does not dismiss; Space on it presses it.
            ShellTestSupport.sendUpdateAlert(true);
            waitForOpenDialog();
            compare(ShellTestSupport.hosting.alertButtonTitles.length, 1);
            keyClick(Qt.Key_Escape);
            verify(ShellTestSupport.hosting.alertVisible, "a forced update cannot be escaped");
            compare(ShellTestSupport.afterUpdates, base + 1);
            keyClick(Qt.Key_Tab);
            tryVerify(function () { return alertButton(0).activeFocus; });
            keyClick(Qt.Key_Space);
            tryCompare(ShellTestSupport, "afterUpdates", base + 2);
        }

        // A closed alert gives the keyboard back to what had it, so the next Escape reaches it.
        function test_aClosedAlertGivesTheKeyboardBack() {
            owner.forceActiveFocus();
            owner.escapes = 0;
            ShellTestSupport.sendUpdateAlert(false);
            waitForOpenDialog();
            verify(!owner.activeFocus, "the dialog takes the keyboard");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog(), "opened", false);
            tryVerify(() => owner.activeFocus, 1000, "the keyboard is back");
            keyClick(Qt.Key_Escape);
            compare(owner.escapes, 1);
        }

        // With no browser to take the store page: an update that lets the app go on says so; a
        // forced one, whose app ends half a second later, shows no alert it would tear down.
        // Each case sends one more alert after the update's button: the dialogs that follow are
        // exactly those listed, in order.
        function test_updateAlertWithoutABrowser() {
            ShellTestSupport.setDesktopWithoutBrowser(true);
            const cases = [
                { forced: false, shown: ["Can't open the link", "Sent after the update"] },
                { forced: true, shown: ["Sent after the update"] },
            ];
            for (let i = 0; i < cases.length; ++i) {
                const before = ShellTestSupport.afterUpdates;
                ShellTestSupport.sendUpdateAlert(cases[i].forced);
                waitForOpenDialog();
                keyClick(Qt.Key_Return);
                tryCompare(ShellTestSupport, "afterUpdates", before + 1);
                ShellTestSupport.sendAlert(3, "Sent after the update", false);
                for (let t = 0; t < cases[i].shown.length; ++t) {
                    waitForOpenDialog();
                    tryCompare(findChild(presenter, "alertTitle"), "text", cases[i].shown[t]);
                    mouseClick(alertButton(0));
                }
                tryCompare(ShellTestSupport.hosting, "alertVisible", false);
            }
        }
    }
}
