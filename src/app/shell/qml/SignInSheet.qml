import QtQuick
import Orvel

// The sign-in sheet's content for the gate's sign-in flow. A file of its own, loaded when the gate
// first starts a sign-in (AppContainerView): its types and the controls it is made of do not load
// with the window. The sheet follows the keyboard with the observer the container made for it.
SignInView {
    id: root

    required property AppContainer container

    viewState: root.container.viewState.signInViewState
    keyboardObserver: root.container.signInKeyboardObserver
}
