/*
 * Keeps the selection and the visibility of a two-tab bar, and builds the card stores, view states
 * and coordinator behind it on first request. The getters cache what they build, so later calls
 * return the same object, and the coordinator's getter fetches the planner's store and view state
 * through their own getters. A selection passes from tabBarDidSelect to selectedIndexDidChange,
 * which records it and, for tab 0, follows the planner's full-screen publisher. That publisher,
 * the foreground notification and trait changes all end in setTabBarHidden.
 */
#include "shell/TabBarController.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/map/MapStore.h"
#include "app/map/OfferDiscountStore.h"
#include "app/parking/ParkingTimeStore.h"
#include "cards/CardPresentationStateCoordinator.h"
#include "cards/CardPresentationStore.h"
#include "cards/CardPresentationViewState.h"
#include "cards/MapScreenServices.h"
#include "cards/ViewStateRequiresFullScreen.h"
#include "dashboard/SettingsViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <chrono>

namespace orvel {

// Without a graph the planner's store and coordinator and the bike store come back as null; the
// view states need no graph and are still made.
TabBarController::TabBarController(rx::Scheduler& scheduler, AnalyticsUseCase& analytics,
                                   NotificationCenter& notificationCenter,
                                   std::function<ViewStateRequiresFullScreen&()> plannerViewState,
                                   QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_analytics(analytics)
    , m_notificationCenter(notificationCenter)
    , m_plannerViewState(std::move(plannerViewState)) {}

// The lambda captures this while construction is still under way, which works because it is only
// stored here and called when tab 0 is selected.
TabBarController::TabBarController(rx::Scheduler& scheduler, AnalyticsUseCase& analytics,
                                   NotificationCenter& notificationCenter, PlannerGraph graph,
                                   QObject* parent)
    : TabBarController(
          scheduler, analytics, notificationCenter,
          [this]() -> ViewStateRequiresFullScreen& { return *journeyPlannerCardPresentationViewState(); },
          parent) {
    m_graph.emplace(std::move(graph));
}

TabBarController::~TabBarController() {
    // The card layers go before the map store they work on.
    m_plannerCoordinator.reset();
    // The coordinator was given references to this view state and to the store, so it had to go
    // before both. The map store, the banner and the parking and offer stores are not reset here:
    // they go afterwards with the remaining members.
    m_plannerViewStateObject.reset();
    m_plannerStore.reset();
    m_bikeStore.reset();
    m_bikeViewState.reset();
}

CardPresentationStore* TabBarController::journeyPlannerCardPresentationStore() {
    // Returns the cached store, or null when there is no graph or it has no services factory.
    if (m_plannerStore || !m_graph || !m_graph->mapScreenServices)
        return m_plannerStore.get();
    const MapScreenServices services = m_graph->mapScreenServices();
    // The parking and offer stores come first because the map store is handed both by reference;
    // as members they stay alive beside it.
    m_plannerParkingTime = std::make_unique<ParkingTimeStore>(services.clock);
    m_plannerOffers = std::make_unique<OfferDiscountStore>();
    m_plannerMapStore = std::make_unique<MapStore>(
        services.mapData, services.usersLocation, services.configuration, MapStoreType::publicTransport,
        *m_plannerParkingTime, *m_plannerOffers, services.favouriteManager, m_graph->defaults, m_scheduler,
        services.clock, m_graph->flavour);
    m_plannerStore = std::make_unique<CardPresentationStore>(*m_plannerMapStore, services.usersLocation,
                                                             m_graph->defaults, m_graph->identity);
    return m_plannerStore.get();
}

// The coordinator and, with the graph constructor, the tab 0 subscription both use this getter, so
// the publisher followed belongs to the same object the coordinator works on.
CardPresentationViewState* TabBarController::journeyPlannerCardPresentationViewState() {
    if (!m_plannerViewStateObject)
        m_plannerViewStateObject = std::make_unique<CardPresentationViewState>(m_scheduler);
    return m_plannerViewStateObject.get();
}

CardPresentationStateCoordinator* TabBarController::journeyPlannerCardPresentationCoordinator() {
    if (m_plannerCoordinator)
        return m_plannerCoordinator.get();
    CardPresentationStore* store = journeyPlannerCardPresentationStore();
    // Nothing has been cached at this point, so a later call tries again.
    if (!store)
        return nullptr;
    const MapScreenServices services = m_graph->mapScreenServices();
    // The planner's own banner, empty until its cards report something.
    m_plannerBanner = std::make_unique<OrvelBannerStore>(m_graph->reachability, m_scheduler);
    // Both dereferences hold: the store was checked above, and the view state's getter creates one
    // when there is none. The banner is passed by reference too, so it is made first and kept in a
    // member.
    m_plannerCoordinator = std::make_unique<CardPresentationStateCoordinator>(
        *store, *journeyPlannerCardPresentationViewState(),
        CardCoordinatorServices{
            m_scheduler, *m_plannerBanner, services.userStore, services.favouriteManager,
            m_notificationCenter, services.stopDetails, services.parkingDetails, services.searchDestinations,
            services.journeySearch, services.usersLocation, services.searchPlaceData,
            guidanceMapStoreFactory(services, m_scheduler, m_graph->defaults, m_graph->flavour)});
    return m_plannerCoordinator.get();
}

// Unlike the planner's store, this one is built without a map store and needs only the graph.
CardPresentationStore* TabBarController::bikePlannerCardPresentationStore() {
    if (!m_bikeStore && m_graph)
        m_bikeStore = std::make_unique<CardPresentationStore>(m_graph->defaults, m_graph->identity,
                                                              m_scheduler, m_graph->flavour);
    return m_bikeStore.get();
}

CardPresentationViewState* TabBarController::bikePlannerCardPresentationViewState() {
    if (!m_bikeViewState)
        m_bikeViewState = std::make_unique<CardPresentationViewState>(m_scheduler);
    return m_bikeViewState.get();
}

SettingsViewState* TabBarController::settingsViewState() {
    if (!m_settingsViewState)
        m_settingsViewState = std::make_unique<SettingsViewState>();
    return m_settingsViewState.get();
}

// The order is the index order used in selectedIndexDidChange: 0 is the planner, 1 the settings.
QStringList TabBarController::tabTitles() const {
    return {LocalizedString::TabBar::journey_planner(), LocalizedString::TabBar::settings()};
}

void TabBarController::viewDidLoad() {
    setTabBarHidden(true, false);
    // Keeping the subscription in a member lets it last beyond this call; each return to the
    // foreground then hides the bar again without animation.
    m_willEnterForeground =
        m_notificationCenter.publisher(QString(NotificationName::willEnterForegroundNotification))
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this, [](TabBarController& self, const Notification&) {
                self.setTabBarHidden(true, false);
            }));
}

