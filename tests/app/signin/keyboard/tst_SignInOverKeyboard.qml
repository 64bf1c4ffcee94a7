import QtQuick
import QtTest
import Orvel
import Orvel.Kit
import Orvel.SignInTest

// The sheet over the platform's on-screen keyboard: focusing the number field brings the keyboard
// up, the observer tells its part over the window in the window's coordinates (the keyboard spans
// the screen's foot, which may reach far beyond the window), and the field and Continue stay above
// it, Continue just above; the keyboard gone, the frame is empty and the step takes the whole sheet
// again.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: sheet
        SignInView { anchors.fill: parent }
    }

    TestCase {
        name: "SignInOverKeyboard"
        when: windowShown

        // The item's span in the window's coordinates.
        function spanOf(item) {
            const at = item.mapToItem(null, 0, 0);
            return { top: at.y, bottom: at.y + item.height };
        }

        function test_theFieldAndItsButtonStayAboveTheKeyboard() {
            const observer = SignInTestSupport.newKeyboardObserver();
            const view = createTemporaryObject(sheet, host, {
                viewState: SignInTestSupport.newSheet("orvel"),
                keyboardObserver: observer
            });
            // Before any turn of the event loop (the step takes the keyboard 0.3 s after showing).
            compare(observer.keyboardRect, observer.unknownRect, "nothing known before the keyboard shows");
            compare(view.keyboardOverlap, 0);
            waitForRendering(view);
            const field = findChild(view, "signInPhoneField");
            const button = findChild(view, "signInContinue");
            const step = findChild(view, "signInStep");
            // Where Continue sits while the step's room below it is at rest, laid out and drawn:
            // read after its margin has come to `margin` (the step may take the keyboard by itself
            // before the click, and on a loaded machine the lift may still be running).
            function settledBottom(margin) {
                tryCompare(step.anchors, "bottomMargin", margin, 5000);
                waitForRendering(view);
                return spanOf(button).bottom;
            }

            mouseClick(field);
            tryVerify(() => Qt.inputMethod.visible, 5000, "the on-screen keyboard shows");
            tryVerify(() => observer.keyboardRect.height > 0, 5000,
                      "the observer tells the keyboard's frame");
            // The keyboard tells its frame on the screen; the observer its part over the window, in
            // the window's coordinates, down to the window's foot.
            const onScreen = Qt.inputMethod.keyboardRectangle;
            const origin = host.mapToGlobal(0, 0);
            // A copy: the property itself empties when the keyboard goes.
            const told = observer.keyboardRect;
            const frame = Qt.rect(told.x, told.y, told.width, told.height);
            compare(frame.y, onScreen.y - origin.y);
            compare(frame.x, 0);
            compare(frame.width, host.width);
            compare(frame.y + frame.height, host.height);
            verify(frame.y < host.height, "the keyboard covers the bottom of the window");
            compare(view.keyboardOverlap, frame.height);

            // Once the step has made room, the field (whole, inside its scrolled form) and
            // Continue are above the keyboard.
            tryVerify(() => spanOf(button).bottom <= frame.y, 5000, "Continue sits above the keyboard");
            tryVerify(() => spanOf(field).bottom <= frame.y, 5000, "the field is above the keyboard");
            const raised = settledBottom(12 + frame.height);
            let form = field.parent;
            while (form.flickableDirection === undefined)
                form = form.parent;
            tryVerify(() => {
                const f = spanOf(field);
                return f.top >= spanOf(form).top && f.bottom <= spanOf(form).bottom;
            }, 5000, "the form scrolls the field into view, whole");
            verify(field.field.activeFocus, "typing still goes to the field");

            // A click on the sheet's background (beside the grab bar) ends editing: the keyboard goes.
            mouseClick(findChild(view, "signInPanel"), host.width - 20, 10);
            verify(!field.field.activeFocus, "editing ended");
            tryVerify(() => !Qt.inputMethod.visible, 5000, "the keyboard hides");
            tryCompare(observer, "keyboardRect", Qt.rect(0, 0, 0, 0), 5000);
            compare(view.keyboardOverlap, 0);
            tryVerify(() => spanOf(button).bottom > frame.y, 5000,
                      "Continue goes back to the bottom of the sheet");
            const resting = settledBottom(12);
            verify(Math.abs(resting - raised - frame.height) <= 1,
                   "Continue moved up by the keyboard's height over the window, no further: by " +
                   (resting - raised) + " for a keyboard of " + frame.height);
        }
    }
}
