import QtQuick
import Orvel
import Orvel.Kit
import Orvel.Cards

// The root view: the screen the container chooses, the sign-in sheet over it, and the failure
// banner over everything.
Item {
    id: root

    required property AppContainer container
    readonly property AppContainerViewState gate: container.viewState
    readonly property OrvelBannerStore banner: container.alertStore

    Loader {
        id: screen
        objectName: "currentScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (root.container.currentScreen) {
            case AppContainer.StaticSplash: return staticSplash;
            case AppContainer.AnimatedSplash: return animatedSplash;
            case AppContainer.Walkthrough: return walkthrough;
            case AppContainer.UserOnboarding: return userOnboarding;
            case AppContainer.Map: return mapScreen;
            default: return placeholder;
            }
        }

        // In zelvi and pell the animated splash ends with a 0.1 s ease-in-out: the next screen
        // fades in over it. Elsewhere screens change at once.
        property int shown: -1
        onSourceComponentChanged: {
            const ended = screen.shown === AppContainer.AnimatedSplash
                    && (root.container.flavour === "zelvi" || root.container.flavour === "pell");
            screen.shown = root.container.currentScreen;
            if (ended)
                splashEnd.restart();
        }
        NumberAnimation {
            id: splashEnd
            objectName: "splashEnd"
            target: screen
            property: "opacity"
            from: 0
            to: 1
            duration: 100
            easing.type: Easing.InOutQuad
        }
    }

    Component {
        id: staticSplash
        StaticSplashScreen { onAppeared: root.container.userOnboarding.splashAppeared() }
    }
    Component {
        id: animatedSplash
        AnimatedSplashScreen {
            flavour: root.container.flavour
            Component.onCompleted: root.container.animatedSplashAppeared()
            onStaticSplashAppeared: root.container.userOnboarding.splashAppeared()
        }
    }
    Component {
        id: walkthrough
        OnboardingWalkthroughView {
            content: root.container.walkthrough
            onFinished: root.container.walkthroughFinished()
        }
    }
    Component {
        id: userOnboarding
        UserOnboardingView {
            controller: root.container.userOnboarding
            signInPresented: root.container.showSignInSheet
        }
    }
    Component {
        id: mapScreen
        MapPresentationView {
            cardStore: root.container.cardStore
            viewState: root.container.cardViewState
            coordinator: root.container.coordinator
            actions: root.container.mapActions
        }
    }
    Component { id: placeholder; PlaceholderLoadingPage { flavour: root.container.flavour } }

    // The sign-in sheet comes up from the bottom (ease-in, 0.3 s) over any screen.
    Rectangle {
        id: signInBackdrop
        anchors.fill: parent
        color: "transparent" // the sheet dims the screen behind its own panel
        y: root.container.showSignInSheet ? 0 : root.height
        visible: root.container.showSignInSheet || slide.running
        Behavior on y {
            enabled: root.height > 0
            NumberAnimation { id: slide; duration: 300; easing.type: Easing.InQuad }
        }

        Loader {
            anchors.fill: parent
            active: root.gate.signInViewState !== null
            sourceComponent: SignInView { viewState: root.gate.signInViewState }
        }
    }

    BannerView {
        objectName: "banner"
        width: root.width
        type: root.banner.bannerIsRetry ? BannerType.Retry : BannerType.Close
        title: root.banner.bannerTitle
        message: root.banner.bannerDetail
        buttonText: root.banner.buttonText
        show: root.banner.isShowBanner
        onButtonTapped: root.banner.buttonTapped()
    }
}
