#pragma once

#include "onboarding/UserOnboardingController.h"
#include "platform/reactive/AnyCancellable.h"
#include "shell/AppContainerViewState.h"
#include "shell/OrvelBannerStore.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvel {

class AnalyticsUseCase;
class AppContainerCoordinator;
class CardPresentationStore;
class IdentityProviding;
class NotificationCenter;
class ReachabilityService;
class UserDefaults;
namespace rx {
class Scheduler;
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
    };

    AppContainer(AppContainerViewState& viewState, const Dependencies& dependencies, QObject* parent = nullptr);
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
    UserOnboardingController* userOnboarding() const { return m_userOnboarding; }
    WalkthroughContent* walkthrough() const { return m_walkthrough; }
    bool isOnboardingShown() const { return m_isOnboardingShown; }

    static QString screenName(Screen screen);

Q_SIGNALS:
    void currentScreenChanged();

private:
    // The screen rules, first match wins. The card store's flag is read, not observed: its change
    // shows only with the next change of something this container observes.
    Screen selectScreen() const;
    void redraw();
    void showConfigurationErrorBanner(const std::optional<AnyError>& error);

    AppContainerViewState& m_viewState;
    QString m_flavour;
    rx::Scheduler& m_scheduler;
    AppContainerCoordinator* m_coordinator = nullptr;
    OrvelBannerStore* m_alertStore = nullptr;
    CardPresentationStore* m_cardStore = nullptr;
    UserOnboardingController* m_userOnboarding = nullptr;
    WalkthroughContent* m_walkthrough = nullptr;
    bool m_isOnboardingShown = false;
    Screen m_screen = Screen::StaticSplash;
    std::optional<quint64> m_configurationBanner;
    bool m_sheetShown = false;
    bool m_redrawPending = false;
    rx::AnyCancellable m_redraw;
    rx::AnyCancellable m_chatTimeout;
    rx::AnyCancellable m_splashTimer;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
