/*
 * Checks how a JourneySearchStore turns filters, dates and place picks into journey requests, and
 * how it merges, drops or reports the answers. Each test builds a PlannerWorld, whose store talks
 * to hand-driven fakes, and picks out recorded requests to answer or fail them. Searches started
 * by a filter list go out at once, while creation, property changes and answers are handled in a
 * later turn, so tests call turn() before looking at their effects. Request counts are taken just
 * before an action, because the store's first search already left entries in the same list.
 */
#include "PlannerFixtures.h"
#include "RecordingAnalytics.h"

#include "app/common/AnalyticsManager.h"
#include "planner/JourneyListItem.h"
#include "planner/JourneySearchStore.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/VirtualScheduler.h"
#include "search/SearchDestinationStore.h"
#include "search/SearchDestinationViewController.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

using T = JourneyTransportType;

// The number is the SortType value as ManualJourneySource::sent() prints it, so these strings
// match only requests for plain "bicycle".
const QString kFastest = QStringLiteral("bicycle/0");
const QString kSafest = QStringLiteral("bicycle/1");
const QString kLeastEffort = QStringLiteral("bicycle/2");

// The store is built on the scheduler, clock and fakes declared above it and holds on to them, so
// they must outlive it. Each world also swaps the process-wide analytics instance for its own
// recorder.
struct PlannerWorld {
    rx::VirtualScheduler scheduler;
    FakeClock clock{utc(7, 30, 10), &scheduler};
    ManualJourneySource source;
    ManualLocation location;
    NoPlaceSearch placeSearch;
    RecordingAnalytics analytics;
    // Keeps the instance that was installed before, so worlds can nest: a second world in the same
    // test puts the first one's recorder back when it ends.
    AnalyticsUseCase* previousAnalytics = AnalyticsManager::setSharedInstanceForTesting(&analytics);
    std::unique_ptr<JourneySearchStore> store;

    ~PlannerWorld() {
        // The store goes first, while its recorder is still the shared instance; restoring first
        // would let anything it logs on the way out reach the previous one.
        store.reset();
        AnalyticsManager::setSharedInstanceForTesting(previousAnalytics);
    }

    JourneySearchStore& make(std::shared_ptr<const LocationSearchResult> from = place("a", -37.81, 144.96),
                             std::shared_ptr<const LocationSearchResult> to = place("b", -37.85, 144.99)) {
        store = std::make_unique<JourneySearchStore>(std::move(from), std::move(to), std::nullopt, source,
                                                     location, &scheduler, &clock);
        // The place search is wired separately from the constructor, so a store built without
        // make() has no such sources.
        store->setSearchDestinationSources(&placeSearch, &location);
        return *store;
    }
    // Sends a filter list (searching at once) and lets the creation's own search run and be replaced.
    JourneySearchStore& makeWithFilters(std::vector<T> filters) {
        make();
        // Creation queues a search for a later turn. Running it here puts its four requests at the
        // front of the list and keeps it from replacing the filter search sent next.
        scheduler.runPending();
        store->searchFilterChanged.send(std::move(filters));
        return *store;
    }
    // Runs the work that is due now; answers and property changes show their effect only after
    // this.
    void turn() { scheduler.runPending(); }
    QStringList ids() const {
        QStringList out;
        for (const auto& row : store->journeyListItems.get())
            out.append(row->idWithNoOrderIndex());
        return out;
    }
    // Finds the row by the same key the store's rows report, so a trip is recognised whichever
    // profile's answer delivered it.
    std::vector<RouteCondition> badgesOf(const Journey& j) const {
        const QString key = JourneyListItem(j, {}, {}).idWithNoOrderIndex();
        for (const auto& row : store->journeyListItems.get()) {
            if (row->idWithNoOrderIndex() == key)
                return row->routeConditions.get();
        }
        return {RouteCondition::possibleDelays, RouteCondition::possibleDelays}; // not listed
    }
};

// Wraps an HTTP status as the error a request fails with; the failure table uses it to set a 500
// apart from a 404.
APIError status(qint64 code) {
    StatusCodeError error;
    error.statusCode = code;
    return APIError::statusCodeError(error);
}

} // namespace

