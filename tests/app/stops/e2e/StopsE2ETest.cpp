// The stop card's stores against a sample backend on loopback, over pinned HTTPS: a stop loads
// with its live departures, a poll replaces them as time passes, a focused departure loads its
// run with the boarding stop found, an unknown stop keeps polling an empty list, and closing the
// card stops the polling.
#include "SampleBackendClient.h"
#include "StopsFixtures.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/stops/DepartureTimetableStore.h"
#include "app/stops/PointOfInterestDetailsStore.h"
#include "app/stops/ScheduledDepartureListItem.h"
#include "app/stops/ScheduledDeparturesConfiguration.h"
#include "app/stops/ScheduledDeparturesListModel.h"
#include "app/stops/ScheduledDeparturesStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace orvel;
using orvel::backend::test::RunningBackend;
using namespace std::chrono_literals;

namespace {

constexpr int kDeadlineMs = 30000;

backend::BackendOptions options() {
    return orvel::test::sampleBackendOptions();
}

using App = orvel::test::SampleBackendClient;

// Counts the departures requests on their way to the backend.
class CountingDepartures final : public ScheduledDeparturesDataSource {
public:
    explicit CountingDepartures(ScheduledDeparturesDataSource& inner)
        : m_inner(inner) {}
    rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString& id, const QStringList& routes, qint64 limit) override {
        ++count;
        return m_inner.fetchScheduledDepartures(id, routes, limit);
    }
    int count = 0;

private:
    ScheduledDeparturesDataSource& m_inner;
};

struct StopsE2E : ::testing::Test {
    void SetUp() override {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    }
    void TearDown() override { Bundle::setMainForTesting(nullptr); }
    ScopedPrintCapture capture;
};

// The store's turns run on virtual time while the network answers on the Qt loop.
struct Card {
    Card(App& app, const QString& stopId)
        : departures(*app.manager) {
        StopDetailsServices services{*app.manager,       departures,  *app.manager, &configuration,
                                     time.scheduler,     &time.clock, nullptr,      {},
                                     [] { return true; }};
        store = std::make_unique<PointOfInterestDetailsStore>(stopId, services, std::vector<Route>{},
                                                              std::vector<Route>{}, [] {});
    }
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(
            [&] {
                time.scheduler.runPending();
                return condition();
            },
            kDeadlineMs);
    }
    ScheduledDeparturesStore& list() { return *store->scheduledDeparturesStore; }

    test::VirtualTime time;
    CountingDepartures departures;
    FixedDeparturesConfiguration configuration;
    std::unique_ptr<PointOfInterestDetailsStore> store;
};

} // namespace

TEST_F(StopsE2E, LiveDeparturesPollAndAFocusedRunFindsItsBoardingStop) {
    RunningBackend backend(options());
    App app(backend);
    Card card(app, QStringLiteral("S0004"));

    ASSERT_TRUE(card.waitFor([&] { return card.store->isLoaded() && card.list().count() > 0; }));
    EXPECT_EQ(card.store->name().isEmpty(), false);
    EXPECT_FALSE(card.list().isLoading.get());
    EXPECT_LE(card.list().count(), 20);
    EXPECT_EQ(card.departures.count, 1);

    // Thirty seconds later the poll brings its rows, without a loading state. A row whose shown
    // details did not change stays the same object, so the answer is seen by its publication.
    int published = 0;
    QObject::connect(&card.list(), &ScheduledDeparturesStore::scheduledDeparturesChanged,
                     [&] { ++published; });
    card.time.scheduler.advanceBy(30s);
    EXPECT_EQ(card.departures.count, 2);
    EXPECT_FALSE(card.list().isLoading.get());
    ASSERT_TRUE(card.waitFor([&] { return published > 0; }));
    EXPECT_GT(card.list().count(), 0);

    // Focus the first departure: its run loads and the boarding stop is this stop.
    card.list().focus(card.list().departuresModel()->get(0));
    ASSERT_TRUE(card.store->timetableStore.get());
    DepartureTimetableStore& run = *card.store->timetableStore.get();
    ASSERT_TRUE(card.waitFor([&] { return !run.isLoading.get(); }));
    ASSERT_FALSE(run.failed());
    ASSERT_GT(run.stopsCount(), 0);
    const int current = run.currentStopIndex();
    ASSERT_GE(current, 0);
    ASSERT_LT(current, run.stopsCount());
    EXPECT_EQ(run.stops.get()[static_cast<std::size_t>(current)].stopId, QStringLiteral("S0004"));

    // Closing the card: no request after it, however long.
    const int before = card.departures.count;
    card.store.reset();
    card.time.scheduler.advanceBy(10min);
    QTest::qWait(50);
    EXPECT_EQ(card.departures.count, before);
}

TEST_F(StopsE2E, AnUnknownStopShowsNoDeparturesAndKeepsPolling) {
    RunningBackend backend(options());
    App app(backend);
    Card card(app, QStringLiteral("NO-SUCH-STOP"));

    ASSERT_TRUE(card.waitFor([&] { return card.departures.count == 1 && !card.list().isLoading.get(); }));
    EXPECT_EQ(card.list().count(), 0);
    EXPECT_FALSE(card.list().error.get()) << "a 404 is an empty list, not an error";
    card.time.scheduler.advanceBy(30s);
    EXPECT_EQ(card.departures.count, 2);
    // The details of an unknown stop fail, and the failure is sent to the card.
    ASSERT_TRUE(card.waitFor([&] { return card.store->presentErrorAlertPublisher.value().has_value(); }));
    EXPECT_FALSE(card.store->isLoaded());
}
