/*
 * Runs the departures store against a hand-operated backend on virtual time. A published route
 * filter starts a request on the next scheduler turn, the test answers or fails it, and another
 * turn lets the store join departures with routes and disruptions into rows and update its list
 * model. An answer or a 404 arms the next poll, while other real failures stop polling until
 * refetch or a new filter. The tests also fix which row objects survive a poll, how requests are
 * cancelled, and what remains after the store is gone.
 */
#include "StopsFixtures.h"

#include "app/common/LocalizedString.h"
#include "app/stops/ScheduledDepartureListItem.h"
#include "app/stops/ScheduledDeparturesConfiguration.h"
#include "app/stops/ScheduledDeparturesListModel.h"
#include "app/stops/ScheduledDeparturesStore.h"
#include "platform/net/UrlError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include <chrono>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// A departures store on virtual time fed by a published route filter, as the stop card feeds it.
struct DeparturesWorld {
    VirtualTime time;
    ManualStopBackend backend;
    FixedDeparturesConfiguration configuration;
    rx::Published<std::vector<Route>> filters;
    // Declared last so that it is destroyed first, while the scheduler, clock, backend,
    // configuration and filter it was built on still exist.
    std::unique_ptr<ScheduledDeparturesStore> store;

    explicit DeparturesWorld(std::optional<qint64> minimumPolling = std::nullopt,
                             std::vector<Route> initialFilters = {})
        : configuration(minimumPolling)
        , filters(std::move(initialFilters)) {
        store = std::make_unique<ScheduledDeparturesStore>(QStringLiteral("stop 1"), backend, configuration,
                                                           filters.publisher(), time.scheduler, time.clock);
    }
    // The store reacts to filters and answers through the scheduler, so a test calls this after
    // each of them before looking at the result.
    void turn() { time.scheduler.runPending(); }
    std::size_t requests() const { return backend.departures.size(); }
    // Needs at least one request, since back() on an empty vector is undefined. The reference
    // points into the backend's vector, so copy the entry if it is used after a further request.
    const Pending<ScheduledDepartures>& last() const { return backend.departures.back(); }
    QStringList shownIds() const {
        QStringList ids;
        for (const auto& row : store->scheduledDepartures.get())
            ids << row->departureId;
        return ids;
    }
};

ScheduledDepartures answer(std::vector<ScheduledDeparture> departures, std::vector<Route> routes,
                           std::vector<Disruption> disruptions = {}) {
    return ScheduledDepartures{std::move(departures), std::move(routes), std::move(disruptions)};
}

// The departures of route A surround the one of route B, so results tell the filters apart: three
// rows without a filter, only "b1" for route B.
ScheduledDepartures twoRoutes() {
    return answer({departure("a1", "A", 120), departure("b1", "B", 240), departure("a2", "A", 600)},
                  {route("A"), route("B")});
}

// The filter's initial value starts the first fetch, but only on a scheduler turn. Loading begins
// with the request and ends when the answer has been delivered, which takes a second turn.
TEST(ScheduledDeparturesStore, FirstFetchOnTheNextTurnWithTheFilterAndLimit) {
    DeparturesWorld w(std::nullopt, {route("A"), route("B")});
    EXPECT_EQ(w.requests(), 0u) << "nothing is requested inside the constructor";
    w.turn();
    ASSERT_EQ(w.requests(), 1u);
    EXPECT_EQ(w.last().what, QStringLiteral("stop 1"));
    EXPECT_EQ(w.last().routeIds, (QStringList{"A", "B"}));
    EXPECT_EQ(w.last().limit, 20);
    EXPECT_TRUE(w.store->isLoading.get());
    w.last().respond(twoRoutes());
    w.turn();
    EXPECT_FALSE(w.store->isLoading.get());
    EXPECT_EQ(w.shownIds(), (QStringList{"a1", "b1", "a2"}));
}