// Nothing is answered here, so only the first wave of requests is seen. Combined values come
// before single ones: public transport, walk and cycle give "public_transport,bicycle",
// "public_transport,walk", "public_transport", "walk" and then "bicycle/0". Driving is not
// combined with anything, and walk with cycle stays two separate requests.
TEST(JourneyFanOut, EveryFilterListSendsItsTransportValuesInOrder) {
    struct Case {
        std::vector<T> filters;
        QStringList ordinary;
        bool cycling;
    };
    // The ordinary values are listed in sending order, and the flag adds the fastest cycling
    // request after them. T::all stands for every kind, so adding T::walk to it changes nothing.
    const std::vector<Case> cases{
        {{}, {}, false}, // no transport asked for: nothing goes out and loading ends
        {{T::all}, {"public_transport", "walk", "road"}, true},
        {{T::all, T::walk}, {"public_transport", "walk", "road"}, true},
        {{T::publicTransport}, {"public_transport"}, false},
        {{T::walk}, {"walk"}, false},
        {{T::drive}, {"road"}, false},
        {{T::cycle}, {}, true},
        {{T::publicTransport, T::walk}, {"public_transport,walk", "public_transport", "walk"}, false},
        {{T::publicTransport, T::drive}, {"public_transport", "road"}, false},
        {{T::publicTransport, T::cycle}, {"public_transport,bicycle", "public_transport"}, true},
        {{T::walk, T::cycle}, {"walk"}, true},
        {{T::drive, T::cycle}, {"road"}, true},
        {{T::publicTransport, T::walk, T::cycle},
         {"public_transport,bicycle", "public_transport,walk", "public_transport", "walk"},
         true},
        {{T::publicTransport, T::walk, T::drive},
         {"public_transport,walk", "public_transport", "walk", "road"},
         false},
        {{T::publicTransport, T::walk, T::drive, T::cycle},
         {"public_transport,bicycle", "public_transport,walk", "public_transport", "walk", "road"},
         true},
    };
    for (const Case& c : cases) {
        PlannerWorld w;
        w.makeWithFilters({T::unknown}); // a list of no case first, so every case list is new
        // Index of the first request belonging to the case; the earlier ones come from creation
        // and from the T::unknown list.
        const std::size_t before = w.source.requests.size();
        w.store->searchFilterChanged.send(c.filters);
        QStringList expected = c.ordinary;
        if (c.cycling)
            expected.append(kFastest);
        EXPECT_EQ(w.source.sent(before), expected) << expected.join(' ').toStdString();
        // Nothing has answered yet; an empty list asked nothing, so it has nothing to wait for and
        // shows no endless placeholder.
        EXPECT_EQ(w.store->isLoading.get(), !c.filters.empty()) << expected.join(' ').toStdString();
        for (std::size_t i = before; i < w.source.requests.size(); ++i) {
            // With no date chosen the search is by departure, and a request carries one of the two
            // times, not both.
            EXPECT_TRUE(w.source.requests[i].departingAt.has_value());
            EXPECT_FALSE(w.source.requests[i].arrivingBy.has_value());
        }
    }
}

// Cycling is asked in two waves: the fastest profile goes out with the ordinary requests, and its
// answer triggers the other two.
TEST(JourneyFanOut, TheSaferAndFlatterProfilesAreAskedOnlyAfterTheFastestAnswered) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk, T::cycle});
    // Walk and cycle send exactly two requests. After the four from creation the list holds six,
    // so start is 4, the walk request.
    const std::size_t start = w.source.requests.size() - 2;
    EXPECT_EQ(w.source.sent(start), (QStringList{"walk", kFastest}));
    EXPECT_TRUE(store.isLoading.get());

    const Journey bike = journey(T::cycle, 0, 30);
    w.source.last("bicycle").succeed(answerOf({bike}));
    w.turn();
    EXPECT_EQ(w.source.sent(start), (QStringList{"walk", kFastest, kSafest, kLeastEffort}));
    // The first answer ends loading, although the walk request and the two new profiles are still
    // open.
    EXPECT_FALSE(store.isLoading.get());
    EXPECT_EQ(w.analytics.named, QStringList{"routes_returned_calculated"});
    ASSERT_TRUE(w.analytics.events.back().second.has_value());
    EXPECT_EQ(w.analytics.events.back().second->value("number_of_routes_returned").toLongLong(), 1);

    w.source.last("bicycle", SortType::sortBySafest).succeed(answerOf({journey(T::cycle, 5, 40)}));
    w.source.last("bicycle", SortType::sortByLeastEffort).succeed(answerOf({}));
    w.turn();
    EXPECT_EQ(w.analytics.named.size(), 3);
    // Each profile's answer logs its own event, and the count covers the trips gathered so far:
    // one fastest, one safest and none from the last answer make 2, not the 0 of that answer
    // alone.
    EXPECT_EQ(w.analytics.events.back().second->value("number_of_routes_returned").toLongLong(), 2);
}