void TabBarController::tabBarDidSelect(int index) {
    // Valid indexes are 0 and 1, matching tabTitles. Choosing the current tab again does nothing,
    // so it emits no signal and records no event.
    if (index < 0 || index >= 2 || index == m_selectedIndex)
        return;
    // Stored before the signal, so a listener that reads the index back gets the new one.
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
    selectedIndexDidChange();
}

void TabBarController::traitCollectionDidChange() {
    // The bar is hidden on a scheduled turn rather than inside the trait change itself.
    m_traitChange = m_scheduler.schedule(
        rx::weakly(this, [](TabBarController& self) { self.setTabBarHidden(true, false); }));
}

void TabBarController::setTabBarHidden(bool hidden, bool animated) {
    m_currentlyRequiresFullScreen = hidden;
    // Taps go off before the signal and come back with a second one. An animated move emits at 0
    // ms and again after 300 ms; an unanimated one has a delay of 0 but still goes through the
    // scheduler to switch taps on.
    m_interactive = false;
    m_animationDuration = animated ? 300 : 0;
    Q_EMIT tabBarChanged();
    // A newer move replaces this one: taps stay off until the newest move has finished.
    m_animationEnd = m_scheduler.scheduleAfter(std::chrono::milliseconds(m_animationDuration),
                                               rx::weakly(this, [](TabBarController& self) {
                                                   self.m_interactive = true;
                                                   Q_EMIT self.tabBarChanged();
                                               }));
}

void TabBarController::selectedIndexDidChange() {
    if (m_selectedIndex == 0) {
        // The view state is asked for at each selection of tab 0, so it need not exist before
        // then.
        subscribeToRequiresFullScreen(m_plannerViewState());
        m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::trip_planner_tapped,
                                      LocalizedString::TabBar::journey_planner());
    } else if (m_selectedIndex == 1) {
        m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::settings_tapped,
                                      LocalizedString::TabBar::settings());
    }
}

void TabBarController::subscribeToRequiresFullScreen(ViewStateRequiresFullScreen& viewState) {
    // Ends the earlier subscription first, so going back and forth between the tabs never leaves
    // two of them moving the bar.
    m_requiresFullScreen.cancel();
    m_requiresFullScreen =
        viewState.requiresFullScreenPublisher()
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this, [](TabBarController& self, bool) { self.setTabBarHidden(true, true); }));
}

} // namespace orvel

#include "moc_TabBarController.cpp"
