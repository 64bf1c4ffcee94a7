// The map chrome's helpers: the first-time parking hint written when the self-opened parking
// legend is closed, and the map host's handling of fetch failures (which fetch its retry repeats).
#include "RecordingAnalytics.h"
#include "MapStoreFixtures.h"

#include "app/common/AnalyticsManager.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "app/map/LegendFlags.h"
#include "app/map/MapChrome.h"
#include "app/map/MapChromeHost.h"
#include "app/map/MapEventsSource.h"
#include "platform/net/UrlError.h"
#include "platform/reactive/AnyPublisher.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The members depend on each other in declaration order: the defaults file lives in dir, and flags
// works on defaults and scheduler. Time is virtual, so a delayed write happens only when a test
// advances the scheduler.
struct LegendWorld {
    QTemporaryDir dir;
    rx::VirtualScheduler scheduler;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    LegendFlags flags{defaults, scheduler};
    int dismissals = 0;
    // The publisher is reached through a static function rather than through flags, so this counts
    // every dismissal sent while the world lives.
    rx::AnyCancellable dismissal =
        ModalPresenter::dismissModalPublisher().sink([this](Unit) { ++dismissals; });

    void set(qint64 shown, qint64 pulse) {
        OrvelUserDefaults::setIsShownParkingLegend(defaults, shown);
        OrvelUserDefaults::setShowPulse(defaults, pulse);
    }
    qint64 pulse() const { return OrvelUserDefaults::showPulse(defaults); }
};

TEST(MapChromeLegend, EachFilterPresentsASheetThatShipsWithTheApp) {
    std::vector<QUrl> presented;
    auto token =
        ModalPresenter::presentModalPublisher().sink([&](const Modal& m) { presented.push_back(m.view); });
    for (FilterPOIType filter :
         {FilterPOIType::public_transport, FilterPOIType::cycling, FilterPOIType::parking})
        MapChrome::presentLegendSheet(filter);
    // A filter without a legend must present nothing, which is why the count below stays at three.
    MapChrome::presentLegendSheet(FilterPOIType::none);
    ASSERT_EQ(presented.size(), 3u);
    // A colon before the path turns a qrc URL into the form QFile understands: qrc:/a.qml has the
    // path /a.qml and is looked up as :/a.qml.
    for (const QUrl& url : presented)
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << url.toString().toStdString();
}

TEST(LegendFlags, ClosingTheSelfOpenedParkingLegendRunsTheHintOnce) {
    LegendWorld world;
    // Shown 1 with pulse 0 is the one starting state that sets off the hint; the next test covers
    // its neighbours.
    world.set(1, 0);
    world.flags.closeLegend(true);
    EXPECT_EQ(world.dismissals, 1);
    EXPECT_EQ(world.pulse(), 1); // at once
    world.scheduler.advanceBy(999ms);
    EXPECT_EQ(world.pulse(), 1);
    // 999 ms and 1 ms make up the full second, which pins the second write to exactly that moment.
    world.scheduler.advanceBy(1ms);
    EXPECT_EQ(world.pulse(), 2);   // one second later, with the sheet long gone
    // The pulse is now 2 instead of 0, so the hint does not start again, but the sheet is still
    // dismissed, giving a second dismissal.
    world.flags.closeLegend(true); // closing it again writes nothing
    world.scheduler.advanceBy(2s);
    EXPECT_EQ(world.pulse(), 2);
    EXPECT_EQ(world.dismissals, 2);
}

TEST(LegendFlags, OtherClosesOnlyDismiss) {
    struct Case {
        qint64 shown, pulse;
        bool parking;
    };
    // The last three cases each miss the hint's condition by one value: not shown, pulse already
    // at 1, or a legend other than parking.
    for (const Case c : {Case{2, 2, true}, Case{0, 0, true}, Case{1, 1, true}, Case{1, 0, false}}) {
        LegendWorld world;
        world.set(c.shown, c.pulse);
        world.flags.closeLegend(c.parking);
        // Waiting past the one-second delay would also expose a late write, not just an immediate
        // one.
        world.scheduler.advanceBy(2s);
        EXPECT_EQ(world.dismissals, 1);
        EXPECT_EQ(world.pulse(), c.pulse) << c.shown << ' ' << c.pulse << ' ' << c.parking;
        EXPECT_EQ(OrvelUserDefaults::isShownParkingLegend(world.defaults), c.shown);
    }
}