// The merge runs again after each answer, so badges must not be added twice. A profile's badge
// goes to the first trip of its answer: shared leads the fastest and safest answers and gets two
// badges, while second leads only the least-effort answer and gets one, though it is in all three.
TEST(JourneyMerge, ATripOfSeveralProfilesIsListedOnceWithEachBadgeOnceHoweverOftenTheMergeRuns) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::cycle});
    const Journey shared = journey(T::cycle, 0, 30);
    const Journey second = journey(T::cycle, 10, 31);
    // The same trip as the first of two profiles, and a second trip present in all three.
    w.source.last("bicycle").succeed(answerOf({shared, second}));
    w.turn();
    w.source.last("bicycle", SortType::sortBySafest).succeed(answerOf({shared, second}));
    w.turn();
    w.source.last("bicycle", SortType::sortByLeastEffort).succeed(answerOf({second}));
    w.turn();

    EXPECT_EQ(store.journeyListItems.get().size(), 2u);
    EXPECT_EQ(w.badgesOf(shared),
              (std::vector<RouteCondition>{RouteCondition::fastest, RouteCondition::leastCongested}));
    EXPECT_EQ(w.badgesOf(second), (std::vector<RouteCondition>{RouteCondition::leastEffort}));
    // The listed rows are the fastest profile's own objects.
    for (const auto& row : store.journeyListItems.get()) {
        const auto& fastest = store.journeyFastestListItems();
        EXPECT_NE(std::find(fastest.begin(), fastest.end(), row), fastest.end());
    }
}

// Covers two merge rules at once: a delay badge survives repeated merges without doubling, and
// when an ordinary and a cycling answer hold the same trip, the cycling row is the one listed.
TEST(JourneyMerge, ADelayBadgeStaysSingleAndACyclingRowWinsOverTheSameOrdinaryTrip) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::publicTransport, T::cycle});
    JourneyDeparture delayed;
    delayed.routeId = QStringLiteral("r1");
    // One disruption on the bus leg's departure is enough for the possibleDelays badge.
    delayed.disruptionIds = {QStringLiteral("d1")};
    // A cycling trip with a disrupted leg that is not the first cycle-only row anywhere.
    const Journey mixed =
        journey(T::cycle, 0, 50, {leg(JourneyLegType::cycle, 600), leg(JourneyLegType::bus, 2400, delayed)});
    const Journey first = journey(T::cycle, 2, 20);
    const Journey other = journey(T::cycle, 3, 25);

    // The ordinary answer comes first, so its row for this trip is already listed when the cycling
    // answer brings the same trip and has to take its place.
    w.source.last("public_transport,bicycle").succeed(answerOf({other}));
    w.turn();
    w.source.last("bicycle").succeed(answerOf({first, other}));
    w.turn();
    w.source.last("bicycle", SortType::sortBySafest).succeed(answerOf({mixed}));
    w.turn();
    w.source.last("bicycle", SortType::sortByLeastEffort).succeed(answerOf({mixed}));
    w.turn();

    // The trip leads both the safest and the least-effort answers, yet its bus leg keeps it from
    // either profile badge. It is merged twice and still shows a single delay badge.
    EXPECT_EQ(w.badgesOf(mixed), std::vector<RouteCondition>{RouteCondition::possibleDelays});
    EXPECT_EQ(w.ids().count(JourneyListItem(other, {}, {}).idWithNoOrderIndex()), 1);
    const auto& cycleRows = store.journeyCycleListItems.get();
    const QString otherKey = JourneyListItem(other, {}, {}).idWithNoOrderIndex();
    const auto listed = std::find_if(store.journeyListItems.get().begin(), store.journeyListItems.get().end(),
                                     [&](const auto& row) { return row->idWithNoOrderIndex() == otherKey; });
    ASSERT_NE(listed, store.journeyListItems.get().end());
    // Looks for the listed row itself among the cycling rows; an equal row made from the ordinary
    // answer would not be found.
    EXPECT_NE(std::find(cycleRows.begin(), cycleRows.end(), *listed), cycleRows.end());
}

