#pragma once

#include "app/kit/OrvelBannerStore.h"
#include "onboarding/UserOnboardingController.h"
#include "platform/reactive/AnyCancellable.h"
#include "shell/AppContainerViewState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("app/kit/KeyboardObserver.h")
Q_MOC_INCLUDE("app/map/MapStore.h")
Q_MOC_INCLUDE("app/parking/ParkingTimeStore.h")
Q_MOC_INCLUDE("cards/CardPresentationStateCoordinator.h")
Q_MOC_INCLUDE("cards/CardPresentationStore.h")
Q_MOC_INCLUDE("cards/CardPresentationViewState.h")
Q_MOC_INCLUDE("cards/MapPresentationActions.h")

namespace orvel {

class AnalyticsUseCase;
class AppContainerCoordinator;
class CardPresentationStateCoordinator;
class CardPresentationStore;
class CardPresentationViewState;
class MapPresentationActions;
class MapStore;
class ParkingTimeStore;
class OfferDiscountStore;
struct MapScreenServices;
class IdentityProviding;
class NotificationCenter;
class ReachabilityService;
class UserDefaults;
namespace rx {
class Scheduler;
}
namespace kit {
class KeyboardObserver;
}

// The root container: owns what lives for the whole process behind the one window, chooses the
// screen the window shows (a start-up screen or the map screen) from the start-up gate and the
// flavour, turns the gate's configuration error into a banner with a retry, and in the zelvi
// and pell flavours holds the first launch on a placeholder until the chat window has hidden or
// 5 seconds have passed.
class AppContainer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scene delegate")
    Q_PROPERTY(Screen currentScreen READ currentScreen NOTIFY currentScreenChanged)
    Q_PROPERTY(QString currentScreenName READ currentScreenName NOTIFY currentScreenChanged)
    Q_PROPERTY(bool showSignInSheet READ showSignInSheet NOTIFY currentScreenChanged)
    Q_PROPERTY(QString flavour READ flavour CONSTANT)
    Q_PROPERTY(orvel::AppContainerViewState* viewState READ viewState CONSTANT)
    Q_PROPERTY(orvel::OrvelBannerStore* alertStore READ alertStore CONSTANT)
    Q_PROPERTY(orvel::UserOnboardingController* userOnboarding READ userOnboarding CONSTANT)
    Q_PROPERTY(orvel::WalkthroughContent* walkthrough READ walkthrough CONSTANT)
    // The map screen's stores. A container made without the map screen's services has none of them
    // but the card store, which then makes its own map store on the shared services.
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStore CONSTANT)
    Q_PROPERTY(orvel::ParkingTimeStore* parkingTimeStore READ parkingTimeStore CONSTANT)
    Q_PROPERTY(orvel::CardPresentationStore* cardStore READ cardStore CONSTANT)
    Q_PROPERTY(orvel::CardPresentationViewState* cardViewState READ cardViewState CONSTANT)
    Q_PROPERTY(orvel::CardPresentationStateCoordinator* coordinator READ coordinator CONSTANT)
    Q_PROPERTY(orvel::MapPresentationActions* mapActions READ mapActions CONSTANT)
    // The on-screen keyboard's frame once it has shown, for the map screen's cards.
    Q_PROPERTY(orvel::kit::KeyboardObserver* keyboardObserver READ keyboardObserver CONSTANT)
    // The sign-in sheet's own observer, told as the keyboard starts to show: a new one for each
    // sheet, none while no sign-in runs.
    Q_PROPERTY(orvel::kit::KeyboardObserver* signInKeyboardObserver READ signInKeyboardObserver NOTIFY
                   signInKeyboardObserverChanged)

