import QtQuick
import Orvel
import Orvel.Kit
import Orvel.Cards
import Orvel.Planner

// The root view: the screen the container chooses, the sign-in sheet over it, and the failure
// banner over everything. While the banner shows, the screen and the sheet stand below it, so the
// controls at their top stay in view and within reach.
Item {
    id: root

    required property AppContainer container
    readonly property AppContainerViewState gate: container.viewState
    readonly property OrvelBannerStore banner: container.alertStore
    // The screen: the keyboard comes back to it when a sheet over it closes.
    readonly property alias screen: screen

    Loader {
        id: screen
        anchors.fill: parent
        anchors.topMargin: bannerView.coveredHeight
        // Under the sign-in sheet the screen takes no key, no click and no place in the Tab chain.
        enabled: !root.container.showSignInSheet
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
    // The walkthrough and the welcome screen load their files when they are shown (a returning
    // traveller sees neither): their types are not loaded with the window.
    Component {
        id: walkthrough
        Loader {
            Component.onCompleted: setSource(Qt.resolvedUrl("WalkthroughScreen.qml"),
                                             { container: root.container })
        }
    }
    Component {
        id: userOnboarding
        Loader {
            Component.onCompleted: setSource(Qt.resolvedUrl("UserOnboardingScreen.qml"),
                                             { container: root.container })
        }
    }
    Component {
        id: mapScreen
        MapPresentationView {
            cardStore: root.container.cardStore
            viewState: root.container.cardViewState
            coordinator: root.container.coordinator
            actions: root.container.mapActions
            keyboardObserver: root.container.keyboardObserver
            mapPresentationMode: JourneySearchType.JourneySearchType.publicTransport
        }
    }
    Component { id: placeholder; PlaceholderLoadingPage { flavour: root.container.flavour } }

    // The sign-in sheet comes up from the bottom (ease-in, 0.3 s) over any screen.
    Rectangle {
        id: signInBackdrop
        anchors.fill: parent
        anchors.topMargin: bannerView.coveredHeight
        color: "transparent" // the sheet dims the screen behind its own panel
        // How far up the sheet is: 1 shown, 0 gone. It stays visible until it has gone: were its
        // visibility read from the slide's running state, it would drop for a moment before the
        // slide starts and come back, and a sheet coming into view takes the keyboard, which a
        // closed one must not keep. A window resized meanwhile moves nothing.
        property real raised: root.container.showSignInSheet ? 1 : 0
        Behavior on raised { NumberAnimation { duration: 300; easing.type: Easing.InQuad } }
        y: (1 - raised) * root.height
        visible: root.container.showSignInSheet || raised > 0

        // Made while the gate runs a sign-in, from a file of its own: its types load with the first
        // sign-in, not with the window.
        Loader {
            anchors.fill: parent
            readonly property bool wanted: root.gate.signInViewState !== null
            function follow() {
                if (wanted)
                    setSource(Qt.resolvedUrl("SignInSheet.qml"), { container: root.container });
                else
                    source = "";
            }
            onWantedChanged: follow()
            Component.onCompleted: follow()
        }
    }

    // Closed, the sheet hands the keyboard back: a hidden sheet would go on taking keys (Escape
    // as its Cancel).
    FocusReturn {
        sheet: signInBackdrop
        shown: root.container.showSignInSheet
        fallback: screen
    }

    BannerView {
        id: bannerView
        width: root.width
        type: root.banner.bannerIsRetry ? BannerType.Retry : BannerType.Close
        title: root.banner.bannerTitle
        message: root.banner.bannerDetail
        buttonText: root.banner.buttonText
        show: root.banner.isShowBanner
        onButtonTapped: root.banner.buttonTapped()
    }
}
