import QtQuick
import QtTest
import Orvel
import Orvel.Kit
import Orvel.SignInTest

// The start-up screens take the keyboard as they come on screen: Tab reaches the walkthrough's
// one button past its swiping pages, and the welcome screen takes the keyboard back when the
// sign-in sheet over it goes.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: walkthrough
        OnboardingWalkthroughView { anchors.fill: parent }
    }
    Component {
        id: welcome
        UserOnboardingView { anchors.fill: parent }
    }
    SignalSpy { id: finished; signalName: "finished" }

    TestCase {
        name: "KeyboardStart"
        when: windowShown

        function test_tabReachesTheWalkthroughButtonAndEnterEndsIt() {
            const view = createTemporaryObject(walkthrough, host,
                                               { content: SignInTestSupport.newWalkthrough() });
            finished.target = view;
            finished.clear();
            waitForRendering(view);
            verify(view.activeFocus, "the walkthrough has the keyboard at once");
            keyClick(Qt.Key_Right);
            compare(view.currentPage, 1, "arrows page");
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "walkthroughSkip").activeFocus, "Tab reaches the button");
            keyClick(Qt.Key_Right);
            compare(view.currentPage, 2, "arrows still page from the button");
            keyClick(Qt.Key_Return);
            compare(finished.count, 1);
        }

        function test_welcomeTakesTheKeyboardBackFromTheSheet() {
            const view = createTemporaryObject(welcome, host, { controller: SignInTestSupport.newWelcome() });
            waitForRendering(view);
            verify(view.activeFocus, "the welcome screen has the keyboard at once");
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "welcomeSignIn").activeFocus);
            // The sheet takes the keyboard while it shows; when it goes, the screen has it again.
            view.signInPresented = true;
            host.forceActiveFocus();
            view.signInPresented = false;
            verify(view.activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "welcomeSignIn").activeFocus);
        }
    }
}
