import QtQuick
import QtTest
import Orvel
import Orvel.SignInTest

// The number step's info alert shown by the app's alert queue: when its OK is pressed the keyboard
// goes back to the number field it came from, so typing and Enter go on from there. Twice, as a
// traveller who reads the alert again would.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: sheet
        SignInView { anchors.fill: parent }
    }
    AlertPresenter {
        id: presenter
        anchors.fill: parent
        z: 1
        hosting: SignInTestSupport.alertQueue()
    }

    TestCase {
        name: "SignInInfoAlert"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }
        function dialogOpen() {
            const dialog = findChild(presenter, "alertDialog");
            return dialog !== null && dialog.opened;
        }

        function test_okGivesTheKeyboardBackToTheNumberField() {
            const state = SignInTestSupport.newSheet("orvel");
            const view = createTemporaryObject(sheet, host, { viewState: state });
            const field = findChild(view, "signInPhoneField");
            tryVerify(() => field.field.activeFocus, 2000, "the number field takes the focus after a moment");
            typeText("0491");
            for (let round = 1; round <= 2; ++round) {
                mouseClick(findChild(view, "signInPhoneInfo"));
                tryVerify(dialogOpen, 5000, "the alert opens, round " + round);
                keyClick(Qt.Key_Return); // its only button, OK
                tryVerify(() => !dialogOpen() && !SignInTestSupport.alertQueue().alertVisible, 5000,
                          "the alert closes, round " + round);
                tryVerify(() => field.field.activeFocus, 2000,
                          "the field has the keyboard again, round " + round);
            }
            typeText("570156");
            compare(state.phoneNumber, "0491570156");
            keyClick(Qt.Key_Return);
            compare(SignInTestSupport.requestedNumbers, ["+61491570156"]);
        }
    }
}