TEST(ScheduledDeparturesStore, RowsJoinRoutesAndDisruptionsAndKeepOnlyTheAskedRoutes) {
    DeparturesWorld w(std::nullopt, {route("A")});
    w.turn();
    Route firstA = route("A", "first");
    Route secondA = route("A", "second");
    // The answer is untidy on purpose: "a1" names disruption "x" twice, route "A" is listed twice,
    // and one disruption belongs to no departure. The first route of an id wins, and unnamed
    // disruptions are left out.
    w.last().respond(answer({departure("a1", "A", 60, 0, {"x", "y", "x"}), departure("b1", "B", 90),
                             departure("lost", "Z", 100), departure("a2", "A", 120)},
                            {firstA, route("B"), secondA},
                            {disruption("y"), disruption("unused"), disruption("x")}));
    w.turn();
    // "b1" is of another route than asked, "lost" of a route the answer does not list.
    ASSERT_EQ(w.shownIds(), (QStringList{"a1", "a2"}));
    const auto& rows = w.store->scheduledDepartures.get();
    EXPECT_EQ(rows[0]->route.name, QStringLiteral("first"));
    // Each named disruption once, in the answer's order.
    ASSERT_EQ(rows[0]->disruptions.size(), 2u);
    EXPECT_EQ(rows[0]->disruptions[0].id, QStringLiteral("y"));
    EXPECT_EQ(rows[0]->disruptions[1].id, QStringLiteral("x"));
    EXPECT_TRUE(rows[1]->disruptions.empty());
    // All rows of one answer share one receipt time, so their countdowns start from the same
    // moment.
    EXPECT_EQ(rows[0]->requestReceiptDate, rows[1]->requestReceiptDate);
}

// An empty filter means no restriction, both in the request and when the answer is reduced to the
// asked routes; reading it as "no routes" would empty the list.
TEST(ScheduledDeparturesStore, AnEmptyFilterAsksForEveryRouteAndKeepsEveryRow) {
    DeparturesWorld w;
    w.turn();
    EXPECT_TRUE(w.last().routeIds.isEmpty());
    w.last().respond(twoRoutes());
    w.turn();
    EXPECT_EQ(w.shownIds().size(), 3);
}

TEST(ScheduledDeparturesStore, PollIntervalIsAtLeastThirtySeconds) {
    // The interval is the larger of 30 and the configured seconds: a missing value and 10 both
    // give 30, while 45 stays 45.
    const std::pair<std::optional<qint64>, int> cases[] = {{std::nullopt, 30}, {10, 30}, {30, 30}, {45, 45}};
    for (const auto& [configured, seconds] : cases) {
        SCOPED_TRACE(seconds);
        DeparturesWorld w(configured);
        w.turn();
        w.last().respond(twoRoutes());
        w.turn();
        ASSERT_EQ(w.requests(), 1u);
        // Stops one millisecond short of the interval, so a poll that comes too early fails as
        // surely as one that comes too late.
        w.time.scheduler.advanceBy(std::chrono::seconds(seconds) - 1ms);
        EXPECT_EQ(w.requests(), 1u);
        w.time.scheduler.advanceBy(1ms);
        ASSERT_EQ(w.requests(), 2u);
        // A poll asks again for the same routes and shows no loading state.
        EXPECT_FALSE(w.store->isLoading.get());
    }
}

TEST(ScheduledDeparturesStore, APollUpdatesOnlyTheRowsWhoseShownDetailsChangedWithoutReset) {
    // The second answer comes 30 s later: counts 30 s smaller, times unchanged, and one change
    // to "a2" only.
    using Change = std::function<void(ScheduledDeparture&, std::vector<Disruption>&)>;
    // The first four changes touch something other than the departure's times, so comparing times
    // alone would wrongly keep the old row. The last entry has an empty function, which must be
    // tested before the call because calling it throws.
    const std::pair<const char*, Change> cases[] = {
        {"a disruption added",
         [](ScheduledDeparture& d, std::vector<Disruption>& all) {
             d.disruptionIds = {QStringLiteral("x")};
             all.push_back(disruption(QStringLiteral("x")));
         }},
        {"platform", [](ScheduledDeparture& d, auto&) { d.departureArea = QStringLiteral("Platform 4"); }},
        {"direction",
         [](ScheduledDeparture& d, auto&) { d.routeDescription = QStringLiteral("To Airport"); }},
        {"run link", [](ScheduledDeparture& d, auto&) { d.runUri = QStringLiteral("/runs/other"); }},
        {"nothing", nullptr},
    };
    for (const auto& [label, change] : cases) {
        SCOPED_TRACE(label);
        DeparturesWorld w;
        ScheduledDeparturesListModel& model = *w.store->departuresModel();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        w.turn();
        w.last().respond(twoRoutes());
        w.turn();
        // A copy of the list, which keeps the old rows alive for the pointer comparisons below. It
        // has to be cleared before the weak pointer can show whether the store and the model let
        // go of the old "a2".
        auto before = w.store->scheduledDepartures.get();
        ASSERT_EQ(before.size(), 3u);
        const std::weak_ptr<ScheduledDepartureListItem> oldA2 = before[2];

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        w.time.scheduler.advanceBy(30s);
        ASSERT_EQ(w.requests(), 2u);
        std::vector<ScheduledDeparture> departures{departure("a1", "A", 120), departure("b1", "B", 240),
                                                   departure("a2", "A", 600)};
        std::vector<Disruption> disruptions;
        // After 30 s the same departure is 30 s nearer: "a1" goes from 120 to 90 while its time of
        // day stays. Such a difference in counts must not make a row look changed.
        for (ScheduledDeparture& d : departures)
            d.departingInSec -= 30;
        if (change)
            change(departures[2], disruptions);
        w.last().respond(answer(departures, {route("A"), route("B")}, disruptions));
        w.turn();

        const auto after = w.store->scheduledDepartures.get();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], before[1]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(model.get(i), after[std::size_t(i)].get()) << "the list draws the store's own row";
        if (!change) {
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(after[2], before[2]);
            continue;
        }
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
        EXPECT_NE(after[2], before[2]);
        EXPECT_FALSE(after[2]->showsSameAs(*before[2]));
        // The replaced row is let go, so no stale row keeps ticking beside the new one.
        before.clear();
        EXPECT_TRUE(oldA2.expired());
    }
}

