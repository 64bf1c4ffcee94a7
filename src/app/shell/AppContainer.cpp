/*
 * Builds the stores behind the window and boils the gate's flags down to one current screen. The
 * constructor makes the objects in dependency order, then subscribes; from there a flag change
 * calls redraw, which schedules a run of selectScreen and signals only if the outcome differs from
 * what was last shown. m_isOnboardingShown opens the way from the placeholder to the map and is
 * set by the chat window's hide notification or by the time-out, which starts only when
 * viewAppeared is called. Configuration errors take a separate path to the banner store.
 */
#include "shell/AppContainer.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/ChatService.h"
#include "app/common/DebugLog.h"
#include "app/favourites/FavouriteManager.h"
#include "app/kit/KeyboardNotifications.h"
#include "app/kit/KeyboardObserver.h"
#include "app/map/MapChromeHost.h"
#include "app/map/MapStore.h"
#include "app/map/OfferDiscountStore.h"
#include "app/parking/ParkingTimeStore.h"
#include "cards/CardPresentationStateCoordinator.h"
#include "cards/CardPresentationStore.h"
#include "cards/CardPresentationViewState.h"
#include "cards/MapPresentationActions.h"
#include "cards/MapScreenServices.h"
#include "onboarding/UserOnboardingController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "shell/AppContainerCoordinator.h"
#include "shell/AppContainerViewState.h"
#include "signin/SignInViewState.h"

#include <QPointer>

#include <chrono>

