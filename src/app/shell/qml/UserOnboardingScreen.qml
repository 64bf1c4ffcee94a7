import QtQuick
import Orvel

// The welcome screen as the root container shows it. A file of its own, loaded when the screen is
// shown (AppContainerView): a returning traveller never sees it.
UserOnboardingView {
    id: root

    required property AppContainer container

    controller: root.container.userOnboarding
    signInPresented: root.container.showSignInSheet
}
