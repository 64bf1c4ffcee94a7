#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("cards/CardPresentationStateCoordinator.h")
Q_MOC_INCLUDE("cards/CardPresentationStore.h")
Q_MOC_INCLUDE("cards/CardPresentationViewState.h")

namespace orvel {

class AnalyticsUseCase;
class CardPresentationStateCoordinator;
class CardPresentationStore;
class CardPresentationViewState;
class IdentityProviding;
class MapStore;
class NotificationCenter;
class OrvelBannerStore;
class ParkingTimeStore;
class OfferDiscountStore;
class ReachabilityService;
class SettingsViewState;
class UserDefaults;
class UserStore;
class ViewStateRequiresFullScreen;
struct MapScreenServices;
namespace rx {
class Scheduler;
}

// A two-tab container (journey planner, settings) whose tab bar is kept below the screen: it is
// moved away when the view loads, when the app returns to the front, after a change of the
// window's traits, and on every full-screen report of the planner once the planner tab has been
// chosen. While the bar moves it takes no taps. Choosing a tab logs it. The app's window shows
// the root container instead, so nothing creates this container today.
class TabBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its owner")
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool tabBarHidden READ tabBarHidden NOTIFY tabBarChanged)
    Q_PROPERTY(bool tabBarInteractive READ tabBarInteractive NOTIFY tabBarChanged)
    Q_PROPERTY(int animationDuration READ animationDuration NOTIFY tabBarChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    // The planner tab's stores, made on first read (the card store and coordinator only when the
    // container was made with the map screen's services).
    Q_PROPERTY(orvel::CardPresentationStore* journeyPlannerCardPresentationStore READ
                   journeyPlannerCardPresentationStore CONSTANT)
    Q_PROPERTY(orvel::CardPresentationViewState* journeyPlannerCardPresentationViewState READ
                   journeyPlannerCardPresentationViewState CONSTANT)
    Q_PROPERTY(orvel::CardPresentationStateCoordinator* journeyPlannerCardPresentationCoordinator READ
                   journeyPlannerCardPresentationCoordinator CONSTANT)

public:
    // What the planner tab's stores are built on: the same graph as the map screen's. The
    // services are taken on the first read of the planner's card store.
    struct PlannerGraph {
        std::function<MapScreenServices()> mapScreenServices;
        UserDefaults& defaults;
        IdentityProviding& identity;
        ReachabilityService& reachability;
        QString flavour;
    };

    // The planner tab follows its own card view state, made on first use.
    TabBarController(rx::Scheduler& scheduler, AnalyticsUseCase& analytics,
                     NotificationCenter& notificationCenter, PlannerGraph graph, QObject* parent = nullptr);

    // `plannerViewState` gives the planner's card view state, made on first use.
    TabBarController(rx::Scheduler& scheduler, AnalyticsUseCase& analytics,
                     NotificationCenter& notificationCenter,
                     std::function<ViewStateRequiresFullScreen&()> plannerViewState,
                     QObject* parent = nullptr);
    ~TabBarController() override;

    void viewDidLoad();
    // A tab bar item was chosen.
    Q_INVOKABLE void tabBarDidSelect(int index);
    Q_INVOKABLE void traitCollectionDidChange();

    int selectedIndex() const { return m_selectedIndex; }
    bool tabBarHidden() const { return m_currentlyRequiresFullScreen; }
    bool tabBarInteractive() const { return m_interactive; }
    int animationDuration() const { return m_animationDuration; }
    QStringList tabTitles() const;

    // Reserved for the session store; nothing sets it today.
    UserStore* userStore() const { return m_userStore; }
    void setUserStore(UserStore* store) { m_userStore = store; }

    CardPresentationStore* journeyPlannerCardPresentationStore();
    CardPresentationViewState* journeyPlannerCardPresentationViewState();
    CardPresentationStateCoordinator* journeyPlannerCardPresentationCoordinator();
    // Kept for a cycling planner; no tab reads them yet.
    CardPresentationStore* bikePlannerCardPresentationStore();
    CardPresentationViewState* bikePlannerCardPresentationViewState();
    SettingsViewState* settingsViewState();

Q_SIGNALS:
    void selectedIndexChanged();
    void tabBarChanged();

private:
    void setTabBarHidden(bool hidden, bool animated);
    void selectedIndexDidChange();
    void subscribeToRequiresFullScreen(ViewStateRequiresFullScreen& viewState);

    rx::Scheduler& m_scheduler;
    AnalyticsUseCase& m_analytics;
    NotificationCenter& m_notificationCenter;
    std::function<ViewStateRequiresFullScreen&()> m_plannerViewState;
    std::optional<PlannerGraph> m_graph;
    UserStore* m_userStore = nullptr;
    // Declared so that what a store works on outlives it: the coordinator goes first, the
    // parking window last.
    std::unique_ptr<ParkingTimeStore> m_plannerParkingTime;
    std::unique_ptr<OfferDiscountStore> m_plannerOffers;
    std::unique_ptr<MapStore> m_plannerMapStore;
    std::unique_ptr<OrvelBannerStore> m_plannerBanner;
    std::unique_ptr<CardPresentationStore> m_plannerStore;
    std::unique_ptr<CardPresentationViewState> m_plannerViewStateObject;
    std::unique_ptr<CardPresentationStateCoordinator> m_plannerCoordinator;
    std::unique_ptr<CardPresentationStore> m_bikeStore;
    std::unique_ptr<CardPresentationViewState> m_bikeViewState;
    std::unique_ptr<SettingsViewState> m_settingsViewState;
    int m_selectedIndex = 0;
    bool m_currentlyRequiresFullScreen = false;
    bool m_interactive = true;
    int m_animationDuration = 0;
    rx::AnyCancellable m_willEnterForeground;
    rx::AnyCancellable m_requiresFullScreen;
    rx::AnyCancellable m_animationEnd;
    rx::AnyCancellable m_traitChange;
};

} // namespace orvel