namespace orvel {

AppContainer::AppContainer(AppContainerViewState& viewState, const Dependencies& dependencies,
                           QObject* parent)
    : QObject(parent)
    , m_viewState(viewState)
    , m_flavour(dependencies.flavour)
    , m_scheduler(dependencies.scheduler)
    , m_notificationCenter(dependencies.notificationCenter) {
    m_coordinator = new AppContainerCoordinator(m_viewState, m_scheduler, this);
    // Made before the map screen, since buildMapScreen hands this store to the card coordinator.
    m_alertStore = new OrvelBannerStore(dependencies.reachability, m_scheduler, this);
    // The map host raises its fetch-failure banners on this container's banner.
    MapChromeHost::setRetryBannerPresenter([banner = QPointer<OrvelBannerStore>(m_alertStore)](
                                               const AnyError& error, std::function<void()> retry) {
        // The presenter is kept outside this object and may be called after it is gone; the
        // QPointer is null by then and the request is dropped, retry included.
        if (banner)
            banner->showGenericBanner(error, std::move(retry), std::nullopt);
    });
    if (dependencies.takeSharedServices)
        dependencies.takeSharedServices();
    // Either branch leaves m_cardStore set, which selectScreen, the time-out and the chat handlers
    // rely on. Without the services the other map screen members stay null.
    if (dependencies.mapScreenServices)
        buildMapScreen(dependencies, dependencies.mapScreenServices());
    else
        m_cardStore = new CardPresentationStore(dependencies.defaults, dependencies.identity, m_scheduler,
                                                m_flavour, this);
    m_userOnboarding = new UserOnboardingController(m_viewState.userStore(), dependencies.analytics, this);
    m_walkthrough = new WalkthroughContent(dependencies.analytics, this);
    // The keyboard notifications of the whole window, and the observer the map screen reads.
    new kit::KeyboardNotifications(dependencies.notificationCenter, this);
    m_keyboardObserver = new kit::KeyboardObserver(false, dependencies.notificationCenter, m_scheduler, this);
    connect(&m_viewState, &AppContainerViewState::signInViewStateChanged, this,
            &AppContainer::followSignInSheet);
    // Called once by hand, because a sign-in state the gate already holds would send no change
    // signal to the new connection.
    followSignInSheet();

    // What the screen follows: the gate's flags and this container's own first-launch flag.
    for (auto signal :
         {&AppContainerViewState::showStaticSplashChanged, &AppContainerViewState::showAnimatedSplashChanged,
          &AppContainerViewState::showWalkthroughChanged, &AppContainerViewState::showUserOnboardingChanged,
          &AppContainerViewState::showSignInChanged, &AppContainerViewState::signInViewStateChanged})
        connect(&m_viewState, signal, this, &AppContainer::redraw);
    // selectScreen reads nothing from the banner store. What these two connections bring is
    // another pass, in which the card store's unobserved flag can take effect.
    connect(m_alertStore, &OrvelBannerStore::isShowBannerChanged, this, &AppContainer::redraw);
    connect(m_alertStore, &OrvelBannerStore::contentChanged, this, &AppContainer::redraw);
    // Set directly, so the first reader of currentScreen gets the right answer without a signal.
    // It reads m_cardStore, so it must follow the making of the stores.
    m_screen = selectScreen();

    m_viewState.presentErrorAlertPublisher
        .sink(rx::weakly(this,
                         [](AppContainer& self, const std::optional<AnyError>& error) {
                             self.showConfigurationErrorBanner(error);
                         }))
        .store(m_cancellables);
    // The retry banner stays until a fetch succeeds, whoever started that fetch (the banner's
    // button, or the store itself when the network came back); then it goes.
    LaunchConfigurationStore& configuration = m_viewState.launchConfigurationStore();
    configuration.hasCompleted.publisher()
        .sink(rx::weakly(this,
                         [&configuration](AppContainer& self, bool completed) {
                             // The store writes its error before it reports completion, so the
                             // field is current here. std::exchange empties m_configurationBanner
                             // before the hide call, so a second success in a row finds no number
                             // and hides nothing.
                             if (completed && !configuration.error && self.m_configurationBanner)
                                 self.m_alertStore->hideGenericBanner(
                                     *std::exchange(self.m_configurationBanner, std::nullopt));
                         }))
        .store(m_cancellables);

    NotificationCenter& center = dependencies.notificationCenter;
    center.publisher(QLatin1String(ChatService::windowWillShowNotification))
        .sink(rx::weakly(this, [](AppContainer& self,
                                  const Notification&) { self.m_cardStore->isOnboardingShown = true; }))
        .store(m_cancellables);
    center.publisher(QLatin1String(ChatService::windowWillHideNotification))
        .sink(rx::weakly(this,
                         [](AppContainer& self, const Notification&) {
                             // Set once and never cleared, so after the first hide the placeholder
                             // cannot come back.
                             self.m_isOnboardingShown = true;
                             self.redraw();
                         }))
        .store(m_cancellables);
}

// The card objects are children of this QObject, and ~QObject would delete them only after the
// members, the map store among them, are gone. They are deleted here instead, in the reverse of
// the order they were made. In a container without the map screen three of the pointers are null,
// and deleting null does nothing.
AppContainer::~AppContainer() {
    // The card layer goes before the map store it works on.
    delete m_mapActions;
    delete m_cardCoordinator;
    delete m_cardViewState;
    delete m_cardStore;
    m_mapActions = nullptr;
    m_cardCoordinator = nullptr;
    m_cardViewState = nullptr;
    m_cardStore = nullptr;
}

// Each store is built after the ones it is given: the parking and discount stores, then the map
// store, then the card store, and last the coordinator and the actions that work on the card
// layer. A change of order here must be matched in the destructor.
void AppContainer::buildMapScreen(const Dependencies& dependencies, const MapScreenServices& services) {
    rx::Scheduler& scheduler = m_scheduler;
    UserDefaults& defaults = dependencies.defaults;
    const QString flavour = m_flavour;
    m_parkingTimeStore = std::make_unique<ParkingTimeStore>(services.clock);
    m_offerDiscountStore = std::make_unique<OfferDiscountStore>();
    m_mapStore =
        std::make_unique<MapStore>(services.mapData, services.usersLocation, services.configuration,
                                   MapStoreType::publicTransport, *m_parkingTimeStore, *m_offerDiscountStore,
                                   services.favouriteManager, defaults, scheduler, services.clock, flavour);
    m_cardStore =
        new CardPresentationStore(*m_mapStore, services.usersLocation, defaults, dependencies.identity, this);
    m_cardViewState = new CardPresentationViewState(scheduler, this);

    m_cardCoordinator = new CardPresentationStateCoordinator(
        *m_cardStore, *m_cardViewState,
        CardCoordinatorServices{scheduler, *m_alertStore, services.userStore, services.favouriteManager,
                                dependencies.notificationCenter, services.stopDetails,
                                services.parkingDetails, services.searchDestinations, services.journeySearch,
                                services.usersLocation, services.searchPlaceData,
                                guidanceMapStoreFactory(services, scheduler, defaults, flavour)},
        this);
    // The services are a temporary of the constructor's call and are gone when the distance below
    // is asked for, so the lambda captures the configuration store itself and not the struct.
    LaunchConfigurationStore& configuration = services.configuration;
    m_mapActions = new MapPresentationActions(
        *m_cardStore, *m_cardViewState, *m_cardCoordinator,
        MapPresentationActions::Services{scheduler, services.userStore, services.favouriteManager,
                                         services.usersLocation,
                                         [&configuration] {
                                             // Read anew at each call, so a configuration fetched
                                             // later takes effect. A configured 50 gives 50 and a
                                             // configured 0 gives 0; only a missing section or a
                                             // missing value falls back to 30.
                                             const auto turnByTurn = configuration.turnByTurn();
                                             return turnByTurn && turnByTurn->destinationCompleteMeters
                                                        ? *turnByTurn->destinationCompleteMeters
                                                        : 30.0;
                                         },
                                         flavour == QLatin1String("orvel")},
        this);
}

// Compares with the last state handled, so a repeated signal for the same sheet keeps its
// observer. A different sheet gets a new one, and no sheet leaves the member empty after the move.
void AppContainer::followSignInSheet() {
    SignInViewState* sheet = m_viewState.signInViewStateValue();
    if (sheet == m_signInSheet)
        return;
    m_signInSheet = sheet;
    // The sheet lets go of the observer before it is released.
    auto released = std::move(m_signInKeyboardObserver);
    if (sheet)
        m_signInKeyboardObserver =
            std::make_unique<kit::KeyboardObserver>(true, m_notificationCenter, m_scheduler);
    // Sent while the local still holds the old observer: listeners read the new pointer, or null,
    // before the old object is destroyed at the closing brace.
    Q_EMIT signInKeyboardObserverChanged();
}

void AppContainer::viewAppeared() {
    if (m_chatTimeout)
        return;
    // Runs once: the map follows at the latest 5 s after the root view first showed.
    m_chatTimeout =
        m_scheduler.scheduleAfter(std::chrono::seconds(5), rx::weakly(this, [](AppContainer& self) {
                                      // If the chat window has reported itself shown, the switch
                                      // is left to the hide notification, whose handler sets the
                                      // same flag.
                                      if (!self.m_cardStore->isOnboardingShown.get()) {
                                          self.m_isOnboardingShown = true;
                                          self.redraw();
                                      }
                                      ChatService::sharedInstance().hideWindow();
                                  }));
}

void AppContainer::animatedSplashAppeared() {
    // Each appearance schedules its own end, never cancelled: clearing the flag again is harmless.
    m_splashTimers.push_back(
        m_scheduler.scheduleAfter(std::chrono::milliseconds(animatedSplashMilliseconds(m_flavour)),
                                  rx::weakly(this, [](AppContainer& self) {
                                      print(QStringLiteral("Splash Screen Complete"));
                                      // The gate's change signal leads back to redraw, which then
                                      // picks the next screen.
                                      self.m_viewState.setShowAnimatedSplash(false);
                                  })));
}

// Clearing the flag also runs the gate's hook that stores the walkthrough as seen, so the stored
// flag no longer asks for it at the next launch.
void AppContainer::walkthroughFinished() {
    m_viewState.setShowWalkthrough(false);
}

void AppContainer::showConfigurationErrorBanner(const std::optional<AnyError>& error) {
    LaunchConfigurationStore& store = m_viewState.launchConfigurationStore();
    // The retry stays up until a fetch succeeds (hidden by number above), through network changes
    // and taps on it.
    m_configurationBanner = m_alertStore->showGenericBanner(
        error, [&store] { store.retryFetch(); }, std::nullopt, BannerLifetime::untilHidden);
}

// The order of the tests is the priority. With both splash flags set, orvel shows StaticSplash but
// zelvi AnimatedSplash, since the static flag counts for orvel alone. A flavour that is neither of
// the two can reach only AnimatedSplash, Map and Placeholder.
AppContainer::Screen AppContainer::selectScreen() const {
    const bool isOrvel = m_flavour == QLatin1String("orvel");
    const bool isZelvi = m_flavour == QLatin1String("zelvi");
    const AppContainerViewState& gate = m_viewState;
    if (isOrvel && gate.showStaticSplashValue())
        return Screen::StaticSplash;
    if (gate.showAnimatedSplashValue())
        return Screen::AnimatedSplash;
    if (isOrvel && gate.showWalkthroughValue())
        return Screen::Walkthrough;
    if ((isOrvel || isZelvi) && gate.showUserOnboardingValue())
        return Screen::UserOnboarding;
    if (isOrvel || m_isOnboardingShown || m_cardStore->isOnboardingShown.get())
        return Screen::Map;
    return Screen::Placeholder;
}

void AppContainer::redraw() {
    // Changes made in one turn (the gate sets several flags at once) show together, on the next.
    if (m_redrawPending)
        return;
    // Raised before scheduling, so a task that ran at once would still be the last to write it,
    // and the flag could not stick at true.
    m_redrawPending = true;
    m_redraw = m_scheduler.schedule(rx::weakly(this, [](AppContainer& self) {
        // Lowered before the signal goes out, so a listener that changes a flag in response can
        // schedule another pass.
        self.m_redrawPending = false;
        const Screen screen = self.selectScreen();
        // The sheet is compared as well because its property shares the screen's change signal: a
        // sheet opening over an unchanged Map must still be announced.
        if (screen == self.m_screen && self.m_sheetShown == self.showSignInSheet())
            return;
        self.m_screen = screen;
        self.m_sheetShown = self.showSignInSheet();
        Q_EMIT self.currentScreenChanged();
    }));
}

// The flag alone is not enough: a gate without a factory raises it with no state to show. The
// state alone is not either, as it outlives the hiding of its sheet.
bool AppContainer::showSignInSheet() const {
    return m_viewState.showSignInValue() && m_viewState.signInViewStateValue() != nullptr;
}

QString AppContainer::screenName(Screen screen) {
    switch (screen) {
    case Screen::StaticSplash:
        return QStringLiteral("splash");
    case Screen::AnimatedSplash:
        return QStringLiteral("animated-splash");
    case Screen::Walkthrough:
        return QStringLiteral("walkthrough");
    case Screen::UserOnboarding:
        return QStringLiteral("welcome");
    case Screen::Map:
        return QStringLiteral("map");
    case Screen::Placeholder:
        return QStringLiteral("placeholder");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

// Names the screen last settled on, so while a redraw is pending it still gives the old one.
QString AppContainer::currentScreenName() const {
    return screenName(m_screen);
}

} // namespace orvel

#include "moc_AppContainer.cpp"
