import QtQuick
import Orvel

// The sign-in sheet's content for the gate's sign-in flow. A file of its own, loaded when the gate
// first starts a sign-in (AppContainerView): its types and the controls it is made of do not load
// with the window.
SignInView {
    id: root

    required property AppContainerViewState gate

    viewState: root.gate.signInViewState
}