TEST(JourneySearchLifecycle, ALateAnswerOfASupersededSearchNeverReachesTheList) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::publicTransport});
    // Copied rather than kept as a reference, because the next search appends to the request list
    // and may move its elements. The copy still shares the answer subject and the cancelled flag
    // with the recorded request.
    const JourneyRequest old = w.source.last("public_transport");
    store.searchFilterChanged.send({T::publicTransport, T::cycle});
    EXPECT_TRUE(*old.cancelled);

    old.succeed(answerOf({journey(T::publicTransport, 0, 40)}));
    w.turn();
    EXPECT_TRUE(store.journeyListItems.get().empty());
    // The old answer must not end the loading state of the new search either.
    EXPECT_TRUE(store.isLoading.get());

    w.source.last("public_transport").succeed(answerOf({journey(T::publicTransport, 5, 41)}));
    w.turn();
    EXPECT_EQ(store.journeyListItems.get().size(), 1u);
    EXPECT_FALSE(store.isLoading.get());
}

// Cancelling a request is not enough here: its answer has already been sent and waits in the
// scheduler, so a new search must also discard queued results.
TEST(JourneySearchLifecycle, AnAnswerDeliveredButNotYetHandledIsDroppedByANewSearch) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk});
    w.source.last("walk").succeed(answerOf({journey(T::walk, 0, 40)}));
    // The answer waits for the next turn; the traveller changes the filters first.
    store.searchFilterChanged.send({T::drive});
    w.turn();
    EXPECT_TRUE(store.journeyListItems.get().empty());
}

// Each row runs in a fresh world after its filter search went out. An error is expected only when
// the search ends with nothing to show for it; a single answer, or a 500 while another request is
// open, leaves it unset.
TEST(JourneySearchFailures, LoadingAlwaysEndsAndASearchThatGotNothingShowsAnError) {
    struct Case {
        const char* name;
        std::vector<T> filters;
        std::function<void(PlannerWorld&)> act;
        bool loading;
        bool error;
        std::size_t rows;
    };
    const Journey walk = journey(T::walk, 0, 40);
    const std::vector<Case> cases{
        {"a 500 ends loading at once, the other request still running",
         {T::walk, T::drive},
         [](PlannerWorld& w) { w.source.last("walk").fail(status(500)); },
         false,
         false,
         0},
        {"every ordinary request failing otherwise ends loading with an error",
         {T::walk, T::drive},
         [](PlannerWorld& w) {
             // Neither failure is a 500, so the search waits for both before it ends loading and
             // sets the error.
             w.source.last("walk").fail(status(404));
             w.source.last("road").fail(APIError::badData());
         },
         false,
         true,
         0},
        {"one answer and one failure: no error",
         {T::walk, T::drive},
         [walk](PlannerWorld& w) {
             w.source.last("walk").succeed(answerOf({walk}));
             w.source.last("road").fail(APIError::unauthorized());
         },
         false,
         false,
         1},
        {"a failed fastest cycling profile sets the error",
         {T::cycle},
         [](PlannerWorld& w) { w.source.last("bicycle").fail(status(503)); },
         false,
         true,
         0},
        {"a cycling search whose request completes without an answer stops loading",
         {T::cycle},
         [](PlannerWorld& w) {
             // Completes without sending a value, which is neither an answer nor a failure:
             // loading must still end, and no error is set.
             w.source.last("bicycle").answer->complete(rx::Completion<AnyError>::finished());
         },
         false,
         false,
         0},
        {"a failed safest profile changes nothing",
         {T::cycle},
         [](PlannerWorld& w) {
             w.source.last("bicycle").succeed(answerOf({journey(T::cycle, 0, 30)}));
             // The safest request exists only once the fastest answer has been handled; without
             // this turn last() would find none and throw.
             w.turn();
             w.source.last("bicycle", SortType::sortBySafest).fail(status(500));
         },
         false,
         false,
         1},
    };
    for (const Case& c : cases) {
        PlannerWorld w;
        w.makeWithFilters(c.filters);
        c.act(w);
        w.turn();
        EXPECT_EQ(w.store->isLoading.get(), c.loading) << c.name;
        EXPECT_EQ(w.store->error.get().has_value(), c.error) << c.name;
        EXPECT_EQ(w.store->journeyListItems.get().size(), c.rows) << c.name;
    }
}