public:
    enum class Screen { StaticSplash, AnimatedSplash, Walkthrough, UserOnboarding, Map, Placeholder };
    Q_ENUM(Screen)

    struct Dependencies {
        QString flavour;
        rx::Scheduler& scheduler;
        UserDefaults& defaults;
        IdentityProviding& identity;
        ReachabilityService& reachability;
        AnalyticsUseCase& analytics;
        NotificationCenter& notificationCenter;
        // Takes the shared backend client, location service and configuration store, in that
        // order, at the point of composition where they are first wanted.
        std::function<void()> takeSharedServices;
        // The services of the map screen, taken once after the shared services. Without them the
        // container runs the start-up screens only, and its card store makes its map store on the
        // shared services (MapScreenServices::shared()).
        std::function<MapScreenServices()> mapScreenServices = {};
    };

    AppContainer(AppContainerViewState& viewState, const Dependencies& dependencies,
                 QObject* parent = nullptr);
    ~AppContainer() override;

    // The root view is on screen: the chat time-out starts now.
    void viewAppeared();

    // An animated splash is on screen: it ends itself after its flavour's time.
    Q_INVOKABLE void animatedSplashAppeared();
    // The walkthrough's Skip or Done.
    Q_INVOKABLE void walkthroughFinished();

    Screen currentScreen() const { return m_screen; }
    QString currentScreenName() const;
    bool showSignInSheet() const;
    QString flavour() const { return m_flavour; }
    AppContainerViewState* viewState() const { return &m_viewState; }
    OrvelBannerStore* alertStore() const { return m_alertStore; }
    CardPresentationStore* cardStore() const { return m_cardStore; }
    MapStore* mapStore() const { return m_mapStore.get(); }
    ParkingTimeStore* parkingTimeStore() const { return m_parkingTimeStore.get(); }
    CardPresentationViewState* cardViewState() const { return m_cardViewState; }
    CardPresentationStateCoordinator* coordinator() const { return m_cardCoordinator; }
    MapPresentationActions* mapActions() const { return m_mapActions; }
    UserOnboardingController* userOnboarding() const { return m_userOnboarding; }
    WalkthroughContent* walkthrough() const { return m_walkthrough; }
    kit::KeyboardObserver* keyboardObserver() const { return m_keyboardObserver; }
    kit::KeyboardObserver* signInKeyboardObserver() const { return m_signInKeyboardObserver.get(); }
    bool isOnboardingShown() const { return m_isOnboardingShown; }

    static QString screenName(Screen screen);

Q_SIGNALS:
    void currentScreenChanged();
    void signInKeyboardObserverChanged();

private:
    // The screen rules, first match wins. The card store's flag is read, not observed: its change
    // shows only with the next change of something this container observes.
    Screen selectScreen() const;
    void redraw();
    void showConfigurationErrorBanner(const std::optional<AnyError>& error);
    void buildMapScreen(const Dependencies& dependencies, const MapScreenServices& services);
    // A new observer for the sign-in sheet with each new sign-in state; none without one.
    void followSignInSheet();

    AppContainerViewState& m_viewState;
    QString m_flavour;
    rx::Scheduler& m_scheduler;
    NotificationCenter& m_notificationCenter;
    AppContainerCoordinator* m_coordinator = nullptr;
    OrvelBannerStore* m_alertStore = nullptr;
    // The map screen's stores, in the order they are made (and the reverse of their release).
    std::unique_ptr<ParkingTimeStore> m_parkingTimeStore;
    std::unique_ptr<OfferDiscountStore> m_offerDiscountStore;
    std::unique_ptr<MapStore> m_mapStore;
    CardPresentationStore* m_cardStore = nullptr;
    CardPresentationViewState* m_cardViewState = nullptr;
    CardPresentationStateCoordinator* m_cardCoordinator = nullptr;
    MapPresentationActions* m_mapActions = nullptr;
    UserOnboardingController* m_userOnboarding = nullptr;
    WalkthroughContent* m_walkthrough = nullptr;
    kit::KeyboardObserver* m_keyboardObserver = nullptr;
    QPointer<SignInViewState> m_signInSheet; // the sign-in state the sheet's observer was made for
    std::unique_ptr<kit::KeyboardObserver> m_signInKeyboardObserver;
    bool m_isOnboardingShown = false;
    Screen m_screen = Screen::StaticSplash;
    std::optional<quint64> m_configurationBanner;
    bool m_sheetShown = false;
    bool m_redrawPending = false;
    rx::AnyCancellable m_redraw;
    rx::AnyCancellable m_chatTimeout;
    std::vector<rx::AnyCancellable> m_splashTimers; // one per appearance of the animated splash
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
