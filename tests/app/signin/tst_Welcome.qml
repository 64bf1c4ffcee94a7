import QtQuick
import QtTest
import Orvel
import Orvel.Kit
import Orvel.SignInTest

// The welcome screen: its rows in order (sign in, no password needed, OR, guest), both ways on by
// mouse and keyboard, one design in every flavour, and the main button's label kept whole.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: welcome
        UserOnboardingView { anchors.fill: parent }
    }
    Component {
        id: probeComponent
        Item {}
    }

    TestCase {
        name: "Welcome"
        when: windowShown

        function make() {
            const view = createTemporaryObject(welcome, host, { controller: SignInTestSupport.newWelcome() });
            waitForRendering(view);
            return view;
        }
        function cleanup() { Theme.flavour = "orvel"; Theme.appearanceOverride = ""; }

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

        // The info text lies 42 in from the column's default padding: 58 from each side.
        function test_theInfoTextIsInsetFromThePaddedColumn() {
            const view = make();
            const info = findChild(view, "welcomeInfo");
            compare(info.mapToItem(view, 0, 0).x, 16 + 42);
            compare(info.width, view.width - 2 * (16 + 42));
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

        // One design in every flavour: indigo ground, white texts, the logo and the swirl; the
        // terms line is white in every flavour and appearance, with French-pink links in zelvi,
        // and its first line stays one line. The two buttons carry their automation identifiers.
        function test_theSameScreenInEveryFlavourWithTheTermsColourByFlavour() {
            for (const name of ["orvel", "zelvi", "pell", "orvel dark"]) {
                const f = { name: name };
                Theme.flavour = name.split(" ")[0];
                Theme.appearanceOverride = name.endsWith("dark") ? "dark" : "light";
                const view = make();
                verify(Qt.colorEqual(view.color, Theme.colors.ZELVI_indigo), f.name + ": indigo ground");
                verify(Qt.colorEqual(findChild(view, "welcomeInfo").color, "white"), f.name);
                verify(Qt.colorEqual(findChild(view, "welcomeOr").color, "white"), f.name);
                compare(findChild(view, "welcomeSwirl").visible, true, f.name);
                compare(findChild(view, "welcomeLogo").height, 70, f.name);
                // The theme's colours are read after the flavour is set (pell has its own link
                // colour); on the dark ground the links take its dark-appearance value.
                const link = f.name === "zelvi" ? Theme.colors.ZELVI_frenchPink
                                                : Theme.color("highlightLinkColor", true);
                verify(Qt.colorEqual(findChild(view, "privacyLink").color, link), f.name + ": link colour");
                verify(Qt.colorEqual(findChild(view, "termsAgree").color, "white"), f.name + ": body colour");
                compare(findChild(view, "termsAgree").lineCount, 1,
                        f.name + ": the first line is cut to one");
                compare(findChild(view, "welcomeSignIn").accessibilityIdentifier,
                        "sign-in-with-mobile-button");
                compare(findChild(view, "continueAsGuest").accessibilityIdentifier,
                        "continue-as-guest-button");
                view.signInPresented = true;
                compare(findChild(view, "welcomeSwirl").visible, false,
                        "the swirl goes while the sheet is up");
                view.destroy();
            }
        }

        // The contrast ratio of two colours, by their relative luminance.
        function contrast(a, b) {
            const lum = c => [c.r, c.g, c.b].map(v => v <= 0.03928 ? v / 12.92
                                                 : Math.pow((v + 0.055) / 1.055, 2.4))
                                           .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
            const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
            return (hi + 0.05) / (lo + 0.05);
        }

        // The terms line reads on the welcome's indigo in both looks, in every flavour: its first
        // line, its joining word and both links.
        function test_theTermsLineReadsOnTheGround() {
            for (const name of ["orvel", "zelvi", "pell"]) {
                for (const look of ["light", "dark"]) {
                    Theme.flavour = name;
                    Theme.appearanceOverride = look;
                    const view = make();
                    for (const part of ["termsAgree", "termsJoining", "termsLink", "privacyLink"]) {
                        const ratio = contrast(findChild(view, part).color, view.color);
                        verify(ratio >= 4.5,
                               name + " " + look + ": " + part + " at " + ratio.toFixed(2) + ":1");
                    }
                    view.destroy();
                }
            }
        }

        // The terms links are reached with Tab after the guest button, with a ring that reads on
        // the dark ground and stands apart from the link it surrounds, in every flavour.
        function test_tabReachesTheLinks() {
            for (const name of ["orvel", "zelvi", "pell"]) {
                Theme.flavour = name;
                Theme.appearanceOverride = "light";
                const view = make();
                findChild(view, "continueAsGuest").forceActiveFocus();
                keyClick(Qt.Key_Tab);
                const terms = findChild(view, "termsLink");
                verify(terms.activeFocus, name);
                const ring = findChild(terms, "focusRing");
                verify(ring.visible, name);
                verify(contrast(ring.border.color, view.color) >= 3, name + ": the ring reads on the ground");
                verify(contrast(ring.border.color, terms.color) >= 1.5,
                       name + ": the ring stands apart from the link");
                keyClick(Qt.Key_Tab);
                verify(findChild(view, "privacyLink").activeFocus, name);
                view.destroy();
            }
        }

        // The pixels of `item` at the window's scale. Qt 6.4's grabImage cuts the item's
        // rectangle, taken in points, out of the window's picture in device pixels (later versions
        // scale it): a probe whose rectangle, read either way, is the item's in device pixels
        // gives the item's own pixels at any scale.
        function devicePixelsOf(view, item) {
            const ratio = host.Screen.devicePixelRatio;
            const scales = grabImage(view).width > view.width;
            const f = scales ? 1 : ratio;
            const at = item.mapToItem(host, 0, 0);
            const probe = createTemporaryObject(probeComponent, host, {
                x: at.x * f, y: at.y * f, width: item.width * f, height: item.height * f });
            return { image: grabImage(probe), k: ratio };
        }

        function test_mainButtonKeepsItsLabel() {
            const view = make();
            const signIn = findChild(view, "welcomeSignIn");
            verify(signIn.width > 200);
            const grabbed = devicePixelsOf(view, signIn);
            const image = grabbed.image;
            const k = grabbed.k; // device pixels per point
            compare(image.width, Math.round(signIn.width * k));
            const middle = Math.round(signIn.height / 2 * k);
            // Some pixel across the middle third differs from the capsule: the label is drawn.
            const background = image.pixel(Math.round(12 * k), middle);
            compare(background.toString(), "#ffffff", "the capsule is white");
            let drawn = false;
            for (let x = Math.round(signIn.width / 3 * k); x < signIn.width * 2 / 3 * k && !drawn; ++x)
                if (!Qt.colorEqual(image.pixel(x, middle), background))
                    drawn = true;
            verify(drawn);
        }
    }
}