TEST(MapChrome, ChipWidths) {
    // Two chips share 345 of the 375 points, 172.5 each.
    EXPECT_DOUBLE_EQ(MapChrome::filterChipWidth(375, 2), 172.5);
    // With three chips a plain third applies only above a floor of 140: 375 / 3 = 125 is raised to
    // it, while 430 / 3, about 143.3, is kept.
    EXPECT_DOUBLE_EQ(MapChrome::filterChipWidth(375, 3), 140); // a third would be 125
    EXPECT_DOUBLE_EQ(MapChrome::filterChipWidth(430, 3), 430.0 / 3.0);
}

// Stands for the map screen's view state: where the map's loading errors go.
class LoadingErrorEvents : public QObject, public MapEventsSource {
    Q_OBJECT
    Q_INTERFACES(orvel::MapEventsSource)

public:
    LoadingErrorEvents() {
        // Only an empty optional is counted; a real error passing through leaves the counter
        // alone.
        cancellable = subject.sink([this](const std::optional<AnyError>& error) {
            if (!error)
                ++cleared;
        });
    }
    MapViewControllerEvents mapEvents() const override {
        MapViewControllerEvents events;
        events.mapLoadingError = subject;
        return events;
    }

    rx::PassthroughSubject<std::optional<AnyError>> subject;
    rx::AnyCancellable cancellable;
    int cleared = 0; // "no error" sent: the loading-error panel goes
};

// A map store world with a chrome host attached. The banner presenter is static, so the
// constructor installs one that captures this world and the destructor replaces it with an empty
// one; otherwise a later failure could call into a destroyed object. The events are declared
// before the host and therefore outlive it.
struct HostWorld : test::MapStoreWorld {
    // The host's inputs come in the order QML happens to set them.
    enum class Inputs { storeFirst, viewStateFirst };
    HostWorld() {
        MapChromeHost::setRetryBannerPresenter([this](const AnyError&, std::function<void()> retry) {
            ++banners;
            // The retry is kept instead of run, so a test can press it later, more than once, or
            // after the host is gone.
            lastRetry = std::move(retry);
        });
        place(Inputs::storeFirst);
    }
    void place(Inputs order) {
        // In this order the view state is set a second time after the store, with the same object,
        // so setting it again must not add a banner or a second withdrawal.
        if (order == Inputs::viewStateFirst)
            host->setViewState(&events);
        host->setStore(store.get());
        host->setViewState(&events);
    }
    ~HostWorld() { MapChromeHost::setRetryBannerPresenter({}); }

    LoadingErrorEvents events;
    std::unique_ptr<MapChromeHost> host = std::make_unique<MapChromeHost>();
    int banners = 0;
    std::function<void()> lastRetry;
};

TEST(MapChromeHost, RetryRepeatsTheFetchThatFailed) {
    struct Case {
        FilterPOIType filter;
        size_t stops, parking;
        // The host goes before the retry is pressed, as when the loading-error panel replaces the
        // map it lives with.
        bool hostGone;
    };
    for (const Case c :
         {Case{FilterPOIType::public_transport, 1, 0, false}, Case{FilterPOIType::parking, 0, 1, false},
          Case{FilterPOIType::public_transport, 1, 0, true}, Case{FilterPOIType::parking, 0, 1, true}}) {
        HostWorld world;
        // The active filter is set before the region settles and decides which fetch the retry
        // repeats: stops for public transport, parking for the parking filter.
        world.store->lastFilterActive = c.filter;
        world.settle(test::regionAt(-37.81, 144.96, 14)); // whatever the region fetches on its own
        // Lets the region's own fetches finish before the counts are taken, so the differences
        // below belong to the retry alone.
        world.scheduler.advanceBy(1s);
        const size_t stopsBefore = world.data.stops.size();
        const size_t parkingBefore = world.data.parking.size();

        world.store->presentErrorAlertPublisher.send(AnyError(APIError::badResponse()));
        ASSERT_EQ(world.banners, 1);
        // The stored retry has to work without the host: it must still fetch and still withdraw
        // the panel.
        if (c.hostGone)
            world.host.reset();
        world.lastRetry();
        world.scheduler.runPending();

        EXPECT_EQ(world.data.stops.size() - stopsBefore, c.stops) << c.hostGone;
        EXPECT_EQ(world.data.parking.size() - parkingBefore, c.parking) << c.hostGone;
        // One press sends "no error" to the view state once.
        EXPECT_EQ(world.events.cleared, 1) << c.hostGone;
    }
}

