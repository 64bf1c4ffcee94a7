import QtQuick
import QtTest
import Orvel
import Orvel.Kit
import Orvel.ShellTest

// The modal host: a modal view takes the keyboard while shown, Tab keeps to its controls, Escape
// (the window's, as in the app) closes a view that does not use it, and the keyboard goes back to
// where it was.
WindowEscape {
    id: host
    width: 430
    height: 900
    closeTopmost: function () {
        if (!ShellTestSupport.hosting.modalVisible)
            return false;
        ShellTestSupport.hosting.dismissModal();
        return true;
    }

    FocusScope {
        id: screen
        anchors.fill: parent
        focus: true
        Rectangle {
            id: screenField
            objectName: "screenField"
            width: 100
            height: 40
            focus: true
            activeFocusOnTab: true
        }
    }
    ModalHost {
        id: modalHost
        anchors.fill: parent
        hosting: ShellTestSupport.hosting
    }

    TestCase {
        name: "ModalHost"
        when: windowShown

        function test_escapeClosesAModalViewAndGivesTheKeyboardBack() {
            screenField.forceActiveFocus();
            verify(screenField.activeFocus);
            ShellTestSupport.sendModal(Qt.resolvedUrl("data/PlainModalView.qml"), "first");
            tryCompare(ShellTestSupport.hosting, "modalVisible", true);
            tryVerify(function () { return findChild(modalHost, "plainModalView") !== null; });
            compare(findChild(modalHost, "plainModalView").label, "first");
            verify(!screenField.activeFocus, "the screen behind does not take keys");

            keyClick(Qt.Key_Escape);
            tryCompare(ShellTestSupport.hosting, "modalVisible", false);
            compare(findChild(modalHost, "plainModalView"), null);
            verify(screenField.activeFocus, "the keyboard goes back to the screen");

            // Escape on the screen with no modal shown closes nothing and raises no error.
            keyClick(Qt.Key_Escape);
            compare(ShellTestSupport.hosting.modalVisible, false);
        }

        // Tab and Shift+Tab go round the modal view's own controls, from the view itself and
        // past either end; the screen behind the dim never gets the keyboard.
        function test_tabStaysInsideTheModalView() {
            screenField.forceActiveFocus();
            ShellTestSupport.sendModal(Qt.resolvedUrl("data/TwoControlModalView.qml"), "");
            tryVerify(function () { return findChild(modalHost, "twoControlModalView") !== null; });
            const focused = function () {
                const item = host.Window.activeFocusItem;
                return item ? item.objectName : "";
            };
            compare(focused(), "twoControlModalView");
            const steps = [
                [Qt.Key_Tab, "firstControl"], [Qt.Key_Tab, "secondControl"], [Qt.Key_Tab, "firstControl"],
                [Qt.Key_Backtab, "secondControl"], [Qt.Key_Backtab, "firstControl"]
            ];
            for (const [key, expected] of steps) {
                keyClick(key);
                compare(focused(), expected);
            }
            keyClick(Qt.Key_Escape);
            tryCompare(ShellTestSupport.hosting, "modalVisible", false);
            verify(screenField.activeFocus, "the keyboard goes back to the screen");
        }
    }
}