// A 404 is treated as an answer with no departures, not as an error: the old rows go, no error is
// published, and the next request follows after the usual 30 s.
TEST(ScheduledDeparturesStore, NotFoundEmptiesTheListAndKeepsPolling) {
    DeparturesWorld w;
    w.turn();
    w.last().respond(twoRoutes());
    w.turn();
    w.time.scheduler.advanceBy(30s);
    ASSERT_EQ(w.requests(), 2u);
    w.last().fail(statusError(404));
    w.turn();
    EXPECT_TRUE(w.shownIds().isEmpty());
    EXPECT_FALSE(w.store->error.get());
    EXPECT_FALSE(w.store->isLoading.get());
    w.time.scheduler.advanceBy(30s);
    EXPECT_EQ(w.requests(), 3u);
}

TEST(ScheduledDeparturesStore, OtherFailuresStopPollingKeepTheRowsAndRetryResumes) {
    const AnyError failures[] = {statusError(500), APIError::badData(),
                                 net::UrlError(net::UrlError::Kind::timedOut, "slow")};
    for (const AnyError& failure : failures) {
        SCOPED_TRACE(failure.description().toStdString());
        DeparturesWorld w;
        w.turn();
        w.last().respond(twoRoutes());
        w.turn();
        w.time.scheduler.advanceBy(30s);
        w.last().fail(failure);
        w.turn();
        EXPECT_EQ(w.store->error.get(), failure);
        EXPECT_EQ(w.shownIds().size(), 3) << "the last rows stay";
        EXPECT_FALSE(w.store->isPolling());
        // Ten minutes would hold twenty polls of 30 s, so a request count still at 2 shows that
        // the failure armed none.
        w.time.scheduler.advanceBy(10min);
        EXPECT_EQ(w.requests(), 2u) << "no poll after a failure";

        // Unlike a filter change, refetch acts within the call: the loading flag, the cleared
        // error and the third request are checked without a turn in between.
        w.store->refetch();
        EXPECT_TRUE(w.store->isLoading.get());
        EXPECT_FALSE(w.store->error.get()) << "loading clears the error";
        ASSERT_EQ(w.requests(), 3u);
        w.last().respond(twoRoutes());
        w.turn();
        w.time.scheduler.advanceBy(30s);
        EXPECT_EQ(w.requests(), 4u) << "polling resumed";
    }
}

// The store keeps the error itself and derives the text from its kind, so a second failure after
// refetch has to replace the first text.
TEST(ScheduledDeparturesStore, ErrorTextTellsNoConnectionFromOtherFailures) {
    DeparturesWorld w;
    w.turn();
    w.last().fail(net::UrlError(net::UrlError::Kind::notConnectedToInternet, "offline"));
    w.turn();
    EXPECT_EQ(w.store->errorText(), LocalizedString::Error::poi_api_timeout());
    w.store->refetch();
    w.last().fail(statusError(500));
    w.turn();
    EXPECT_EQ(w.store->errorText(), LocalizedString::Error::poi_api_error());
}