TEST(MapChromeHost, NoErrorRaisesNothingAndAStoredErrorIsHandledAtOnce) {
    HostWorld world;
    EXPECT_EQ(world.banners, 0); // the initial "no error"
    world.store->presentErrorAlertPublisher.send(AnyError(APIError::badResponse()));
    EXPECT_EQ(world.banners, 1);
    MapChromeHost second;
    // The store's publisher replays its current value to a new subscriber, so the second host
    // raises its own banner, taking the count from 1 to 2 without another send.
    second.setStore(world.store.get()); // placed while the error is current
    EXPECT_EQ(world.banners, 2);
}

TEST(MapChromeHost, EachAppearanceLogsTheMapKind) {
    struct Case {
        MapStoreType type;
        bool preferCycleStyle;
        const char* state;
    };
    // Either a cycling store or the preference for the cycle style is enough for the bike map's
    // name; the plain name needs both to be absent.
    for (const Case c : {Case{MapStoreType::cycling, false, "orvel:bike_map:home"},
                         Case{MapStoreType::publicTransport, true, "orvel:bike_map:home"},
                         Case{MapStoreType::publicTransport, false, "orvel:map:home"}}) {
        HostWorld world;
        test::RecordingAnalytics log;
        AnalyticsManager::setSharedInstanceForTesting(&log);
        world.store->mapType = c.type;
        world.store->preferCycleStyle = c.preferCycleStyle;
        world.host->appeared();
        // A second appearance is logged again, not merged with the first, hence two equal entries
        // below.
        world.host->appeared();
        // The recorder is local to this loop pass, so the shared pointer must be cleared before it
        // goes out of scope.
        AnalyticsManager::setSharedInstanceForTesting(nullptr);
        EXPECT_EQ(log.states, QStringList({QString::fromLatin1(c.state), QString::fromLatin1(c.state)}));
    }
}

TEST(MapChromeHost, APinningFailureRaisesTheUpdateAlertAndACancellationNothing) {
    HostWorld world;
    std::vector<OrvelAlert::Alert> alerts;
    auto subscription = OrvelAlert::presentAlertPublisher().sink(
        [&](const OrvelAlert::Alert& alert) { alerts.push_back(alert); });
    // A cancelled request is no failure for the user: neither an alert nor a banner.
    world.store->presentErrorAlertPublisher.send(
        AnyError(net::UrlError(net::UrlError::Kind::cancelled, QStringLiteral("replaced"))));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(world.banners, 0);
    // An untrusted certificate takes the alert route instead of the banner, so no retry is offered
    // for it.
    world.store->presentErrorAlertPublisher.send(
        AnyError(net::UrlError(net::UrlError::Kind::serverCertificateUntrusted, QStringLiteral("pin"))));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].id, OrvelAlert::OrvelAlertId::mapView);
    EXPECT_EQ(world.banners, 0);
}

TEST(MapChromeHost, RetryWithoutARegionOnlyWithdrawsThePanel) {
    HostWorld world;
    world.store->presentErrorAlertPublisher.send(AnyError(APIError::badResponse()));
    ASSERT_EQ(world.banners, 1);
    // No region has been settled in this world, so there is nothing to fetch again, yet the retry
    // must still send "no error".
    world.lastRetry();
    world.scheduler.runPending();
    EXPECT_TRUE(world.data.stops.empty());
    EXPECT_EQ(world.events.cleared, 1);
}

// A failure the store already holds is handled the moment the store is set, which may be before
// or after the view state: either way the banner's retry withdraws the loading-error panel, also
// when pressed twice.
TEST(MapChromeHost, TheRetryWithdrawsThePanelWhicheverInputIsSetFirst) {
    for (const HostWorld::Inputs order : {HostWorld::Inputs::storeFirst, HostWorld::Inputs::viewStateFirst}) {
        SCOPED_TRACE(order == HostWorld::Inputs::storeFirst ? "store first" : "view state first");
        HostWorld world;
        // Replaces the host that the constructor already placed with one that has no inputs yet.
        // The error sent next is then only held by the store until place() hands the store over.
        world.host = std::make_unique<MapChromeHost>();
        world.store->presentErrorAlertPublisher.send(AnyError(APIError::badResponse()));
        // Counting starts afresh so that the single banner expected below can only come from
        // place().
        world.banners = 0;
        world.place(order);
        ASSERT_EQ(world.banners, 1);
        world.lastRetry();
        world.scheduler.runPending();
        EXPECT_EQ(world.events.cleared, 1);
        // Pressing does not use the retry up: the same function runs again and sends a second "no
        // error".
        world.lastRetry();
        world.scheduler.runPending();
        EXPECT_EQ(world.events.cleared, 2);
    }
}

} // namespace
} // namespace orvel

#include "MapChromeTest.moc"
