// The shell's stores on virtual time: the start-up gate, the sign-in coordinator, the banner
// store, the alert queue, the root container's screen choice, the forced update and the start-up
// sequence.
#include "FakeIdleService.h"
#include "FakeNotificationServer.h"
#include "FullDisk.h"
#include "PrivateSessionBus.h"
#include "RecordingAnalytics.h"
#include "ShellFixtures.h"

#include "app/common/AnalyticsUseCase.h"
#include "app/common/ApplicationState.h"
#include "app/common/Bundle.h"
#include "app/common/ChatService.h"
#include "app/common/CrashReporter.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "app/common/UrlOpener.h"
#include "app/kit/KeyboardNotifications.h"
#include "app/kit/KeyboardObserver.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/Theme.h"
#include "cards/CardPresentationStore.h"
#include "cards/ViewStateRequiresFullScreen.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/Text.h"
#include "platform/services/IdleTimer.h"
#include "shell/AppContainer.h"
#include "shell/AppContainerCoordinator.h"
#include "shell/AppContainerViewState.h"
#include "shell/AppDelegate.h"
#include "shell/AppHostingController.h"
#include "shell/AppHostingStore.h"
#include "shell/AppLaunch.h"
#include "shell/SceneDelegate.h"
#include "shell/SettingsStorageNotice.h"
#include "shell/TabBarController.h"
#include "shell/WindowPlacement.h"
#include "signin/SignInViewState.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFontDatabase>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTextStream>
#include <QWindow>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

// Stands for a failure that a retry may cure. Separate calls give errors that compare equal, which
// lets a test compare a recorded error with a new one.
AnyError networkError() {
    return AnyError(net::UrlError(net::UrlError::Kind::notConnectedToInternet, QStringLiteral("offline")));
}

// The same error type as networkError() with another kind. The gate must tell them apart by kind:
// this one leads to the update alert, not to the error signal.
AnyError pinningError() {
    return AnyError(net::UrlError(net::UrlError::Kind::serverCertificateUntrusted, QStringLiteral("pin")));
}

// The gate on the world's stores, with its signals recorded.
struct Gate {
    // Builds the gate on stores that start() has already made, so the world must be started. The
    // override, when given, stands in for the saved walkthrough flag. The sign-in factory keeps a
    // reference to the world, which must therefore outlive the gate.
    explicit Gate(GateWorld& world, std::optional<bool> walkthroughOverride = std::nullopt) {
        state = std::make_unique<AppContainerViewState>(
            world.defaults, *world.configurationStore, *world.userStore, false, walkthroughOverride,
            [&world](QObject* parent) {
                return new SignInViewState(*world.userStore, world.identity, world.notifications, parent);
            });
        // Both sinks write into this object through its address, so a Gate must stay where it was
        // made. Container keeps it behind a pointer for that reason too.
        tokens.store(state->presentErrorAlertPublisher.sink(
            [this](const std::optional<AnyError>& error) { errors.push_back(error); }));
        tokens.store(state->presentUpdateAlertPublisher.sink([this](const Unit&) { ++updates; }));
    }
    std::unique_ptr<AppContainerViewState> state;
    std::vector<std::optional<AnyError>> errors;
    int updates = 0;
    // Declared last so that it is destroyed first. The subscriptions end before the error list,
    // the counter and the state they refer to go away.
    rx::CancellableSet tokens;
};

// Gives each test a started world with an open configuration fetch only once a store asks for one;
// nothing is answered and no session is reported until the test does so.
class GateTest : public ::testing::Test {
protected:
    void SetUp() override { world.start(); }
    GateWorld world;
};

} // namespace

// Checks the flag over two launches on the same defaults. The first gate sits in a block of its
// own, so it is gone before the next one reads what it saved.
TEST_F(GateTest, WalkthroughFlagIsReadOnceAndWrittenWhenTheWalkthroughEnds) {
    {
        Gate gate(world);
        EXPECT_TRUE(gate.state->showWalkthroughValue());
        // Showing the walkthrough must leave no trace in the defaults. If it did, a launch broken
        // off halfway would count as seen and the traveller would never get the rest.
        gate.state->setShowWalkthrough(true);
        EXPECT_FALSE(world.defaults.contains(QLatin1String(AppContainerViewState::hasSeenWalkthroughKey)));
        gate.state->setShowWalkthrough(false);
        EXPECT_TRUE(world.defaults.boolValue(QLatin1String(AppContainerViewState::hasSeenWalkthroughKey)));
    }
    Gate nextLaunch(world);
    EXPECT_FALSE(nextLaunch.state->showWalkthroughValue());
    // The saved flag says the walkthrough was seen, yet the override of true wins over it.
    Gate overridden(world, true);
    EXPECT_TRUE(overridden.state->showWalkthroughValue());
}

// Takes the two inputs one at a time: the configuration alone leaves the splash up, and the
// session report then opens the gate. The guest flag is set before the gate is made, so the
// welcome screen has no reason to show.
TEST_F(GateTest, UsableConfigurationAndGuestOpenTheGateWithoutSignals) {
    world.userStore->setIsGuestUser(true);
    Gate gate(world);
    world.configurationSource.answer(passingConfiguration());
    world.scheduler.runPending();
    EXPECT_TRUE(gate.state->showStaticSplashValue()) << "the session is not known yet";
    world.identity.report(std::nullopt);
    world.scheduler.runPending();
    EXPECT_FALSE(gate.state->showStaticSplashValue());
    EXPECT_FALSE(gate.state->showUserOnboardingValue());
    EXPECT_TRUE(gate.errors.empty());
    EXPECT_EQ(gate.updates, 0);
}

// A usable configuration and a known session are enough to end the splash, but not to skip the
// welcome screen. That needs a guest or a signed-in user.
TEST_F(GateTest, WelcomeScreenStaysForTravellersNeitherGuestNorSignedIn) {
    Gate gate(world);
    world.identity.report(std::nullopt);
    world.configurationSource.answer(passingConfiguration());
    world.scheduler.runPending();
    EXPECT_FALSE(gate.state->showStaticSplashValue());
    EXPECT_TRUE(gate.state->showUserOnboardingValue());
    // No scheduler run follows this change. The welcome screen must go within the same call.
    world.userStore->setIsGuestUser(true);
    EXPECT_FALSE(gate.state->showUserOnboardingValue());
}

