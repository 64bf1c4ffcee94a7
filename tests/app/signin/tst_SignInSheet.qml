import QtQuick
import QtTest
import "../../support/LineSpacing.js" as LineSpacing
import Orvel
import Orvel.Kit
import Orvel.SignInTest

// The sign-in sheet driven as a traveller would, with the mouse and with the keyboard alone: the
// number step's Continue follows the typed number, the code step comes when a code was sent,
// Escape leaves, and the create-account step waits for valid texts and the tick.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: sheet
        SignInView { anchors.fill: parent }
    }
    // A keyboard animation that counts its runs and then moves at once.
    property int keyboardMoves: 0
    Component {
        id: countedMove
        SequentialAnimation {
            ScriptAction { script: ++host.keyboardMoves }
            NumberAnimation { duration: 0 }
        }
    }

    TestCase {
        name: "SignInSheet"
        when: windowShown

        function make(flavour) {
            const state = SignInTestSupport.newSheet(flavour === undefined ? "orvel" : flavour);
            const view = createTemporaryObject(sheet, host, { viewState: state });
            waitForRendering(view);
            return view;
        }
        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        // The step makes room for the keyboard, and takes it back, through the animation the sheet
        // was made with: each time the keyboard comes and goes.
        function test_theStepFollowsTheKeyboardThroughTheSheetsAnimation() {
            const observer = SignInTestSupport.newKeyboardObserver();
            host.keyboardMoves = 0;
            const view = createTemporaryObject(sheet, host, {
                viewState: SignInTestSupport.newSheet("orvel"),
                keyboardObserver: observer,
                keyboardAnimation: createTemporaryObject(countedMove, host)
            });
            waitForRendering(view);
            const step = findChild(view, "signInStep");
            const button = findChild(view, "signInContinue");
            compare(step.anchors.bottomMargin, 12);
            for (let round = 1; round <= 2; ++round) {
                SignInTestSupport.moveKeyboard(Qt.rect(0, 600, 430, 300));
                tryCompare(step.anchors, "bottomMargin", 12 + 300, 2000);
                compare(host.keyboardMoves, 2 * round - 1, "the rise ran through the sheet's animation");
                waitForRendering(view);
                verify(button.mapToItem(null, 0, button.height).y <= 600, "Continue sits above the keyboard");
                SignInTestSupport.moveKeyboard(Qt.rect(0, 0, 0, 0));
                tryCompare(step.anchors, "bottomMargin", 12, 2000);
                compare(host.keyboardMoves, 2 * round, "so did the fall");
            }
        }

        function test_continueFollowsTheTypedNumber_data() {
            return [
                { tag: "spaced 04", typed: "0491 570 156", enabled: true },
                { tag: "landline", typed: "0391570156", enabled: false },
                { tag: "too short", typed: "049157015", enabled: false },
            ];
        }
        function test_continueFollowsTheTypedNumber(data) {
            const view = make();
            const field = findChild(view, "signInPhoneField");
            const button = findChild(view, "signInContinue");
            compare(button.enabled, false);
            compare(button.opacity, 0.6);
            mouseClick(field);
            typeText(data.typed);
            compare(view.viewState.phoneNumber, data.typed);
            compare(button.enabled, data.enabled);
            compare(button.opacity, data.enabled ? 1.0 : 0.6);
        }

        function test_keyboardAloneRequestsACodeAndReachesTheCodeStep() {
            const view = make();
            const field = findChild(view, "signInPhoneField");
            tryVerify(() => field.field.activeFocus, 2000, "the number field takes the focus after a moment");
            typeText("0491570156");
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "signInContinue").activeFocus, "Tab goes on to Continue");
            keyClick(Qt.Key_Return);
            compare(SignInTestSupport.requestedNumbers, ["+61491570156"]);
            verify(view.viewState.isVerifyingPhoneNumber);
            SignInTestSupport.answerVerification(true);
            tryVerify(() => findChild(view, "signInCodeStep") !== null);
            compare(findChild(view, "signInCodeHeading").text, "We've sent a code to +61491570156");
            const verifyButton = findChild(view, "signInVerify");
            compare(verifyButton.enabled, false);
            typeText("123456");
            compare(view.viewState.verificationCode, "123456");
            compare(verifyButton.enabled, true);

            mouseClick(findChild(view, "signInReEnterMobile"));
            tryVerify(() => findChild(view, "signInPhoneStep") !== null);
            compare(findChild(view, "signInPhoneField").text, "0491570156", "the number stays");
        }

        // While a request runs the waiting layer reaches every edge: the strips above and below
        // the step, on the panel, are as dark as the middle of the layer.
        function test_theWaitingLayerReachesEveryEdge() {
            const view = make();
            mouseClick(findChild(view, "signInPhoneField"));
            typeText("0491570156");
            mouseClick(findChild(view, "signInContinue"));
            verify(view.viewState.isVerifyingPhoneNumber);
            waitForRendering(view);
            const image = grabImage(host);
            const middle = image.pixel(20, host.height / 2);
            verify(middle.r < 0.5, "the layer darkens the panel");
            for (const y of [30, host.height - 3]) {
                const edge = image.pixel(20, y);
                verify(Math.abs(edge.r - middle.r) < 0.02 && Math.abs(edge.g - middle.g) < 0.02
                       && Math.abs(edge.b - middle.b) < 0.02,
                       "at y " + y + ": " + edge + " against " + middle);
            }
            SignInTestSupport.answerVerification(false);
        }

        // The number field takes the focus when the step appears, not again when a request ends.
        function test_theNumberFieldTakesTheFocusOnAppearanceOnly() {
            const view = make();
            const field = findChild(view, "signInPhoneField");
            tryVerify(() => field.field.activeFocus, 2000);
            typeText("0491570156");
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Return);
            verify(view.viewState.isVerifyingPhoneNumber);
            verify(!field.field.activeFocus);
            SignInTestSupport.answerVerification(false);
            verify(!view.viewState.isVerifyingPhoneNumber);
            compare(findChild(view, "focusOnAppearance").running, false,
                    "the end of the request moves no focus");
            verify(!field.field.activeFocus);
        }

        // The sheet kept for its next showing with the same step: the number field takes the
        // keyboard again, so the first digits typed are not lost. Hidden, the sheet takes no key.
        function test_aSheetShownAgainGivesTheNumberFieldTheKeyboardAndAHiddenOneTakesNoKey() {
            const view = make("zelvi");
            const field = findChild(view, "signInPhoneField");
            tryVerify(() => field.field.activeFocus, 2000);
            view.visible = false;
            keyClick(Qt.Key_Escape);
            compare(SignInTestSupport.signInRequests, [], "a hidden sheet takes no Escape");
            host.forceActiveFocus();
            view.visible = true;
            verify(findChild(view, "signInPhoneField") === field, "the step was kept");
            tryVerify(() => field.field.activeFocus, 2000, "the field takes the keyboard again");
            typeText("0491570156");
            compare(view.viewState.phoneNumber, "0491570156");
        }

        function test_escapeLeavesTheSheet() {
            const view = make();
            view.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            compare(SignInTestSupport.signInRequests, [false]);
        }

        function test_cancelButtonWithSpace() {
            const view = make();
            const cancel = findChild(view, "signInCancel");
            cancel.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(SignInTestSupport.signInRequests, [false]);
        }

        function test_infoButtonQueuesTheAlert() {
            const view = make();
            mouseClick(findChild(view, "signInPhoneInfo"));
            compare(SignInTestSupport.alertCount, 1);
            compare(SignInTestSupport.lastAlertTitle, "Why do we need your number?");
        }

        function test_tabReachesEveryControlOfTheNumberStep() {
            const view = make();
            const names = ["signInCancel", "signInPhoneInfo", "signInPhoneField", "signInContinue",
                           "termsLink", "privacyLink"];
            view.viewState.phoneNumber = "0491570156"; // Continue takes the focus only when enabled
            findChild(view, "signInCancel").forceActiveFocus();
            const reached = [];
            for (let i = 0; i < 8; ++i) {
                for (const name of names) {
                    const item = findChild(view, name);
                    if (item.activeFocus || (item.field !== undefined && item.field.activeFocus))
                        if (reached.indexOf(name) < 0)
                            reached.push(name);
                }
                keyClick(Qt.Key_Tab);
            }
            for (const name of names)
                verify(reached.indexOf(name) >= 0, name + " is reached with Tab");
        }

        // With the on-screen keyboard up, the consent tick Create waits for shows above the keys
        // together with the field being typed into, each time the keyboard comes.
        function test_theConsentTickShowsAboveTheKeyboard() {
            const observer = SignInTestSupport.newKeyboardObserver();
            const view = createTemporaryObject(sheet, host, {
                viewState: SignInTestSupport.newSheet("zelvi"),
                keyboardObserver: observer
            });
            waitForRendering(view);
            SignInTestSupport.reportUser(false);
            tryVerify(() => findChild(view, "signUpStep") !== null);
            const email = findChild(view, "signUpEmailField");
            const tick = findChild(view, "signUpConsentBox");
            for (let round = 1; round <= 2; ++round) {
                mouseClick(email);
                tryVerify(() => email.field.activeFocus, 2000, "the e-mail field takes the keyboard");
                SignInTestSupport.moveKeyboard(Qt.rect(0, 460, 430, 440));
                tryCompare(findChild(view, "signInStep").anchors, "bottomMargin", 12 + 440, 2000);
                waitForRendering(view);
                const form = findChild(view, "signUpConsentRow").parent.parent.parent;
                const formTop = form.mapToItem(null, 0, 0).y;
                const formBottom = formTop + form.height;
                const tickTop = tick.mapToItem(null, 0, 0).y;
                const tickBottom = tickTop + tick.height;
                verify(tickTop >= formTop && tickBottom <= Math.min(formBottom, 460),
                       "round " + round + ": the tick at " + tickTop + "-" + tickBottom + " in the form's "
                       + formTop + "-" + formBottom + " above the keyboard at 460");
                const box = email.mapToItem(null, 0, 0).y;
                verify(box >= formTop && box + email.height <= formBottom, "the e-mail field shows whole");
                SignInTestSupport.moveKeyboard(Qt.rect(0, 0, 0, 0));
                tryCompare(findChild(view, "signInStep").anchors, "bottomMargin", 12, 2000);
            }
        }

        function test_createAccountWaitsForValidTextsAndTheTick() {
            const view = make();
            SignInTestSupport.reportUser(false);
            tryVerify(() => findChild(view, "signUpStep") !== null);
            const create = findChild(view, "signUpCreate");
            compare(create.enabled, false);
            compare(findChild(view, "signUpNameMessage").color, Theme.colors.secondaryAppTextColor,
                    "the missing name is refused from the first frame");
            // The name field takes the keyboard a moment after the step shows; on a slow run that
            // moment could fall between the steps below and take the tick's Space.
            const name = findChild(view, "signUpNameField");
            tryVerify(() => name.isResponder === true, 5000, "the name field takes the keyboard");
            mouseClick(name);
            typeText("Ada Lovelace");
            mouseClick(findChild(view, "signUpEmailField"));
            typeText("ada@example.org");
            compare(create.enabled, false, "the tick is still clear");
            const tick = findChild(view, "signUpConsentBox");
            tick.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(create.enabled, true);
            compare(create.opacity, 1.0);
            mouseClick(findChild(view, "signUpConsentText"));
            compare(view.viewState.signUpViewState.marketingConsent, true,
                    "the consent text does not toggle");
            mouseClick(tick);
            compare(create.enabled, false);
        }

        // Every spaced text of the sheet keeps its spacing between its lines only: two lines
        // stand two line heights and one spacing high, one line a line height.
        function test_theStepsTextsSpaceTheirLines_data() {
            const toWaiting = view => {
                mouseClick(findChild(view, "signInPhoneField"));
                typeText("0491570156");
                mouseClick(findChild(view, "signInContinue"));
            };
            const toCode = view => {
                toWaiting(view);
                SignInTestSupport.answerVerification(true);
            };
            const toSignUp = () => SignInTestSupport.reportUser(false);
            return [
                { tag: "number instruction", name: "signInPhoneInstruction", spacing: 5 },
                { tag: "waiting title", to: toWaiting, name: "signInLoadingTitle", spacing: 5 },
                { tag: "code instruction", to: toCode, name: "signInCodeInstruction", spacing: 5 },
                { tag: "sign-up explanation", flavour: "zelvi", to: toSignUp, name: "signUpExplanation",
                  spacing: 7 },
                { tag: "consent", flavour: "zelvi", to: toSignUp, name: "signUpConsentLabel", spacing: 5 },
                { tag: "orvel consent", to: toSignUp, name: "signUpConsentLabel", spacing: 0 },
            ];
        }
        function test_theStepsTextsSpaceTheirLines(data) {
            const view = make(data.flavour);
            if (data.to)
                data.to(view);
            let text = null;
            tryVerify(() => (text = findChild(view, data.name)) !== null && text.visible);
            text.text = "The code comes by text message to the number you type here, and it is good for "
                        + "ten minutes";
            // The text's own measure: a layout rounds the height it gives up to whole points.
            tryVerify(() => text.lineCount >= 2);
            tryCompare(text, "implicitHeight", LineSpacing.wrappedHeight(text, data.spacing));
            text.text = "Go";
            tryCompare(text, "lineCount", 1);
            tryCompare(text, "implicitHeight", LineSpacing.wrappedHeight(text, data.spacing));
            if (view.viewState.isVerifyingPhoneNumber)
                SignInTestSupport.answerVerification(false);
        }

        // The steps' buttons follow the keyboard with the default animation.
        function test_theKeyboardAnimationIsTheDefaultAnimation() {
            const view = make();
            compare(view.keyboardAnimation.duration, Defaults.animationDuration);
            compare(view.keyboardAnimation.easing.type, Defaults.animationEasing);
        }

        function test_escapeOnCreateAccountAsksFirst() {
            const view = make();
            SignInTestSupport.reportUser(false);
            tryVerify(() => findChild(view, "signUpStep") !== null);
            const before = SignInTestSupport.signInRequests.length;
            view.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            compare(SignInTestSupport.alertCount, 1);
            compare(SignInTestSupport.lastAlertTitle, "Stop creating your account?");
            compare(SignInTestSupport.signInRequests.length, before, "nothing is left before the answer");
        }
    }
}