// Cancelling is an outcome the store can cause itself, so it ends loading without publishing an
// error for the user to see.
TEST(ScheduledDeparturesStore, ACancelledRequestIsNoError) {
    DeparturesWorld w;
    w.turn();
    w.last().fail(net::UrlError(net::UrlError::Kind::cancelled, "stopped"));
    w.turn();
    EXPECT_FALSE(w.store->error.get());
    EXPECT_FALSE(w.store->isLoading.get());
}

TEST(ScheduledDeparturesStore, AFilterChangeCancelsTheRequestInFlightAndThePendingPoll) {
    DeparturesWorld w;
    w.turn();
    w.last().respond(twoRoutes());
    w.turn();
    w.time.scheduler.advanceBy(30s); // a poll is in flight
    ASSERT_EQ(w.requests(), 2u);
    // Copied because the next request may move the backend's vector. The copy still sees a later
    // cancellation, as the flag is reached through a pointer shared with the original.
    const auto polled = w.last();

    w.filters = std::vector<Route>{route("B")};
    w.turn();
    EXPECT_TRUE(*polled.cancelled);
    EXPECT_TRUE(w.store->isLoading.get());
    ASSERT_EQ(w.requests(), 3u);
    EXPECT_EQ(w.last().routeIds, QStringList{"B"});
    EXPECT_EQ(w.store->filteredRouteIds.get(), std::vector<QString>{"B"});
    // Answering a cancelled request has to be harmless, since a backend may finish just as the
    // filter changes.
    polled.respond(twoRoutes()); // too late: nobody listens
    w.last().respond(twoRoutes());
    w.turn();
    EXPECT_EQ(w.shownIds(), QStringList{"b1"});

    // A new filter while a poll is pending: the poll is stopped at once and re-armed by the answer.
    w.time.scheduler.advanceBy(20s);
    w.filters = std::vector<Route>{};
    w.turn();
    EXPECT_FALSE(w.store->isPolling());
    w.last().respond(twoRoutes());
    w.turn();
    // The old poll was due 10 s after the filter change. By now 29 s have passed without a fifth
    // request, so the old timer is really gone and the interval counts from the new answer.
    w.time.scheduler.advanceBy(29s);
    EXPECT_EQ(w.requests(), 4u);
    w.time.scheduler.advanceBy(1s);
    EXPECT_EQ(w.requests(), 5u);
    EXPECT_TRUE(w.last().routeIds.isEmpty());
}

// Equal filters are not merged: the initial filter and both assignments each send a request, three
// in all, although a single turn handles both assignments. The third cancels the second, found at
// index 1.
TEST(ScheduledDeparturesStore, TheSameFilterTwiceSendsTwoRequests) {
    DeparturesWorld w;
    w.turn();
    w.filters = std::vector<Route>{route("A")};
    w.filters = std::vector<Route>{route("A")};
    w.turn();
    ASSERT_EQ(w.requests(), 3u);
    EXPECT_TRUE(*w.backend.departures[1].cancelled);
}

// Destroying the store has to end both kinds of outstanding work: a poll that is armed but not yet
// sent, and a request that is waiting for its answer.
TEST(ScheduledDeparturesStore, DroppingTheStoreStopsPollingAndItsRequest) {
    DeparturesWorld w;
    w.turn();
    w.last().respond(twoRoutes());
    w.turn();
    ASSERT_TRUE(w.store->isPolling());
    w.store.reset();
    w.time.scheduler.advanceBy(10min);
    EXPECT_EQ(w.requests(), 1u) << "no request after the card closed";

    DeparturesWorld inFlight;
    inFlight.turn();
    inFlight.store.reset();
    EXPECT_TRUE(*inFlight.last().cancelled);
}

// A view knows a row only as the raw pointer it got from the model. The store looks up that
// pointer among its rows and publishes its own smart pointer to the same object; clearing the
// focus publishes null.
TEST(ScheduledDeparturesStore, FocusPicksTheStoresRow) {
    DeparturesWorld w;
    w.turn();
    w.last().respond(twoRoutes());
    w.turn();
    auto* shown = w.store->departuresModel()->get(1);
    w.store->focus(shown);
    ASSERT_TRUE(w.store->onFocusScheduledDeparture.get());
    EXPECT_EQ(w.store->onFocusScheduledDeparture.get().get(), shown);
    w.store->clearFocus();
    EXPECT_FALSE(w.store->onFocusScheduledDeparture.get());
}

} // namespace
} // namespace orvel::test
