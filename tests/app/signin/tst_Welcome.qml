import QtQuick
import QtTest
import Orvel
import Orvel.Kit
import Orvel.SignInTest

// The welcome screen: its rows in order (sign in, no password needed, OR, guest), both ways on by
// mouse and keyboard, readable links on zelvi's blue, and the main button's label kept whole at
// any scale.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: welcome
        UserOnboardingView { anchors.fill: parent }
    }

    TestCase {
        name: "Welcome"
        when: windowShown

        function make() {
            const view = createTemporaryObject(welcome, host, { controller: SignInTestSupport.newWelcome() });
            waitForRendering(view);
            return view;
        }
        function cleanup() { Theme.flavour = "orvel"; }

        function test_rowsComeInOrder() {
            const view = make();
            const names = ["welcomeSignIn", "welcomeNoPassword", "welcomeOr", "continueAsGuest", "termsLink"];
            let previous = -1;
            for (const name of names) {
                const item = findChild(view, name);
                verify(item !== null, name);
                const y = item.mapToItem(view, 0, 0).y;
                verify(y > previous, name + " sits below the row before it");
                previous = y;
            }
            compare(findChild(view, "welcomeOr").text, "OR");
            compare(findChild(view, "welcomeSignIn").text, "SIGN IN WITH YOUR MOBILE");
        }

        function test_signInWithEnterAndGuestWithSpace() {
            const view = make();
            const signIn = findChild(view, "welcomeSignIn");
            signIn.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(SignInTestSupport.signInRequests, [true]);
            verify(!SignInTestSupport.isGuest());
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "continueAsGuest").activeFocus, "Tab goes on to the guest button");
            keyClick(Qt.Key_Space);
            verify(SignInTestSupport.isGuest());
        }

        function test_zelviLinksReadOnTheBlue() {
            Theme.flavour = "zelvi";
            const view = make();
            const link = findChild(view, "privacyLink");
            compare(Qt.colorEqual(link.color, "white"), true, "white on indigo, not a pale pink");
            compare(findChild(view, "welcomeSwirl").visible, true);
            view.signInPresented = true;
            compare(findChild(view, "welcomeSwirl").visible, false, "the swirl goes while the sheet is up");
        }

        function test_mainButtonKeepsItsLabel() {
            const view = make();
            const signIn = findChild(view, "welcomeSignIn");
            verify(signIn.width > 200);
            const image = grabImage(view);
            const k = image.width / view.width; // device pixels per point
            const at = signIn.mapToItem(view, 0, 0);
            const middle = Math.round((at.y + signIn.height / 2) * k);
            // Some pixel across the middle third differs from the capsule: the label is drawn.
            const background = image.pixel(Math.round((at.x + 12) * k), middle);
            let drawn = false;
            for (let x = Math.round((at.x + signIn.width / 3) * k); x < (at.x + signIn.width * 2 / 3) * k && !drawn; ++x)
                if (!Qt.colorEqual(image.pixel(x, middle), background))
                    drawn = true;
            verify(drawn);
        }
    }
}
