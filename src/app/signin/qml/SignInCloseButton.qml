import QtQuick
import Orvel
import Orvel.Kit

// The sheet's Cancel: leaves the sign-in (a traveller signed in part-way leaves as a guest).
TextLinkButton {
    objectName: "signInCancel"
    required property SignInViewState viewState
    text: viewState.texts.cancel
    font: Theme.font(15, Font.Normal)
    onClicked: viewState.close()
}
