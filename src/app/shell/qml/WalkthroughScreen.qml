import QtQuick
import Orvel

// The walkthrough as the root container shows it. A file of its own, loaded when the walkthrough
// is shown (AppContainerView): a returning traveller never sees it, so its types and the controls
// it is made of do not load with the window.
OnboardingWalkthroughView {
    id: root

    required property AppContainer container

    content: root.container.walkthrough
    onFinished: root.container.walkthroughFinished()
}
