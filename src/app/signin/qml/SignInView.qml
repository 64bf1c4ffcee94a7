import QtQuick
import Orvel
import Orvel.Kit

// The sign-in sheet over a dimmed screen: a phone-width panel with a grab bar that shows the step
// the session calls for (mobile number, code, create account, or a bare wait while the sheet
// closes). A click on the panel's background ends editing; Escape leaves the sheet as Cancel does
// (on the create-account step it asks first). While an on-screen keyboard shows, the step keeps
// above it: its bottom buttons sit on the keyboard and its form scrolls the field being typed
// into into view.
Item {
    id: root
    objectName: "signInSheet"

    required property SignInViewState viewState
    // Tells where the on-screen keyboard is, as it starts to show (none in a host without one).
    property KeyboardObserver keyboardObserver: null
    // The animation with which the step's bottom buttons follow the keyboard as it comes and goes
    // (the default animation); fixed when the sheet is made.
    property Animation keyboardAnimation: DefaultAnimation {}
    // How far the keyboard reaches up over the sheet, which rests on the window's bottom edge: the
    // height of the keyboard's part over the window, as the observer tells it.
    readonly property real keyboardOverlap: Math.max(0, Math.min(root.height, keyboard.height))
    KeyboardHeight {
        id: keyboard
        observer: root.keyboardObserver
    }

    // The host may keep this view and hand it the next sheet's state, or hide it: each showing
    // counts as the sheet coming on screen.
    function _appear() {
        if (root.visible && root.viewState) {
            root.viewState.sheetAppeared();
            root.forceActiveFocus();
            // A step kept from an earlier showing asks for the keyboard again.
            if (step.item && typeof step.item.appeared === "function")
                step.item.appeared();
        }
    }
    Component.onCompleted: _appear()
    onViewStateChanged: _appear()
    onVisibleChanged: {
        if (root.visible)
            _appear();
        else if (root.viewState)
            root.viewState.sheetDisappeared();
    }
    Component.onDestruction: if (root.viewState) root.viewState.sheetDisappeared()

    // A hidden sheet may still hold the keyboard for a moment: it takes no key then.
    Keys.onEscapePressed: event => {
        if (!root.visible) {
            event.accepted = false;
            return;
        }
        if (root.viewState.step === SignInViewState.CreateAccount)
            root.viewState.signUpViewState.cancel();
        else
            root.viewState.close();
        event.accepted = true;
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.6 : 0.4)
        PointerStop {}
    }

    Rectangle {
        id: panel
        objectName: "signInPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: Math.min(24, parent.height * 0.03)
        width: Math.min(parent.width, 480)
        radius: 12
        color: Theme.colors.appSystemBackground

        // Square the bottom corners: the sheet runs off the bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.forceActiveFocus()
        }
        // The grab bar: a capsule, 36 by 5 points.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 6
            width: 36
            height: 5
            radius: height / 2
            color: Theme.colors.Dashboard_grabbarBgColor
        }

        Loader {
            id: step
            objectName: "signInStep"
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: 12 + root.keyboardOverlap
            // The steps' bottom buttons move with the keyboard by the sheet's keyboard animation.
            Behavior on anchors.bottomMargin { animation: root.keyboardAnimation }
            sourceComponent: {
                switch (root.viewState.step) {
                case SignInViewState.VerificationCode: return codeStep;
                case SignInViewState.CreateAccount: return signUpStep;
                case SignInViewState.Loading: return loadingStep;
                default: return phoneStep;
                }
            }
        }
    }

    // The waiting layer of the step's running request, over the whole window (panel, dimmed
    // screen and edges alike), taking every click meant for what lies behind it.
    SignInLoadingView {
        anchors.fill: parent
        visible: step.item !== null && step.item.waiting === true
        title: step.item && step.item.waitingTitle ? step.item.waitingTitle : ""
    }

    Component {
        id: phoneStep
        SignInPhoneView { viewState: root.viewState }
    }
    Component {
        id: codeStep
        SignInVerificationCodeView { viewState: root.viewState }
    }
    Component {
        id: signUpStep
        SignUpView { viewState: root.viewState.signUpViewState }
    }
    // The bare wait while the sheet closes: the waiting layer alone, without a text.
    Component {
        id: loadingStep
        Item {
            readonly property bool waiting: true
            readonly property string waitingTitle: ""
        }
    }
}