// Follows one failure through to recovery: the failed fastest profile holds back the second wave,
// and refresh() starts a new search.
TEST(JourneySearchFailures, AFailedFastestProfileAsksNoOtherProfileAndRetryClearsRefreshingWithLoading) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::cycle});
    w.source.last("bicycle").fail(status(500));
    w.turn();
    EXPECT_EQ(w.source.sent().count(kSafest), 0);
    ASSERT_TRUE(store.error.get().has_value());

    store.refresh();
    EXPECT_TRUE(store.isRefreshing.get());
    EXPECT_FALSE(store.error.get().has_value()); // a new search clears it
    // refresh() sends its request at once, so the last cycling request is already the new one and
    // not the one that failed.
    w.source.last("bicycle").succeed(answerOf({journey(T::cycle, 0, 30)}));
    w.turn();
    EXPECT_FALSE(store.isLoading.get());
    EXPECT_FALSE(store.isRefreshing.get());
}

// A repeated search is recognised by its inputs and the current minute, so assigning an unchanged
// value does nothing until the clock moves into another minute.
TEST(JourneySearchInputs, ACreatedStoreSearchesOnceWithAllAndRepeatsOnlyAfterTheMinuteChanged) {
    PlannerWorld w;
    auto& store = w.make();
    EXPECT_TRUE(w.source.requests.empty()); // a later turn
    w.turn();
    EXPECT_EQ(w.source.sent(), (QStringList{"public_transport", "walk", "road", kFastest}));

    const std::size_t before = w.source.requests.size();
    store.sortType = SortType::sortByFastest; // same value, same minute
    w.turn();
    EXPECT_EQ(w.source.requests.size(), before);

    // The clock follows the scheduler: from 07:30:10 to 07:31:10, which is a new minute.
    w.scheduler.advanceBy(60s);
    store.sortType = SortType::sortByFastest;
    w.turn();
    EXPECT_GT(w.source.requests.size(), before);

    const std::size_t afterMinute = w.source.requests.size();
    store.sortType = SortType::sortBySafest; // a different sort re-runs the same search
    w.turn();
    // Even when sorting by safest, the fastest cycling profile is asked first; the chosen sort
    // does not change the first wave.
    EXPECT_EQ(w.source.sent(afterMinute), (QStringList{"public_transport", "walk", "road", kFastest}));
}

// Arriving by a time fills arrivingBy alone. Until a date is selected the clock's present time
// stands in for it.
TEST(JourneySearchInputs, ArriveByTakesTheChosenTimeOrNowAsTheArrivalOnly) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk});
    store.dateSelectionType = DateSelectionType::arriveBy;
    w.turn();
    EXPECT_FALSE(w.source.requests.back().departingAt.has_value());
    EXPECT_EQ(w.source.requests.back().arrivingBy, w.clock.now());

    const QDateTime chosen = utc(9, 45);
    store.selectedDate = chosen;
    w.turn();
    EXPECT_EQ(w.source.requests.back().arrivingBy, chosen);
    EXPECT_FALSE(w.source.requests.back().departingAt.has_value());
}

// An unchanged list is dropped, and a list sent while an end has no coordinate is remembered but
// asks nothing.
TEST(JourneySearchInputs, TheSameFilterListTwiceSearchesOnceAndWithAnEndMissingNotAtAll) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk});
    const std::size_t once = w.source.requests.size();
    store.searchFilterChanged.send({T::walk});
    EXPECT_EQ(w.source.requests.size(), once);

    // A second world beside the first: it is destroyed first, so the shared analytics instances
    // are restored in the right order.
    PlannerWorld lonely;
    auto& alone = lonely.make(nullptr, place("b", 1, 2)); // no origin and no position
    lonely.turn();
    alone.searchFilterChanged.send({T::drive});
    EXPECT_EQ(alone.filters(), std::vector<T>{T::drive});
    EXPECT_TRUE(lonely.source.requests.empty());
    // No request was ever sent by this store, which is what makes this true; compare the last
    // test, where empty answers leave it false.
    EXPECT_TRUE(alone.hasNoJourneyFound());
}

