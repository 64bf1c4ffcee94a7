import QtQuick
import QtTest
import Orvel
import Orvel.ShellTest

// The modal host: a modal view takes the keyboard while shown, Escape closes a view that does
// not use it, and the keyboard goes back to where it was.
Item {
    id: host
    width: 430
    height: 900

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
    }
}