// Each case settles the configuration first and reports the session later. A signal raised in
// between would show up in the checks before the report.
TEST_F(GateTest, FailuresChooseTheirSignalOnlyOnceTheSessionIsKnown) {
    struct Case {
        const char* name;
        std::function<void(GateWorld&)> answer;
        int updates;
        bool error;
    };
    const std::vector<Case> cases{
        {"network error", [](GateWorld& w) { w.configurationSource.fail(networkError()); }, 0, true},
        {"pinning failure", [](GateWorld& w) { w.configurationSource.fail(pinningError()); }, 1, false},
        {"denied build",
         [](GateWorld& w) {
             auto configuration = passingConfiguration();
             // The denied entry is version and build joined: version 1.0 and build 1 give 1.0.1.
             // The minimum version of 1.0 still passes, so only the list refuses this build.
             configuration.ios.denylist = {QStringLiteral("1.0.1")};
             w.configurationSource.answer(configuration);
         },
         1, false},
        {"minimum version not met",
         [](GateWorld& w) {
             auto configuration = passingConfiguration();
             // The running version 1.0 lies below 2.0, so this configuration refuses the build
             // although no list names it.
             configuration.ios.minVersion = QStringLiteral("2.0");
             w.configurationSource.answer(configuration);
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a world of its own, because a reported session and a settled fetch would
        // carry over and the next case would no longer start with the session unknown.
        GateWorld w;
        w.start();
        Gate gate(w);
        c.answer(w);
        w.scheduler.runPending();
        EXPECT_EQ(gate.updates, 0);
        EXPECT_TRUE(gate.errors.empty());
        w.identity.report(std::nullopt);
        w.scheduler.runPending();
        // Every failure keeps the splash up, whichever signal it raises; the gate opens only on a
        // usable configuration.
        EXPECT_TRUE(gate.state->showStaticSplashValue());
        EXPECT_EQ(gate.updates, c.updates);
        // Stops the test when the count is wrong, since front() on an empty vector below would be
        // undefined behaviour.
        ASSERT_EQ(gate.errors.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(gate.errors.front(), networkError());
        }
    }
}

// Follows the sheet through open, close and open again. Requests go through a channel that belongs
// to the class and not to the world, so the test ends with a request to close.
TEST_F(GateTest, SignInRequestsOpenTheSheetOnceWithAFreshStateEachTime) {
    Gate gate(world);
    // The coordinator passes requests on to the gate's state through the scheduler, which is why
    // each request below is followed by a run before its effect is checked.
    AppContainerCoordinator coordinator(*gate.state, world.scheduler);
    int changes = 0;
    QObject::connect(gate.state.get(), &AppContainerViewState::showSignInChanged, [&] { ++changes; });
    UserStore::requiresSignInPublisher().send(true);
    // A second request before the scheduler has run must not open the sheet twice: the change
    // signal is counted once below.
    UserStore::requiresSignInPublisher().send(true);
    EXPECT_FALSE(gate.state->showSignInValue()) << "the change arrives on a later turn";
    world.scheduler.runPending();
    EXPECT_EQ(changes, 1);
    // A guarded pointer rather than a plain one: if the old state is destroyed it reads as null,
    // so a new state placed at the same address cannot be mistaken for the old one in the last
    // comparison.
    QPointer<SignInViewState> first = gate.state->signInViewStateValue();
    ASSERT_TRUE(first);
    UserStore::requiresSignInPublisher().send(false);
    world.scheduler.runPending();
    EXPECT_FALSE(gate.state->showSignInValue());
    EXPECT_EQ(gate.state->signInViewStateValue(), first.data()) << "closing keeps the last state";
    UserStore::requiresSignInPublisher().send(true);
    world.scheduler.runPending();
    EXPECT_NE(gate.state->signInViewStateValue(), first.data());
    UserStore::requiresSignInPublisher().send(false);
    world.scheduler.runPending();
}

// ---- banner store --------------------------------------------------------------------------

class BannerTest : public GateTest {};

// Walks the banner through offline, a tap and the return of the network. Title, detail and button
// type are checked while it is up; afterwards the title must be empty as well, not just hidden.
TEST_F(BannerTest, NoNetworkBannerStaysWhileOfflineAndGoesWhenTheNetworkReturns) {
    OrvelBannerStore store(world.reachabilityService, world.scheduler);
    world.network(false);
    world.scheduler.runPending();
    ASSERT_TRUE(store.isShowBannerValue());
    EXPECT_EQ(store.bannerTitle(), LocalizedString::Error::no_network_detected_heading());
    EXPECT_EQ(store.bannerDetail(), LocalizedString::Error::no_network_detected_subtittle());
    EXPECT_TRUE(store.bannerIsRetry());
    store.buttonTapped();
    EXPECT_TRUE(store.isShowBannerValue()) << "a tap while offline keeps it";
    world.network(true);
    world.scheduler.runPending();
    EXPECT_FALSE(store.isShowBannerValue());
    EXPECT_FALSE(store.title.get().has_value());
}

// Shows how the button type is settled. An action without a type gives a retry button, no action
// gives a close button, and an explicit Close type wins even when there is an action.
TEST_F(BannerTest, GenericBannerButtonFollowsItsActionAndType) {
    OrvelBannerStore store(world.reachabilityService, world.scheduler);
    world.network(true);
    world.scheduler.runPending();
    int runs = 0;
    // This banner's action is never run: the banners below replace it before the button is tapped,
    // so the count of 1 at the end comes from the last banner alone.
    store.showGenericBanner(
        networkError(), [&] { ++runs; }, std::nullopt);
    EXPECT_TRUE(store.bannerIsRetry());
    EXPECT_EQ(store.bannerTitle(), LocalizedString::Error::alert_generic_title());
    store.showGenericBanner(std::nullopt, {}, std::nullopt);
    EXPECT_FALSE(store.bannerIsRetry());
    store.showGenericBanner(
        std::nullopt, [&] { ++runs; }, kit::BannerType::Type::Close);
    EXPECT_FALSE(store.bannerIsRetry());
    // A close button still runs the action it was given, and then hides the banner because the
    // network is up.
    store.buttonTapped();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(store.isShowBannerValue()) << "online: the button hides it";
    EXPECT_TRUE(store.error.get() == std::nullopt) << "the last banner carried no error";
}

// A returning network takes down every ordinary banner a screen raised, as it does the
// no-network banner; the button hides it while online.
TEST_F(BannerTest, OrdinaryScreenBannerGoesWhenTheNetworkReportsIn) {
    // The reports are sent in order after the banner is shown. The last field tells whether some
    // banner is still up at the end, not necessarily the one the screen raised.
    struct Case {
        const char* name;
        std::vector<bool> reports; // after the banner is up
        bool shown;
    };
    const Case cases[] = {
        {"a repeated online report", {true}, false},
        {"offline, then back", {false, true}, false},
        {"still offline", {false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's world, so each starts by putting the network back online.
        // The store is made after that and begins without a no-network banner.
        world.network(true);
        OrvelBannerStore store(world.reachabilityService, world.scheduler);
        world.scheduler.runPending();
        int retries = 0;
        store.showGenericBanner(
            networkError(), [&] { ++retries; }, std::nullopt);
        // Each report is also delivered here, as network() runs the scheduler. Offline then online
        // is therefore seen as two changes and not merged into one.
        for (const bool report : c.reports)
            world.network(report);
        EXPECT_EQ(store.isShowBannerValue(), c.shown);
        if (!c.shown) {
            EXPECT_FALSE(store.retryAction.get()) << "a hidden banner keeps no action";
        }
        // Tapped in every case, also when no banner is up. A hidden banner must have nothing to
        // run, and in the offline case the button belongs to the no-network banner, so the count
        // stays at 0.
        store.buttonTapped();
        EXPECT_EQ(retries, 0) << "the banner's retry left with it, or the no-network banner covers it";
    }
}

// The configuration's retry must not vanish before a retry succeeded: the no-network banner
// covers it while offline and gives it back afterwards, and its button leaves it up.
TEST_F(BannerTest, BannerThatStaysUntilHiddenSurvivesNetworkChangesAndTaps) {
    // Uses one store for the whole sequence, since the point is that the same banner survives a
    // repeated online report, an outage and a tap.
    OrvelBannerStore store(world.reachabilityService, world.scheduler);
    world.network(true);
    world.scheduler.runPending();
    int retries = 0;
    // The number returned is the handle of this banner. It stays valid while other banners cover
    // it, which the end of the test needs.
    const quint64 number = store.showGenericBanner(
        networkError(), [&] { ++retries; }, std::nullopt, BannerLifetime::untilHidden);
    world.network(true);
    world.scheduler.runPending();
    EXPECT_TRUE(store.isShowBannerValue()) << "a repeated online report leaves it";
    world.network(false);
    world.scheduler.runPending();
    // The title tells which banner is on top. While offline the no-network text covers the generic
    // one; once online the generic title must be back.
    EXPECT_EQ(store.bannerTitle(), LocalizedString::Error::no_network_detected_heading());
    world.network(true);
    world.scheduler.runPending();
    ASSERT_TRUE(store.isShowBannerValue());
    EXPECT_EQ(store.bannerTitle(), LocalizedString::Error::alert_generic_title());
    store.buttonTapped();
    // The action survived being covered: the tap after the outage still runs the retry that was
    // given at the start.
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(store.isShowBannerValue()) << "a tap while online runs the retry and keeps the banner";
    EXPECT_TRUE(store.bannerIsRetry());
    // Taken down by its number while a later banner covers it: the later one stays, and nothing
    // comes back after it.
    const quint64 later = store.showGenericBanner(std::nullopt, {}, std::nullopt); // a close banner
    // Hides the banner underneath. The store must drop it from what it would bring back, and must
    // leave the one on top alone.
    store.hideGenericBanner(number);
    EXPECT_TRUE(store.isShowBannerValue());
    EXPECT_FALSE(store.bannerIsRetry()) << "the later banner is still the one shown";
    // With the lasting banner already gone, taking down the top one leaves nothing to return to,
    // so no banner is shown.
    store.hideGenericBanner(later);
    EXPECT_FALSE(store.isShowBannerValue());
}

// A screen's own banner covers the configuration's retry only for as long as it is up: however it
// goes, the retry comes back, and its button still fetches again.
TEST_F(BannerTest, LastingBannerComesBackWhenAnOrdinaryBannerOverItGoes) {
    // Every case ends with the same checks, because the way in which the covering banner goes must
    // make no difference to what comes back.
    struct Case {
        const char* name;
        // Gets the number of the covering banner. Only the case that hides by number needs it; the
        // others act on the store or on the network.
        std::function<void(OrvelBannerStore&, GateWorld&, quint64 ordinary)> takeDown;
    };
    const Case cases[] = {
        {"its retry tapped while online", [](OrvelBannerStore& s, GateWorld&, quint64) { s.buttonTapped(); }},
        {"the network reports in", [](OrvelBannerStore&, GateWorld& w, quint64) { w.network(true); }},
        {"offline, then back",
         [](OrvelBannerStore&, GateWorld& w, quint64) {
             w.network(false);
             w.network(true);
         }},
        {"hidden by its number", [](OrvelBannerStore& s, GateWorld&, quint64 n) { s.hideGenericBanner(n); }},
        {"hidden by its screen", [](OrvelBannerStore& s, GateWorld&, quint64) { s.isShowBanner = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Online before the store is made, so the plain network report in one of the cases is a
        // repeated online report and not a return from an outage.
        world.network(true);
        OrvelBannerStore store(world.reachabilityService, world.scheduler);
        world.scheduler.runPending();
        int configurationRetries = 0;
        int screenRetries = 0;
        // The order matters: the lasting banner is raised first and the ordinary one over it.
        // Their actions count separately, so a tap shows which of the two it reached.
        const quint64 lasting = store.showGenericBanner(
            networkError(), [&] { ++configurationRetries; }, std::nullopt, BannerLifetime::untilHidden);
        const quint64 ordinary = store.showGenericBanner(
            std::nullopt, [&] { ++screenRetries; }, std::nullopt);
        c.takeDown(store, world, ordinary);
        world.scheduler.runPending();
        ASSERT_TRUE(store.isShowBannerValue());
        EXPECT_TRUE(store.bannerIsRetry());
        EXPECT_EQ(store.bannerTitle(), LocalizedString::Error::alert_generic_title());
        // The covering banner was raised without an error. An error found here can only be the one
        // of the lasting banner, which proves that its whole content came back and not just its
        // title.
        EXPECT_TRUE(store.error.get().has_value()) << "the configuration's error is shown again";
        // This tap must reach the lasting banner. In the case where the button was tapped before,
        // that first tap ran the screen's action, so the count is still 1 afterwards.
        store.buttonTapped();
        EXPECT_EQ(configurationRetries, 1);
        EXPECT_TRUE(store.isShowBannerValue()) << "still up until the fetch succeeds";
        // Only its own number takes the lasting banner down for good.
        store.hideGenericBanner(lasting);
        EXPECT_FALSE(store.isShowBannerValue());
    }
}

// ---- root container --------------------------------------------------------------------------

namespace {

// The root container with its gate on a started world. The gate is declared above the container
// and so destroyed after it, since the container works on the gate's state.
struct Container {
    Container(GateWorld& world, const QString& flavour) {
        gate = std::make_unique<Gate>(world);
        // The flavour orvel starts at the static splash. The others start at the animated one, and
        // it must be set before the container is made so that the first screen is already right.
        if (flavour != QLatin1String("orvel"))
            gate->state->setShowAnimatedSplash(true);
        container = std::make_unique<AppContainer>(
            *gate->state, AppContainer::Dependencies{flavour, world.scheduler, world.defaults, world.identity,
                                                     world.reachabilityService, analytics,
                                                     world.notifications, [this] { ++sharedServicesTaken; }});
        // Stands in for the view, which is not there in these tests. A container is expected to
        // take the shared services on this call or while it is made, which the counter records.
        container->viewAppeared();
    }
    AppContainer::Screen screen() const { return container->currentScreen(); }
    RecordingAnalytics analytics;
    std::unique_ptr<Gate> gate;
    std::unique_ptr<AppContainer> container;
    int sharedServicesTaken = 0;
};

// Brings in all that the gate waits for: the guest choice, a session without a user and a passing
// configuration. A fetch must be open already, because the answer goes to the pending one. The
// scheduler runs once at the end.
void ready(GateWorld& world, bool guest) {
    world.userStore->setIsGuestUser(guest);
    world.identity.report(std::nullopt);
    world.configurationSource.answer(passingConfiguration());
    world.scheduler.runPending();
}

} // namespace

// Follows two observers on the same notifications. The map's takes its frame from the notice that
// the keyboard was shown, the sheet's from the notice that it is about to show.
TEST_F(GateTest, TheMapScreenHearsTheKeyboardOnceShownEachSignInSheetAsItStarts) {
    Container c(world, QStringLiteral("orvel"));
    kit::KeyboardObserver* map = c.container->keyboardObserver();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(c.container->signInKeyboardObserver(), nullptr) << "no sheet, no observer of its own";
    UserStore::requiresSignInPublisher().send(true);
    world.scheduler.runPending();
    // Guarded, so that the test can see later that the observer was destroyed along with its
    // sheet.
    QPointer<kit::KeyboardObserver> sheet = c.container->signInKeyboardObserver();
    ASSERT_TRUE(sheet);

    // One frame serves both notifications. What tells the observers apart is then only the moment
    // at which each takes it.
    const QRectF frame(0, 600, 430, 300);
    world.notifications.post(kit::KeyboardNotification::willShow, {},
                             {{kit::KeyboardNotification::frameEndUserInfoKey, frame}});
    world.scheduler.runPending();
    EXPECT_EQ(sheet->keyboardRect.get(), frame);
    // The notice that the keyboard is about to show has been delivered by now, and the map's
    // observer must have let it pass.
    EXPECT_EQ(map->keyboardRect.get(), kit::UNKNOWN_RECT);
    world.notifications.post(kit::KeyboardNotification::didShow, {},
                             {{kit::KeyboardNotification::frameEndUserInfoKey, frame}});
    world.scheduler.runPending();
    EXPECT_EQ(map->keyboardRect.get(), frame);

    // The next sign-in gets a sheet of its own, and a new observer with it.
    UserStore::requiresSignInPublisher().send(false);
    world.scheduler.runPending();
    UserStore::requiresSignInPublisher().send(true);
    world.scheduler.runPending();
    EXPECT_FALSE(sheet) << "the last sheet's observer is released";
    ASSERT_NE(c.container->signInKeyboardObserver(), nullptr);
    // The new observer starts with no known frame. Taking over the last sheet's frame would leave
    // room for a keyboard that is not there.
    EXPECT_EQ(c.container->signInKeyboardObserver()->keyboardRect.get(), kit::UNKNOWN_RECT);
    UserStore::requiresSignInPublisher().send(false);
    world.scheduler.runPending();
}

// Goes through every screen of a first launch in order. Each step changes one input and then
// checks the screen, so a skipped or swapped screen shows at the step where it happens.
TEST_F(GateTest, OrvelFirstLaunchRunsSplashWalkthroughWelcomeThenMap) {
    Container c(world, QStringLiteral("orvel"));
    EXPECT_EQ(c.sharedServicesTaken, 1);
    EXPECT_EQ(c.screen(), AppContainer::Screen::StaticSplash);
    // Not a guest, so that the welcome screen still comes after the walkthrough. With a guest it
    // would have no reason to show.
    ready(world, false);
    EXPECT_EQ(c.screen(), AppContainer::Screen::Walkthrough);
    c.container->walkthroughFinished();
    world.scheduler.runPending();
    EXPECT_EQ(c.screen(), AppContainer::Screen::UserOnboarding);
    c.container->userOnboarding()->continueAsGuest();
    world.scheduler.runPending();
    EXPECT_EQ(c.screen(), AppContainer::Screen::Map);
    // The choice must be in the defaults and not just in memory, since the next launch reads it
    // there.
    EXPECT_TRUE(world.defaults.boolValue(QLatin1String(UserStore::guestUserKey)));
    // One event in total: the splash and the walkthrough log nothing, and the guest button logs
    // once. The count is asserted first because the event is then read by index.
    ASSERT_EQ(c.analytics.events.size(), 1u);
    EXPECT_EQ(c.analytics.events[0].first, AnalyticsConstants::NamedEvent::cont_as_guest);
    EXPECT_EQ(c.analytics.events[0]
                  .second->value(QLatin1String(AnalyticsConstants::buttonLabelParameter))
                  .toString(),
              LocalizedString::UserOnboarding::guest().toUpper());
}

TEST_F(GateTest, SecondOrvelLaunchGoesFromTheSplashStraightToTheMap) {
    // Must be written before the container is made, because its gate reads the flag when it is
    // built.
    world.defaults.setValue(QLatin1String(AppContainerViewState::hasSeenWalkthroughKey), true);
    Container c(world, QStringLiteral("orvel"));
    // Starts with the current screen and adds one entry per change signal. Comparing the whole
    // list at the end catches a walkthrough or welcome screen that flashes by, which a check of
    // the final screen would miss.
    std::vector<AppContainer::Screen> shown{c.screen()};
    QObject::connect(c.container.get(), &AppContainer::currentScreenChanged,
                     [&] { shown.push_back(c.screen()); });
    ready(world, true);
    EXPECT_EQ(shown, (std::vector{AppContainer::Screen::StaticSplash, AppContainer::Screen::Map}));
}

// No configuration and no session are reported in this test, so the way to the map is driven by
// virtual time alone.
TEST_F(GateTest, PellFirstLaunchHoldsThePlaceholderUntilTheChatTimeOut) {
    Container c(world, QStringLiteral("pell"));
    // The chat service is one object for the whole process. Clearing it here makes the list of
    // calls checked below start empty, whatever ran before.
    ChatService::sharedInstance().resetForTesting();
    EXPECT_EQ(c.screen(), AppContainer::Screen::AnimatedSplash);
    c.container->animatedSplashAppeared();
    // Long enough for the animated splash to end: after 1100 ms the placeholder must already be
    // up.
    world.scheduler.advanceBy(1100ms);
    world.scheduler.runPending();
    EXPECT_EQ(c.screen(), AppContainer::Screen::Placeholder) << "pell has no welcome screen";
    // Brings the total to 4900 ms, still before the time-out. The next 200 ms carry it to 5100 ms,
    // so the change to the map must fall between these two points.
    world.scheduler.advanceBy(3800ms);
    EXPECT_EQ(c.screen(), AppContainer::Screen::Placeholder);
    world.scheduler.advanceBy(200ms);
    world.scheduler.runPending();
    EXPECT_EQ(c.screen(), AppContainer::Screen::Map);
    EXPECT_EQ(ChatService::sharedInstance().calls(), QStringList{QStringLiteral("hideWindow")});
    // A minute more of virtual time would bring out a timer that repeats or was set twice, as a
    // second call to hide the window.
    world.scheduler.advanceBy(60s);
    EXPECT_EQ(ChatService::sharedInstance().calls().size(), 1) << "the time-out runs once";
}

// Every appearance of the animated splash schedules its own end, which says so in the log.
TEST_F(GateTest, EachAppearanceOfTheAnimatedSplashEndsItAndLogsIt) {
    // The second appearance comes half a second after the first and must neither cancel nor
    // replace the end that the first one scheduled.
    Container c(world, QStringLiteral("zelvi"));
    ScopedPrintCapture log;
    c.container->animatedSplashAppeared();
    world.scheduler.advanceBy(500ms);
    c.container->animatedSplashAppeared();
    // Far past both ends. The splash must stay hidden, and the log must hold one line for each
    // appearance.
    world.scheduler.advanceBy(60s);
    world.scheduler.runPending();
    EXPECT_FALSE(c.gate->state->showAnimatedSplashValue());
    EXPECT_EQ(log.lines().count(QStringLiteral("Splash Screen Complete")), 2);
}

TEST_F(GateTest, ZelviShowsTheWelcomeScreenAfterItsSplashAndSecondLaunchesGoStraightToTheMap) {
    {
        // The first launch lives in its own block, so that it is destroyed before the second one
        // starts on the same defaults and stores.
        Container c(world, QStringLiteral("zelvi"));
        c.container->animatedSplashAppeared();
        world.scheduler.advanceBy(1500ms);
        world.scheduler.runPending();
        EXPECT_EQ(c.screen(), AppContainer::Screen::UserOnboarding)
            << "the welcome screen does not wait for the gate";
        // The traveller becomes a guest and the gate opens, yet the first launch stops at the
        // placeholder. Only a later launch goes on to the map by itself.
        ready(world, true);
        EXPECT_EQ(c.screen(), AppContainer::Screen::Placeholder);
    }
    Container second(world, QStringLiteral("zelvi"));
    // Ends the splash directly, without the appearance and its delay, as this part is only about
    // the screen that follows.
    second.gate->state->setShowAnimatedSplash(false);
    world.scheduler.runPending();
    EXPECT_EQ(second.screen(), AppContainer::Screen::Map)
        << "opened before: the card store lets the map show";
}

// Follows one lasting banner through an outage, a failed retry and a retry that works. The fetch
// counter shows which step asked for a configuration, and the banner may go only after a success.
TEST_F(GateTest, ConfigurationErrorRaisesARetryBannerThatRefetchesAndGoesOnSuccess) {
    // Starts online, so the failure below raises the configuration's own banner without a
    // no-network banner over it.
    world.network(true);
    Container c(world, QStringLiteral("orvel"));
    world.identity.report(std::nullopt);
    world.configurationSource.fail(networkError());
    world.scheduler.runPending();
    OrvelBannerStore& banner = *c.container->alertStore();
    ASSERT_TRUE(banner.isShowBannerValue());
    EXPECT_TRUE(banner.bannerIsRetry());
    EXPECT_EQ(c.screen(), AppContainer::Screen::StaticSplash);

    // Offline and back: the store fetches again by itself and the banner waits for its outcome.
    world.network(false);
    // Both reports are delivered at once by network(). The outage covers the retry banner for a
    // moment and the return uncovers it.
    world.network(true);
    world.scheduler.runPending();
    // One fetch from the start and one that the store made when the network came back. The banner
    // was not tapped yet, so neither comes from it.
    EXPECT_EQ(world.configurationSource.fetches, 2);
    EXPECT_TRUE(banner.isShowBannerValue());
    EXPECT_EQ(banner.bannerTitle(), LocalizedString::Error::alert_generic_title());
    // Settles the second fetch as a failure too, so that no fetch is open when the button is
    // tapped.
    world.configurationSource.fail(networkError());
    world.scheduler.runPending();

    // The banner's retry: the gate waits again, then opens on success and the banner goes.
    world.configurationSource.fetches = 0;
    banner.buttonTapped();
    // Checked before the scheduler runs: the tap itself starts the fetch. The completion flag is
    // also cleared at once, so the gate does not act on the old outcome.
    EXPECT_EQ(world.configurationSource.fetches, 1);
    EXPECT_FALSE(world.configurationStore->hasCompleted.get());
    world.scheduler.runPending();
    EXPECT_TRUE(banner.isShowBannerValue()) << "the banner waits for the fetch's answer";
    EXPECT_EQ(c.screen(), AppContainer::Screen::StaticSplash);
    // A failed retry keeps it up; the next retry that succeeds takes it down.
    world.configurationSource.fail(networkError());
    // The failure belongs to the fetch made by the tap. The banner must survive it and its button
    // must work again, which the next tap relies on.
    world.scheduler.runPending();
    EXPECT_TRUE(banner.isShowBannerValue());
    banner.buttonTapped();
    world.scheduler.runPending();
    world.configurationSource.answer(passingConfiguration());
    world.scheduler.runPending();
    EXPECT_FALSE(banner.isShowBannerValue());
    // The gate is open now. As neither the saved flag nor an override says otherwise, the first
    // screen after the splash is the walkthrough.
    EXPECT_EQ(c.screen(), AppContainer::Screen::Walkthrough);
}

// In zelvi the map shows while the configuration is missing, and its screens raise banners of
// their own; after such a banner's retry the configuration's retry is back and still fetches.
TEST_F(GateTest, ConfigurationRetryComesBackAfterAScreenBannerInZelvi) {
    // Online throughout, so the banners in this test are covered and uncovered by the screen and
    // its button, never by the network.
    world.network(true);
    Container c(world, QStringLiteral("zelvi"));
    world.identity.report(std::nullopt);
    world.configurationSource.fail(networkError());
    world.scheduler.runPending();
    OrvelBannerStore& banner = *c.container->alertStore();
    ASSERT_TRUE(banner.isShowBannerValue());
    int screenRetries = 0;
    // Raised without a lifetime, which makes it an ordinary banner that goes when its button is
    // tapped.
    banner.showGenericBanner(
        networkError(), [&] { ++screenRetries; }, std::nullopt);
    banner.buttonTapped();
    world.scheduler.runPending();
    EXPECT_EQ(screenRetries, 1);
    ASSERT_TRUE(banner.isShowBannerValue()) << "the configuration's retry is back";
    // Set back to 0 so that the next check counts only the fetch caused by the tap that follows.
    world.configurationSource.fetches = 0;
    banner.buttonTapped();
    // Proves that the returned banner carries the real retry. A banner with the right look but a
    // lost action would leave this at 0.
    EXPECT_EQ(world.configurationSource.fetches, 1);
    world.configurationSource.answer(passingConfiguration());
    world.scheduler.runPending();
    EXPECT_FALSE(banner.isShowBannerValue());
    // The flag is set by the answered retry, so the store and the banner agree that the
    // configuration has arrived.
    EXPECT_TRUE(world.configurationStore->hasCompleted.get());
}

// ---- alert queue -----------------------------------------------------------------------------

namespace {
// Without a tap action the alert gets no primary button, and the controller then shows its own
// cancel button. With one, the button is styled as cancel on purpose, so that a test can see the
// controller change the style.
OrvelAlert::Alert alert(OrvelAlert::OrvelAlertId id, const QString& title, std::function<void()> onTap = {}) {
    OrvelAlert::Alert a;
    a.id = id;
    a.title = title;
    if (onTap)
        a.primaryAction =
            OrvelAlert::Alert::AlertAction{QStringLiteral("OK"), AlertActionStyle::Cancel, onTap};
    return a;
}
} // namespace

// Duplicates are told by id and never by title, so each alert here has a title of its own to show
// which one came through. The first goes on screen at once, the second waits, and the two repeats
// are dropped.
TEST(AlertQueue, DropsDuplicatesOfTheQueueAndOfTheAlertOnScreenAndHandsOverAfterATenthOfASecond) {
    rx::VirtualScheduler scheduler;
    AppHostingStore store(scheduler);
    std::vector<QString> presented;
    // The token must be kept: the subscription lasts only as long as it does, and without it no
    // title would be recorded.
    auto token = store.alertPresentationPublisher().sink(
        [&](const OrvelAlert::Alert& a) { presented.push_back(a.title); });
    using Id = OrvelAlert::OrvelAlertId;
    store.alertReceived(alert(Id::signIn, QStringLiteral("first")));
    store.alertReceived(alert(Id::mapView, QStringLiteral("map")));
    store.alertReceived(alert(Id::signIn, QStringLiteral("again")));
    store.alertReceived(alert(Id::mapView, QStringLiteral("map again")));
    EXPECT_EQ(presented, std::vector<QString>{QStringLiteral("first")});
    // Just the map alert waits. One repeat matched the alert on screen and the other matched the
    // one already in the queue.
    EXPECT_EQ(store.alertQueue().size(), 1u);
    store.alertWillDismiss();
    // Arrives after the dismissal but before the next alert is shown. The map alert still counts
    // as waiting during this gap, so a second one with its id is dropped.
    store.alertReceived(alert(Id::mapView, QStringLiteral("during hand-over")));
    // The hand-over takes 100 ms: nothing may be presented after 99 ms, and the next alert must be
    // there one millisecond later.
    scheduler.advanceBy(99ms);
    EXPECT_EQ(presented.size(), 1u);
    scheduler.advanceBy(1ms);
    EXPECT_EQ(presented, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("map")}));
    store.alertWillDismiss();
    scheduler.advanceBy(1s);
    // After the second dismissal nothing is left, which also shows that the alert sent during the
    // hand-over was not kept for later.
    EXPECT_FALSE(store.presentedAlert().has_value());
}

// However an alert leaves the screen, the next one follows; a button counts once.
TEST(AlertQueue, ControllerReleasesTheQueueOnAnyCloseAndOnlyOnce) {
    // Sends its alerts on the app-wide channel, as the app does, and reads the result from the
    // controller instead of the store.
    rx::VirtualScheduler scheduler;
    AppHostingController controller(scheduler);
    using Id = OrvelAlert::OrvelAlertId;
    int taps = 0;
    OrvelAlert::presentAlertPublisher().send(alert(Id::signIn, QStringLiteral("one"), [&] { ++taps; }));
    OrvelAlert::presentAlertPublisher().send(alert(Id::mapView, QStringLiteral("two")));
    OrvelAlert::presentAlertPublisher().send(alert(Id::dashboard, QStringLiteral("three")));
    // The alerts reach the queue on a later turn, so none is visible before this run.
    scheduler.runPending();
    ASSERT_TRUE(controller.alertVisible());
    EXPECT_EQ(controller.alertTitle(), QStringLiteral("one"));
    EXPECT_EQ(controller.alertButtonRoles(), QList<int>{AppHostingController::DefaultRole})
        << "a cancel-styled primary button is shown in the default style";
    // The serial names one showing of an alert. It is kept so that late calls for the first alert
    // can be made once another is on screen.
    const int first = controller.alertSerial();
    controller.buttonTapped(first, 0);
    // A tap is followed by the dialog's own close with the same serial. Releasing the queue twice
    // for one alert would skip the second alert and go to the third.
    controller.alertClosed(first); // the dialog then closes: no second release
    EXPECT_EQ(taps, 1);
    // Passes the 100 ms of the hand-over, after which the second alert takes its place.
    scheduler.advanceBy(100ms);
    scheduler.runPending();
    ASSERT_EQ(controller.alertTitle(), QStringLiteral("two"));
    // This alert was sent without an action, so the cancel button comes from the controller.
    // Without it the traveller would have no button to close it.
    EXPECT_EQ(controller.alertButtonTitles(), QStringList(capitalized(LocalizedString::Shared::cancel())));
    controller.alertClosed(controller.alertSerial()); // closed without a button
    scheduler.advanceBy(100ms);
    scheduler.runPending();
    EXPECT_EQ(controller.alertTitle(), QStringLiteral("three"));
    // The serial belongs to the first alert while the third is on screen. The controller compares
    // serials, so the visible alert stays.
    controller.alertClosed(first); // a stale close changes nothing
    EXPECT_TRUE(controller.alertVisible());
    controller.alertClosed(controller.alertSerial());
    EXPECT_FALSE(controller.store().presentedAlert().has_value());
}

// Settings found corrupt at launch, or a save that failed (before or after the notice was made),
// reach the screen as one alert each per run, on a later turn; healthy settings raise nothing.
TEST(SettingsStorageNoticeTest, CorruptOrUnsavedSettingsAreToldOnScreenOncePerRun) {
    using Id = OrvelAlert::OrvelAlertId;
    // The file content and the state of the disk are set independently, so that the two faults can
    // be seen alone and together. The last field lists the expected alerts in the order in which
    // they are told.
    struct Case {
        const char* name;
        QByteArray fileAtLaunch; // empty: no file
        bool writable;
        std::vector<Id> told;
    };
    const std::vector<Case> cases = {
        {"healthy", "{\"k\": 1}", true, {}},
        {"corrupt at launch", "{\"k\": ", true, {Id::settingsUnreadable}},
        {"unwritable", {}, false, {Id::settingsUnsaved}},
        {"corrupt on a full disk", "\x01", false, {Id::settingsUnreadable, Id::settingsUnsaved}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvel::testing::FullDisk disk(orvel::testing::FullDiskKind::fileSizeLimit);
        const QString path = disk.path(QStringLiteral("orvel.defaults.json"));
        // An empty content means that no file is written at all. A missing file is the normal
        // state of a first launch and must not count as corrupt.
        if (!c.fileAtLaunch.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.fileAtLaunch);
        }
        if (!c.writable)
            disk.fill();
        // The file is read while the disk is already in the state of the case, so the content must
        // be written before the disk is filled.
        UserDefaults defaults(path);
        // On a full disk this save fails before anyone watches. The notice must still learn of it
        // when it is made.
        defaults.setValue(QStringLiteral("launches"), 1); // the save at launch, before the notice

        rx::VirtualScheduler scheduler;
        std::vector<Id> told;
        // Besides recording the id, checks what the traveller gets to see: a title, a message and
        // a way to close the alert.
        auto token = OrvelAlert::presentAlertPublisher().sink([&](const OrvelAlert::Alert& a) {
            told.push_back(a.id);
            EXPECT_FALSE(a.title.isEmpty());
            EXPECT_TRUE(a.message && !a.message->isEmpty());
            EXPECT_TRUE(a.cancelAction) << "the traveller can close it";
        });
        SettingsStorageNotice notice(defaults, scheduler);
        EXPECT_TRUE(told.empty()) << "never inline: the alert queue may be made after the notice";
        scheduler.runPending();
        // Two more saves, which fail as well on a full disk. They must add no alert, because the
        // notice tells each kind of fault once.
        defaults.setValue(QStringLiteral("launches"), 2);
        defaults.setValue(QStringLiteral("launches"), 3);
        scheduler.runPending();
        disk.release();
        // The order counts too. With a corrupt file on a full disk, the unreadable settings are
        // told first and the failed save second.
        EXPECT_EQ(told, c.told);
    }
}

// Session tokens the secret store would not keep are told like unsaved settings: one alert per
// run, on a later turn, whether they failed before the notice watched or after.
TEST(SettingsStorageNoticeTest, UnsavedSessionTokensAreToldOnScreenLikeUnsavedSettings) {
    using Id = OrvelAlert::OrvelAlertId;
    // The settings file is healthy and can be written here, so every alert in this test comes from
    // the session tokens.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("orvel.defaults.json")));
    rx::VirtualScheduler scheduler;
    std::vector<Id> told;
    auto token =
        OrvelAlert::presentAlertPublisher().sink([&](const OrvelAlert::Alert& a) { told.push_back(a.id); });
    SettingsStorageNotice notice(defaults, scheduler);
    rx::CurrentValueSubject<bool> tokensUnsaved(false);
    // The watched value starts as false, meaning that the tokens were kept, so watching alone
    // raises nothing.
    notice.watchSession(tokensUnsaved);
    scheduler.runPending();
    EXPECT_TRUE(told.empty()) << "kept tokens raise nothing";
    tokensUnsaved.send(true);
    EXPECT_TRUE(told.empty()) << "never inline";
    scheduler.runPending();
    // The fault clears and comes back. The notice has told it once already, so the second time
    // stays silent.
    tokensUnsaved.send(false);
    tokensUnsaved.send(true);
    scheduler.runPending();
    EXPECT_EQ(told, std::vector<Id>{Id::settingsUnsaved});

    // A second notice stands for another run of the app and may tell the fault once more.
    SettingsStorageNotice later(defaults, scheduler);
    // The subject is a temporary that ends with this statement, before the scheduler runs. The
    // notice must therefore deliver the alert without needing the caller's object any longer.
    later.watchSession(rx::CurrentValueSubject<bool>(true));
    scheduler.runPending();
    // The list holds one entry per notice. The first notice is still alive but has nothing new to
    // add.
    EXPECT_EQ(told, (std::vector<Id>{Id::settingsUnsaved, Id::settingsUnsaved}))
        << "a failure before watching";
}

// ---- scene: forced update, chat, the screen kept on --------------------------------------------

namespace {

// Wires a scene to the world, which must outlive it because the dependencies refer to the world's
// members. The idle timer is also passed by reference. When a list is given, exit statuses are
// recorded there instead of ending the process.
SceneDelegate::Dependencies sceneDependencies(GateWorld& world, const QString& flavour, IdleTimer& idleTimer,
                                              std::vector<int>* exits = nullptr) {
    return {flavour,
            world.scheduler,
            world.defaults,
            *world.configurationStore,
            *world.userStore,
            world.identity,
            world.notifications,
            idleTimer,
            [exits](int status) {
                // Tests that do not care about exits pass no list, and the status is then dropped.
                if (exits)
                    exits->push_back(status);
            },
            [&world, flavour](AppContainerViewState& state, QObject* parent) {
                // Static because the container is given a reference and outlives this call. It is
                // shared by every scene made through this function, so its events are no measure
                // for a single test.
                static RecordingAnalytics analytics;
                // Created with a parent, so Qt's ownership rules delete it. The last dependency
                // stays empty, as these scenes do not track when the shared services are taken.
                return new AppContainer(state,
                                        {flavour,
                                         world.scheduler,
                                         world.defaults,
                                         world.identity,
                                         world.reachabilityService,
                                         analytics,
                                         world.notifications,
                                         {}},
                                        parent);
            }};
}

} // namespace

// The screen is kept on with one inhibition of the desktop's screen saver while the app's window
// has the focus: another window taking the focus gives it back although the window stays shown,
// and each return of the focus asks once. The app stays active meanwhile, as its window is shown.
// Without the service the window's activation is still announced.
TEST_F(GateTest, TheScreenIsKeptOnWhileTheWindowHasTheFocus) {
    // A bus of the test's own, so neither the desktop's real screen saver nor its settings take
    // part. Without a daemon to run it the test is skipped, not failed.
    PrivateSessionBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    // Declared after the bus and therefore run before it is destroyed. The named connections are
    // kept by Qt for the whole process and must be closed by name.
    const auto disconnect = qScopeGuard([] {
        for (const char* name : {"scene-client", "scene-server", "scene-bare"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    });
    int activations = 0;
    rx::AnyCancellable announced =
        world.notifications.publisher(QString(NotificationName::didBecomeActiveNotification))
            .sink([&](const Notification&) { ++activations; });
    // Asking for the focus only sends a request. The event loop has to run until the window
    // reports itself active, and the result tells whether that happened in time.
    const auto focused = [](QWindow& window) {
        window.requestActivate();
        return runEventsUntil([&] { return window.isActive(); });
    };
    QWindow other; // another application's window, say a browser over ours
    other.resize(200, 200);
    {
        FakeIdleService screenSaver(bus.connect(QStringLiteral("scene-server")),
                                    FakeIdleService::Kind::screenSaver);
        IdleTimer idleTimer = SceneDelegate::makeIdleTimer(bus.connect(QStringLiteral("scene-client")));
        SceneDelegate scene(sceneDependencies(world, QStringLiteral("orvel"), idleTimer));
        scene.connectScene();
        QWindow window;
        window.resize(400, 300);
        // The scene follows the window before it is shown, so that the first activation is not
        // missed.
        scene.followWindow(window);
        window.show();
        ASSERT_TRUE(focused(window));
        // The request travels over the bus and back, so the held count is waited for instead of
        // being checked at once.
        ASSERT_TRUE(runEventsUntil([&] { return screenSaver.held().size() == 1; }));
        other.show();
        // Two rounds, because a single one would not show whether a return of the focus asks again
        // and whether inhibitions pile up.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(focused(other));
            ASSERT_TRUE(runEventsUntil([&] { return screenSaver.givenBack() == round; }));
            EXPECT_TRUE(screenSaver.held().isEmpty());
            EXPECT_TRUE(window.isVisible());
            // The window has lost the focus but is still shown, so the app must not count as being
            // in the background.
            EXPECT_EQ(ApplicationStateMonitor::shared().state(), ApplicationState::active);
            ASSERT_TRUE(focused(window));
            ASSERT_TRUE(runEventsUntil([&] { return screenSaver.held().size() == 1; }));
        }
        // This give-back follows on the bus every Inhibit that the focus sent: one for the first
        // focus and one per return of it, never two.
        ASSERT_TRUE(focused(other));
        // Messages of one connection arrive in the order in which they were sent. Once the third
        // give-back is here, each earlier request has arrived too, and the count of 3 below is
        // final.
        ASSERT_TRUE(runEventsUntil([&] { return screenSaver.givenBack() == 3; }));
        EXPECT_EQ(screenSaver.asked().size(), 3);
        EXPECT_EQ(activations, 1) << "the focus moving within the shown windows announces nothing";
    }

    // A bus without the service (nor the portal): the activation is announced all the same.
    other.hide();
    // The first window ended with its block and the other one is hidden now, so no window is
    // shown. The app must reach the background first, or the next activation would be no change
    // and announce nothing.
    ASSERT_TRUE(runEventsUntil(
        [] { return ApplicationStateMonitor::shared().state() == ApplicationState::background; }));
    // Built directly on a connection where no screen saver is registered any more. Its requests go
    // unanswered, which must not hold up the announcement.
    IdleTimer bare(bus.connect(QStringLiteral("scene-bare")), QStringLiteral("Orvel"),
                   QStringLiteral("In front"));
    SceneDelegate scene(sceneDependencies(world, QStringLiteral("orvel"), bare));
    scene.connectScene();
    QWindow window;
    scene.followWindow(window);
    window.show();
    ASSERT_TRUE(focused(window));
    // One announcement from the first part and one from this window.
    EXPECT_TRUE(runEventsUntil([&] { return activations == 2; }));
}

namespace {

// Puts the flavour back, and closes the bus connections named PREFIX-server and PREFIX-FLAVOUR,
// when the test ends.
auto flavourAndBusesRestored(const QString& prefix) {
    // The current flavour is read when the guard is made, so it must be made before the test
    // changes the flavour. The caller has to keep the returned object: it restores on destruction,
    // and a dropped result would do so at once.
    return qScopeGuard([prefix, previous = kit::Theme::shared()->flavour()] {
        kit::Theme::shared()->setFlavour(previous);
        for (const char* name : {"server", "orvel", "zelvi", "pell"})
            QDBusConnection::disconnectFromBus(prefix + QLatin1Char('-') + QLatin1String(name));
    });
}

} // namespace

// The desktop names the inhibition after the flavour.
TEST(SceneIdleTimer, TheInhibitionIsNamedAfterTheFlavour) {
    PrivateSessionBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    const auto restore = flavourAndBusesRestored(QStringLiteral("flavour"));
    // One server takes the requests of all flavours, which is why the loop compares against the
    // count before each request and reads the last entry.
    FakeIdleService screenSaver(bus.connect(QStringLiteral("flavour-server")),
                                FakeIdleService::Kind::screenSaver);
    const std::pair<const char*, const char*> flavours[] = {
        {"zelvi", "Zelvi"}, {"pell", "Pell"}, {"orvel", "Orvel"}};
    for (const auto& [flavour, name] : flavours) {
        SCOPED_TRACE(flavour);
        // Set before the timer is made, as the name is taken from the flavour at that point.
        kit::Theme::shared()->setFlavour(QString::fromLatin1(flavour));
        IdleTimer idleTimer =
            SceneDelegate::makeIdleTimer(bus.connect(QStringLiteral("flavour-") + QLatin1String(flavour)));
        // The list keeps growing from one flavour to the next. Waiting for one entry more than
        // before makes sure that the last entry belongs to this flavour.
        const qsizetype before = screenSaver.asked().size();
        idleTimer.setDisabled(true);
        ASSERT_TRUE(runEventsUntil([&] { return screenSaver.asked().size() == before + 1; }));
        EXPECT_EQ(screenSaver.asked().last().application, QString::fromLatin1(name));
    }
}

// The desktop shows each notification beside the flavour's name.
TEST(AppNotifications, TheNotificationsAreNamedAfterTheFlavour) {
    PrivateSessionBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    const auto restore = flavourAndBusesRestored(QStringLiteral("notify"));
    QDBusConnection serverBus = bus.connect(QStringLiteral("notify-server"));
    FakeNotificationServer server;
    // The object is registered before the service name is claimed. A client that finds the name on
    // the bus can then always reach the object behind it.
    ASSERT_TRUE(
        serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    rx::VirtualScheduler scheduler;
    const std::pair<const char*, const char*> flavours[] = {
        {"zelvi", "Zelvi"}, {"pell", "Pell"}, {"orvel", "Orvel"}};
    for (const auto& [flavour, name] : flavours) {
        SCOPED_TRACE(flavour);
        kit::Theme::shared()->setFlavour(QString::fromLatin1(flavour));
        NotificationService notifications = AppDelegate::makeNotificationService(
            bus.connect(QStringLiteral("notify-") + QLatin1String(flavour)), scheduler);
        // Two layers: the outer optional tells whether the callback has run, the inner one holds
        // the error, if there is any. Empty inside a filled one means success.
        std::optional<std::optional<QString>> added;
        notifications.add({QStringLiteral("trip"), QStringLiteral("Your tram"), QStringLiteral("Soon"), {}},
                          [&](std::optional<QString> error) { added = error; });
        // The answer comes over the real bus while the service works on the virtual scheduler.
        // Both have to move, so each check also runs the scheduler.
        ASSERT_TRUE(runEventsUntil([&] {
            scheduler.runPending();
            return added.has_value();
        }));
        EXPECT_EQ(*added, std::nullopt);
        ASSERT_FALSE(server.shown.isEmpty());
        EXPECT_EQ(server.shown.last().application, QString::fromLatin1(name));
    }
}

// Leads from a configuration that refuses the build to the store page and the exit. The links and
// the exit are recorded, so no browser opens and the process goes on.
TEST_F(GateTest, ForcedUpdateOpensTheStorePageAndExitsWithStatusOneHalfASecondLater) {
    QJsonObject info{{QStringLiteral("APP_STORE_URL"), QStringLiteral("https://store.example/orvel")},
                     {QStringLiteral("APP_FLAVOUR"), QStringLiteral("zelvi")}};
    // The bundle and the link opener below belong to the whole process. Both are put back at the
    // end of the test, or later tests would see this store page.
    Bundle::setMainForTesting(std::make_shared<Bundle>(info));
    QList<QUrl> opened;
    // Returns true, which tells the app that the link was taken. The opener that was set before is
    // kept so that it can be restored.
    const auto previousOpener = UrlOpener::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    std::vector<int> exits;
    ChatService::sharedInstance().resetForTesting();
    // Made on a connection that was never opened, so it reaches no bus and the test needs no
    // daemon.
    IdleTimer idleTimer(QDBusConnection(QString()), QStringLiteral("Orvel"), QStringLiteral("In front"));
    SceneDelegate scene(sceneDependencies(world, QStringLiteral("zelvi"), idleTimer, &exits));
    scene.connectScene();
    EXPECT_TRUE(scene.viewState()->showAnimatedSplashValue());

    // The chat is configured on the first activation only, and follows the user.
    scene.sceneDidBecomeActive();
    // A second activation must not configure the chat again. The list below holds a single
    // configure call, followed by the registration that the session report without a user brings.
    scene.sceneDidBecomeActive();
    world.identity.report(std::nullopt);
    world.scheduler.runPending();
    EXPECT_EQ(ChatService::sharedInstance().calls(),
              (QStringList{QStringLiteral("configure"), QStringLiteral("registerUnidentifiedUser")}));

    auto configuration = passingConfiguration();
    // The world runs version 1.0, so a minimum of 9.0 refuses it. The session is already known at
    // this point, so the update alert comes as soon as the answer is delivered.
    configuration.ios.minVersion = QStringLiteral("9.0");
    world.configurationSource.answer(configuration);
    world.scheduler.runPending();
    AppHostingController& hosting = *scene.hostingController();
    ASSERT_TRUE(hosting.alertVisible());
    EXPECT_EQ(hosting.alertTitle(), LocalizedString::UpdateAlert::title());
    EXPECT_EQ(hosting.alertButtonTitles(), QStringList{LocalizedString::UpdateAlert::action()})
        << "no way to close it";
    // Button 0 is the only one. Its tap opens the store page at once and starts the wait before
    // the exit.
    hosting.buttonTapped(hosting.alertSerial(), 0);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://store.example/orvel"))});
    // The exit is due after 500 ms: none may be recorded after 499 ms, and one more millisecond
    // brings status 1.
    world.scheduler.advanceBy(499ms);
    EXPECT_TRUE(exits.empty());
    world.scheduler.advanceBy(1ms);
    EXPECT_EQ(exits, std::vector<int>{1});
    UrlOpener::setOpenerForTesting(previousOpener);
    Bundle::setMainForTesting(nullptr);
}

// ---- start-up sequence -----------------------------------------------------------------------

TEST(AppDelegateTest, StartUpRunsItsStepsInOrderAndWritesTheVersionRow) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
    QJsonObject info{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.1")},
                     {QStringLiteral("CFBundleVersion"), QStringLiteral("87")}};
    Bundle::setMainForTesting(std::make_shared<Bundle>(info));
    // Each replaced step adds its name, so the finished list shows the order and also that no step
    // ran twice.
    QStringList order;
    RecordingAnalytics analytics;
    AppDelegate::Steps steps;
    // The families are returned out of alphabetical order on purpose. The first printed line below
    // is about Inter, not Zeta, which shows that they are sorted before printing.
    steps.fontFamilies = [&] {
        order << QStringLiteral("fonts");
        return QStringList{QStringLiteral("Zeta"), QStringLiteral("Inter")};
    };
    steps.fontNames = [](const QString& family) { return QStringList{family + QStringLiteral(" Regular")}; };
    steps.initialiseCrashReporting = [&] { order << QStringLiteral("crash"); };
    steps.initialiseMapSdk = [&] { order << QStringLiteral("map"); };
    steps.initialiseIdentity = [&] {
        order << QStringLiteral("identity");
        // Checked from inside the last recorded step: the version row must still be missing here
        // and is written only afterwards.
        EXPECT_FALSE(defaults.contains(QLatin1String(AppDelegate::versionBuildKey)));
    };
    // Lets the test choose what the handler of remote notifications answers. The delegate keeps a
    // function that refers to this variable, so changing it later has an effect.
    bool claimed = false;
    AppDelegate delegate(
        defaults, nullptr, analytics, [&](const QVariantMap&) { return claimed; }, steps);
    ScopedPrintCapture printed;
    EXPECT_TRUE(delegate.didFinishLaunching());
    EXPECT_EQ(order, (QStringList{QStringLiteral("fonts"), QStringLiteral("crash"), QStringLiteral("map"),
                                  QStringLiteral("identity")}));
    EXPECT_EQ(printed.lines().value(0), QStringLiteral("Family: Inter Font names: [\"Inter Regular\"]"));
    // The row joins the bundle's two values as version, space and build in brackets: 4.1 and 87
    // give 4.1 (87).
    EXPECT_EQ(defaults.string(QLatin1String(AppDelegate::versionBuildKey)), QStringLiteral("4.1 (87)"));

    delegate.didReceiveRemoteNotification({});
    claimed = true;
    delegate.didReceiveRemoteNotification({});
    // The same notification is delivered once unclaimed and once claimed, and just one of the two
    // deliveries may log an event.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].first, AnalyticsConstants::NamedEvent::notifications_opened);
    EXPECT_FALSE(analytics.events[0].second.has_value());

    // The notification category is kept for the class, not for one delegate, so it is cleared
    // before the responses below set it.
    AppDelegate::resetForTesting();
    EXPECT_EQ(delegate.willPresent({QStringLiteral("n1"), QStringLiteral("Hi"), {}, {}}),
              unsigned(PresentAlert));
    delegate.didReceive({{QStringLiteral("n1"), {}, {}, QStringLiteral("demo")}, QStringLiteral("default")});
    // This category is not one that the delegate knows. It must leave the demo category from the
    // response before it in place.
    delegate.didReceive({{QStringLiteral("n2"), {}, {}, QStringLiteral("other")}, QStringLiteral("default")});
    EXPECT_EQ(AppDelegate::remoteNotificationCategory(), AppDelegate::RemoteNotificationCategory::demo);
    Bundle::setMainForTesting(nullptr);
}

// Notifications are not essential: a failed authorisation request is logged and start-up goes on
// (the fatal hook would throw here).
TEST(AppDelegateTest, AFailedNotificationAuthorisationIsLoggedNotFatal) {
    // A refusal and a failed request both come with false. Only the error text tells them apart,
    // and only the failure may be logged.
    struct Case {
        const char* name;
        bool granted;
        std::optional<QString> error;
        bool logged;
    };
    const Case cases[] = {
        {"the request failed", false, QStringLiteral("bus gone"), true},
        {"refused", false, std::nullopt, false},
        {"granted", true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
        RecordingAnalytics analytics;
        AppDelegate::Steps steps;
        // The steps that touch fonts, crash reporting, the map and identity are emptied, so what
        // is printed comes from the notification part.
        steps.fontFamilies = [] { return QStringList(); };
        steps.initialiseCrashReporting = [] {};
        steps.initialiseMapSdk = [] {};
        steps.initialiseIdentity = [] {};
        int requests = 0;
        steps.requestNotificationAuthorization = [&](auto completion) {
            ++requests;
            // Answers at once, within the request. The delegate must cope with a completion that
            // runs before the call that asked for it returns.
            completion(c.granted, c.error);
        };
        AppDelegate delegate(defaults, nullptr, analytics, {}, steps);
        // Turns a fatal error into an exception, so that a start-up which treats the failure as
        // fatal is caught by the check below instead of ending the test program.
        ScopedThrowingFatalErrorHandler fatal;
        ScopedPrintCapture printed;
        EXPECT_NO_THROW(EXPECT_TRUE(delegate.didFinishLaunching()));
        EXPECT_EQ(requests, 1);
        // Compared with the expected value in both directions: the line must be there for the
        // failed request and must be missing for the other two cases.
        EXPECT_EQ(printed.lines().contains(
                      QStringLiteral("failed to get authorization for notifications with bus gone")),
                  c.logged);
        // Remote registration is asked for whatever the answer, and fails at once on the desktop.
        EXPECT_EQ(
            printed.lines().count(QStringLiteral("Push notifications registration failed with error : "
                                                 "remote notifications are not available on this desktop")),
            1);
    }
}

// Crash reporting starts only with a token, and then in its order: the quietest own log, the start
// with the shake gesture, the "STAGING" tag, the app's blue as the tint.
TEST(AppDelegateTest, CrashReportingStartsWithATokenInItsOrder) {
    // The reporter is one object for the process. The guard resets it even if a check stops the
    // test early, so no later test finds it started.
    CrashReporter& reporter = CrashReporter::sharedInstance();
    const auto reset = qScopeGuard([&reporter] { reporter.resetForTesting(); });
    {
        reporter.resetForTesting();
        ScopedPrintCapture printed;
        // Without a token the only effect is the printed line: the reporter is neither started nor
        // configured.
        CrashReportingManager::initialise(QString());
        EXPECT_EQ(printed.lines(), QStringList{QStringLiteral(
                                       "No Crash Reporter Access Token Found In Environment Variables")});
        EXPECT_FALSE(reporter.isStarted());
        EXPECT_TRUE(reporter.calls().isEmpty());
    }
    reporter.resetForTesting();
    // A new capture, made after the first one ended with its block, so the line about the missing
    // token is not counted here.
    ScopedPrintCapture printed;
    CrashReportingManager::initialise(QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(printed.lines().isEmpty());
    EXPECT_TRUE(reporter.isStarted());
    const QColor blue = kit::OrvelColors::member("blue", false)->light;
    // Compares the whole list, so a missing, extra or swapped call fails. The tint is read from
    // the app's colours instead of being written out, and follows a change of that colour.
    EXPECT_EQ(
        reporter.calls(),
        (QStringList{QStringLiteral("setSdkDebugLogsLevel 4"), QStringLiteral("start shake"),
                     QStringLiteral("appendTag STAGING"), QStringLiteral("setTintColor ") + blue.name()}));
}

TEST(AppDelegateTest, FontNamesJoinFamilyAndStyleLikeFaceNames) {
    const QStringList families = QFontDatabase::families();
    // The test uses whatever fonts the machine has and needs at least one family to say anything.
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.first();
    const QStringList names = AppDelegate::fontNamesOf(family);
    // One name for each style of the family, none dropped and none added.
    EXPECT_EQ(names.size(), QFontDatabase::styles(family).size());
    // Builds the expected first half the same way: the family without its spaces, which a hyphen
    // then joins to the style.
    QString prefix = family;
    prefix.remove(QLatin1Char(' '));
    for (const QString& name : names) {
        EXPECT_TRUE(name.startsWith(prefix + QLatin1Char('-'))) << qPrintable(name);
        EXPECT_FALSE(name.contains(QLatin1Char(' '))) << qPrintable(name);
    }
    // A family and a style both written with spaces, where the machine has them.
    const QString spaced = QStringLiteral("DejaVu Sans");
    // Checked only where this font is installed. The family DejaVu Sans and the style Bold Oblique
    // give DejaVuSans-BoldOblique, which shows that spaces go from both halves.
    if (families.contains(spaced) && QFontDatabase::styles(spaced).contains(QStringLiteral("Bold Oblique"))) {
        EXPECT_TRUE(AppDelegate::fontNamesOf(spaced).contains(QStringLiteral("DejaVuSans-BoldOblique")));
    }
}

// ---- command line and window placement -------------------------------------------------------

TEST(AppCommandLineTest, OptionsAreReadAndEverythingElseRefused) {
    // An empty status means that the app should go on and start. A status of 0 means that the
    // request was answered and the app should end, and 2 that the arguments were refused.
    struct Case {
        QStringList arguments;
        std::optional<int> status;
        const char* printed; // on standard output for 0, on standard error for 2
    };
    const Case cases[] = {
        {{QStringLiteral("--screenshot"), QStringLiteral("/tmp/a.png"), QStringLiteral("--self-test")},
         {},
         ""},
        {{QStringLiteral("--drive=screen:map;quit"), QStringLiteral("--exit-after-first-map-frame")}, {}, ""},
        {{QStringLiteral("--version")}, 0, "orvel 4.1 (87)\n"},
        {{QStringLiteral("--help")}, 0, "--drive <steps>"},
        {{QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {{QStringLiteral("--drive")}, 2, "Missing value after '--drive'"},
        {{QStringLiteral("file.png")}, 2, "unexpected argument 'file.png'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        // New for every case, so options read in one case cannot leak into the next.
        LaunchOptions options;
        const auto status =
            applyCommandLine(QStringList{QStringLiteral("orvel")} + c.arguments, QStringLiteral("orvel"),
                             QStringLiteral("4.1 (87)"), options, outStream, errStream);
        EXPECT_EQ(status, c.status);
        // Refusals are read from the error stream, everything else from standard output. For the
        // cases that go on, the expected text is empty and is contained in any output, so there
        // the status is the real check.
        const QString& printed = status == 2 ? err : out;
        EXPECT_TRUE(printed.contains(QString::fromLatin1(c.printed))) << printed.toStdString();
        if (status == 2) {
            // A refusal must leave standard output empty, because a script may be reading it, and
            // must point to the help on the error stream.
            EXPECT_TRUE(out.isEmpty());
            EXPECT_TRUE(err.contains(QStringLiteral("orvel --help")));
        }
    }
    LaunchOptions options;
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // Tests whether there is a status at all, not its value. A status of 0 would fail here too,
    // since an optional that holds 0 is not empty.
    ASSERT_FALSE(applyCommandLine(
        {QStringLiteral("orvel"), QStringLiteral("--screenshot"), QStringLiteral("/tmp/a.png"),
         QStringLiteral("--drive"), QStringLiteral("tap:x;quit"), QStringLiteral("--self-test")},
        QStringLiteral("orvel"), QStringLiteral("1"), options, outStream, errStream));
    EXPECT_EQ(options.screenshotPath, QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(options.driveScript, QStringLiteral("tap:x;quit"));
    EXPECT_TRUE(options.selfTest);
    // An option that was not given keeps its default.
    EXPECT_FALSE(options.exitAfterFirstMapFrame);
}

// The results are the window's area without its frame. Centring on the large screen gives x =
// (1920 - 430) / 2 = 745 and y = (1050 - 900) / 2 = 75. On the small one the height is cut from
// 900 to 700, and x = (1024 - 430) / 2 = 297.
TEST(WindowPlacementTest, FirstGeometryFitsTheScreenAndKeepsAPlacementThatStillFits) {
    const QRect large(0, 0, 1920, 1050);
    const QRect small(0, 0, 1024, 700);
    struct Case {
        const char* name;
        std::optional<QRect> saved;
        QRect available;
        QRect expected;
        QMargins frame = {};
    };
    // A window manager's frame: a title bar of 30 and borders of 2.
    const QMargins frame(2, 30, 2, 2);
    // With the frame, the small screen leaves 1024 - 2 - 2 = 1020 across and 700 - 30 - 2 = 668
    // down, starting at 2,30. On a first launch the framed width is 434, so the frame begins at
    // (1024 - 434) / 2 = 295 and the window at 297.
    const Case cases[] = {
        {"first launch on a large screen: phone size, centred", std::nullopt, large,
         QRect(745, 75, 430, 900)},
        {"first launch on a small screen: cut to its height", std::nullopt, small, QRect(297, 0, 430, 700)},
        {"a remembered placement that fits", QRect(100, 50, 800, 700), large, QRect(100, 50, 800, 700)},
        {"remembered on a larger screen: cut down to this one", QRect(0, 0, 1200, 800), small,
         QRect(0, 0, 1024, 700)},
        {"remembered mostly off this screen: placed afresh", QRect(1800, 900, 430, 900), small,
         QRect(297, 0, 430, 700)},
        {"a remembered size below the minimum grows to it", QRect(10, 10, 100, 100), large,
         QRect(10, 10, 360, 640)},
        {"framed at the top: the title bar comes onto the screen", QRect(100, 0, 800, 700), large,
         QRect(100, 30, 800, 700), frame},
        {"framed and as large as the screen: cut so the frame fits", QRect(0, 0, 1024, 700), small,
         QRect(2, 30, 1020, 668), frame},
        {"framed on a first launch: the frame is centred and fits", std::nullopt, small,
         QRect(297, 30, 430, 668), frame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::firstGeometry(c.saved, c.available, c.frame), c.expected) << c.name;
}

TEST(WindowPlacementTest, APlacementIsRememberedAndABrokenOneIgnored) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
    // Nothing was saved yet, so there is no placement, and the caller has to choose a first one.
    EXPECT_FALSE(WindowPlacement::load(defaults));
    WindowPlacement::save(defaults, QRect(12, 34, 560, 780));
    // A second object on the same file shows that the placement was written to disk and not just
    // kept in memory.
    UserDefaults reopened(dir.filePath(QStringLiteral("d.json")));
    EXPECT_EQ(WindowPlacement::load(reopened), QRect(12, 34, 560, 780));
    // Broken in two ways, with text where a number belongs and a negative width. The saved value
    // is ignored as a whole; no part of it is used.
    reopened.setValue(
        QLatin1String(WindowPlacement::geometryKey),
        QVariantMap{{QStringLiteral("x"), QStringLiteral("left")}, {QStringLiteral("width"), -3}});
    EXPECT_FALSE(WindowPlacement::load(reopened));
    // Each scale keeps its own: a placement at twice the scale leaves the one at scale 1 alone.
    WindowPlacement::save(reopened, QRect(0, 0, 1280, 800));
    // Saved under another scale than the line before it. Both are read back below, so neither save
    // has overwritten the other.
    WindowPlacement::save(reopened, QRect(5, 5, 430, 600), 2.0);
    EXPECT_EQ(WindowPlacement::load(reopened), QRect(0, 0, 1280, 800));
    EXPECT_EQ(WindowPlacement::load(reopened, 2.0), QRect(5, 5, 430, 600));
}

// ---- tab container ---------------------------------------------------------------------------

namespace {
// The screen's wish for full screen, sent by hand. It starts as false, and a new subscriber gets
// that current value first.
struct PlannerState final : ViewStateRequiresFullScreen {
    const rx::CurrentValueSubject<bool>& requiresFullScreenPublisher() const override { return subject; }
    rx::CurrentValueSubject<bool> subject{false};
};
} // namespace

TEST(TabBarControllerTest, KeepsTheBarHiddenLogsSelectionsAndTakesNoTapsWhileItMoves) {
    rx::VirtualScheduler scheduler;
    RecordingAnalytics analytics;
    NotificationCenter center;
    PlannerState planner;
    // Counts how often the controller asks for the planner, which tells the test how often it was
    // set up anew.
    int plannerMade = 0;
    // The controller gets a reference to the planner, so the planner is declared above it and
    // outlives it.
    TabBarController tabs(scheduler, analytics, center, [&]() -> ViewStateRequiresFullScreen& {
        ++plannerMade;
        return planner;
    });
    tabs.viewDidLoad();
    // The bar is hidden as soon as the view has loaded, but taps are taken only after the
    // scheduler has run.
    EXPECT_TRUE(tabs.tabBarHidden());
    EXPECT_FALSE(tabs.tabBarInteractive());
    scheduler.runPending();
    EXPECT_TRUE(tabs.tabBarInteractive());

    tabs.tabBarDidSelect(0);
    EXPECT_TRUE(analytics.events.empty()) << "the selected tab again does nothing";
    // Tab 1 logs the settings event and tab 0 the trip planner event. Going back to tab 0 also
    // makes the planner and subscribes to its wish for full screen.
    tabs.tabBarDidSelect(1);
    tabs.tabBarDidSelect(0);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[0].first, AnalyticsConstants::NamedEvent::settings_tapped);
    EXPECT_EQ(analytics.events[1].first, AnalyticsConstants::NamedEvent::trip_planner_tapped);
    scheduler.runPending(); // the current full-screen value arrives: an animated move starts
    EXPECT_FALSE(tabs.tabBarInteractive());
    scheduler.advanceBy(200ms);
    planner.subject.send(true); // interrupts: taps stay off until the newest move ends
    // This is 350 ms after the first move began but only 150 ms after the second. If the end of
    // the first move switched taps back on, the bar would take them here while it is still moving.
    scheduler.advanceBy(150ms);
    EXPECT_FALSE(tabs.tabBarInteractive());
    scheduler.advanceBy(150ms);
    // The second move has had 300 ms by now and is over.
    EXPECT_TRUE(tabs.tabBarInteractive());

    tabs.tabBarDidSelect(1);
    tabs.tabBarDidSelect(0);
    // Lets every move and timer finish, so that the count of pending work below holds only what
    // the next value causes.
    scheduler.advanceBy(1s);
    planner.subject.send(false);
    // Each live subscription would schedule work of its own for the value just sent. A single
    // pending entry therefore means a single subscription.
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "one subscription: the first was cancelled";
    // The planner was asked for at each of the two returns to tab 0. The second request must
    // replace the first subscription, not add to it.
    EXPECT_EQ(plannerMade, 2);

    center.post(QString(NotificationName::willEnterForegroundNotification));
    scheduler.runPending();
    // On the return to the foreground the bar is put in place without an animation.
    EXPECT_EQ(tabs.animationDuration(), 0);
}