// Both ends change, and each change starts its own search. With only walk asked for, a search is
// one request, so two are added and just the later one stays alive.
TEST(JourneySearchInputs, SwapSearchesTwiceAndTheSecondSearchReplacesTheFirst) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk});
    auto a = store.fromDestination.get();
    auto b = store.toDestination.get();
    const std::size_t before = w.source.requests.size();
    store.swapToAndFromDestinations();
    EXPECT_EQ(store.fromDestination.get(), b);
    EXPECT_EQ(store.toDestination.get(), a);
    w.turn();
    ASSERT_EQ(w.source.requests.size(), before + 2);
    EXPECT_TRUE(*w.source.requests[before].cancelled);
    EXPECT_FALSE(*w.source.requests[before + 1].cancelled);
}

TEST(JourneySearchInputs, APickedPlaceFillsTheEndBeingEditedAndClosesTheSheet) {
    PlannerWorld w;
    // The position is known before the store is made, so a missing origin resolves to it at
    // creation.
    w.location.location.send(Coordinate{-37.8, 144.9});
    auto& store = w.make(nullptr, place("b", -37.85, 144.99)); // the origin is the traveller's position
    ASSERT_TRUE(store.fromDestinationIsUserLocation());
    w.turn();

    store.presentSearch(JourneySearchStore::SearchResultFor::from);
    EXPECT_TRUE(store.isSearchPresented.get());
    // An end that is the traveller's position opens with empty text, while a named place opens
    // with its name, here "b name".
    EXPECT_TRUE(store.searchDestinationStore().searchText.get().isEmpty());
    EXPECT_TRUE(store.allowsUserLocationSelectionInSearch());
    store.presentSearch(JourneySearchStore::SearchResultFor::to);
    EXPECT_EQ(store.searchDestinationStore().searchText.get(), QStringLiteral("b name"));
    EXPECT_FALSE(store.allowsUserLocationSelectionInSearch());

    // The most recent presentSearch call decides which end a pick fills, so the origin is opened
    // again after the check of the destination.
    store.presentSearch(JourneySearchStore::SearchResultFor::from);
    auto picked = place("c", -37.7, 145.0);
    const std::size_t before = w.source.requests.size();
    store.selectedSearchResult.send(picked);
    w.turn();
    EXPECT_EQ(store.fromDestination.get(), picked);
    EXPECT_EQ(store.toDestination.get()->id(), QStringLiteral("b"));
    EXPECT_FALSE(store.isSearchPresented.get());
    // The earlier turn writes the pick into the origin; this one gives the search started by that
    // change time to go out before requests are counted.
    w.turn();
    EXPECT_GT(w.source.requests.size(), before);
}

// Picks come from sheets that may still send after they are closed or replaced, so the store must
// listen to one open sheet at most.
TEST(JourneySearchInputs, OnlyTheOpenPlaceSheetFillsAnEnd) {
    PlannerWorld w;
    auto& store = w.make();
    w.turn();
    const auto from = store.fromDestination.get();
    SearchDestinationViewController first;
    SearchDestinationViewController second;

    // A closed sheet's picks no longer reach the store.
    store.presentSearch(JourneySearchStore::SearchResultFor::from);
    store.pickPlacesFrom(&first);
    // Closing is done by writing the flag alone, and that has to end the subscription to the
    // sheet.
    store.isSearchPresented = false;
    first.selectedSearchResult.send(place("late", -37.7, 145.0));
    w.turn();
    EXPECT_EQ(store.fromDestination.get(), from);

    // A sheet opened again replaces the last one's subscription.
    store.presentSearch(JourneySearchStore::SearchResultFor::from);
    store.pickPlacesFrom(&first);
    // No close in between: subscribing to the second sheet must by itself drop the first.
    store.pickPlacesFrom(&second);
    first.selectedSearchResult.send(place("stale", -37.7, 145.0));
    w.turn();
    EXPECT_EQ(store.fromDestination.get(), from);
    const auto picked = place("c", -37.7, 145.0);
    second.selectedSearchResult.send(picked);
    w.turn();
    EXPECT_EQ(store.fromDestination.get(), picked);
    EXPECT_FALSE(store.isSearchPresented.get());
}

// Every kind of input is tried after reset(): a changed end, a filter list and a picked place.
TEST(JourneySearchLifecycle, AfterResetNoInputStartsASearchAndRunningRequestsAreCancelled) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk});
    const JourneyRequest running = w.source.last("walk");
    store.reset();
    EXPECT_TRUE(*running.cancelled);
    const std::size_t before = w.source.requests.size();
    store.toDestination = place("z", 1, 1);
    store.searchFilterChanged.send({T::drive});
    store.selectedSearchResult.send(place("y", 2, 2));
    // Two minutes run any delayed work and pass a minute boundary, so a search held back by time
    // would show up here.
    w.scheduler.advanceBy(120s);
    EXPECT_EQ(w.source.requests.size(), before);
    // The pick was ignored altogether, not merely left without a search.
    EXPECT_EQ(store.fromDestination.get()->id(), QStringLiteral("a"));
}

// Counts the tokens its callers still hold: the work a token stands for may have run long ago,
// but a token kept is memory kept.
class TokenCountingScheduler final : public rx::Scheduler {
public:
    // Keeps a reference, so the wrapped scheduler must outlive this one.
    explicit TokenCountingScheduler(rx::Scheduler& inner)
        : m_inner(inner) {}
    TimePoint now() const override { return m_inner.now(); }
    rx::AnyCancellable scheduleAfter(Duration delay, std::function<void()> work) override {
        return counted(m_inner.scheduleAfter(delay, std::move(work)));
    }
    rx::AnyCancellable scheduleRepeating(Duration interval, std::function<void()> work) override {
        return counted(m_inner.scheduleRepeating(interval, std::move(work)));
    }
    int held() const { return *m_held; }

private:
    // Counts up now and down when the returned token's closure runs, so the number is right only
    // if that happens once per token. The real token sits in a shared pointer so that the closure
    // can be copied without copying the token.
    rx::AnyCancellable counted(rx::AnyCancellable token) {
        ++*m_held;
        auto inner = std::make_shared<rx::AnyCancellable>(std::move(token));
        return rx::AnyCancellable([inner, held = m_held] {
            --*held;
            inner->cancel();
        });
    }
    rx::Scheduler& m_inner;
    // Shared with the closures, so a token released after this scheduler is gone still has a
    // counter to change.
    std::shared_ptr<int> m_held = std::make_shared<int>(0);
};

TEST(JourneySearchLifecycle, SearchesTriggeredByInputsDoNotPileUpTokens) {
    PlannerWorld w;
    TokenCountingScheduler counting(w.scheduler);
    // Built directly because make() would hand over the plain scheduler. Declared after the
    // counter and the world, it is destroyed before both.
    JourneySearchStore store(place("a", -37.81, 144.96), place("b", -37.85, 144.99), std::nullopt, w.source,
                             w.location, &counting, &w.clock);
    w.turn();
    const std::size_t perSearch = w.source.requests.size();
    // Tokens held once creation's search is out are the baseline for the store's lasting
    // subscriptions.
    const int settled = counting.held();
    for (int i = 0; i < 40; ++i) {
        // Each round uses a new id and latitude, from -37.8 down to -37.839, so no edit is dropped
        // as a repeat.
        store.toDestination = place(QStringLiteral("to%1").arg(i), -37.8 - i * 0.001, 145.0);
        w.turn();
    }
    // Creation's search plus 40 edits make 41, each sending the same number of requests.
    EXPECT_EQ(w.source.requests.size(), perSearch * 41) << "every edit searched";
    // Keeping one token per edit would add about 40, so a margin of two still exposes growth.
    EXPECT_LE(counting.held(), settled + 2) << "a token per finished trigger is kept";
}

// The flag tells that nothing could be asked, not that the list is empty: once a request went out
// it stays false, even when the answer holds no journeys.
TEST(JourneySearchLifecycle, NoJourneysFoundOnlyBeforeAnySearchSentARequest) {
    PlannerWorld w;
    auto& store = w.makeWithFilters({T::walk});
    EXPECT_FALSE(store.hasNoJourneyFound());
    w.source.last("walk").succeed(answerOf({}));
    w.turn();
    EXPECT_FALSE(store.hasNoJourneyFound()); // a search ran; its answers were empty
    EXPECT_TRUE(store.journeyListItems.get().empty());
    EXPECT_FALSE(store.isLoading.get());
}
