/*
 * Drives the journey planner's logic without a user interface: the transport pills, the results
 * list, the time sheet, the draggable trip card and the trip details. The tests that need a store
 * take it from a ScreenWorld, whose scheduler, clock and journey source they move by hand. The
 * usual path is to set the search type, bind the store, run the pending work, succeed or fail a
 * recorded request, run the pending work again and then read the controller. Work waiting on the
 * scheduler is not seen until runPending, so checks made without it cover what must happen at
 * once. Analytics, the link opener, the main bundle and the shared alert and sheet publishers are
 * process-wide, so replacements last only while a test needs them.
 */
#include "PlannerFixtures.h"
#include "RecordingAnalytics.h"

#include "app/common/AnalyticsManager.h"
#include "app/common/Bundle.h"
#include "app/common/LocalizedString.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UrlOpener.h"
#include "app/kit/OrvelColors.h"
#include "favourites/FavouriteManager.h"
#include "planner/JourneyCardGesture.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneyDetailsController.h"
#include "planner/JourneyListItem.h"
#include "planner/JourneyPlannerController.h"
#include "planner/JourneyPlannerRules.h"
#include "planner/JourneyTimePickerState.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {
using T = JourneyTransportType;
using L = JourneyLegType;
using Mode = JourneyCardGesture::Mode;

// One planner store with hand-driven surroundings. Member order matters: the clock takes the
// scheduler's address, and the store is built in the constructor body, once the things it refers
// to exist. Controllers keep a raw pointer to the store, so declare them after the world and they
// are destroyed before it.
struct ScreenWorld {
    rx::VirtualScheduler scheduler;
    FakeClock clock{utc(7, 30, 10), &scheduler};
    ManualJourneySource source;
    ManualLocation location;
    NoPlaceSearch placeSearch;
    RecordingAnalytics analytics;
    // Swaps the process-wide instance and keeps the old one for the destructor. The recorder is
    // declared on the line before, so it is already constructed when its address is handed over.
    AnalyticsUseCase* previousAnalytics = AnalyticsManager::setSharedInstanceForTesting(&analytics);
    std::vector<QUrl> opened;
    // A link is recorded before the answer is given, so refused links appear in the list too. The
    // lambda holds this, so the world has to stay at one address for as long as the opener is
    // installed.
    UrlOpener::Function previousOpener = UrlOpener::setOpenerForTesting([this](const QUrl& url) {
        opened.push_back(url);
        return acceptsLinks;
    });
    // Read each time a link is opened, not when the opener is installed, so a test can turn it off
    // after building the world.
    bool acceptsLinks = true;
    std::unique_ptr<JourneySearchStore> store;
    std::vector<std::shared_ptr<JourneyDetailItem>> chosen;

    // The origin can be replaced, and a null one gives a store with nowhere to start from. The
    // destination is fixed.
    ScreenWorld(std::shared_ptr<const LocationSearchResult> from = place("a", -37.81, 144.96)) {
        store = std::make_unique<JourneySearchStore>(std::move(from), place("b", -37.85, 144.99),
                                                     std::nullopt, source, location, &scheduler, &clock);
        store->setSearchDestinationSources(&placeSearch, &location);
        // Stands in for the screen that would show the card: a trip that reaches this list was
        // opened inside the app rather than handed to a maps link.
        store->onJourneyDetailItemSelected = [this](const std::shared_ptr<JourneyDetailItem>& item) {
            chosen.push_back(item);
        };
    }
    // The store goes first, while its source, location and clock are still alive. The globals are
    // then put back, or the next test would call into destroyed objects. Worlds that live side by
    // side each restore what they found, which works because scopes destroy them in reverse order.
    ~ScreenWorld() {
        store.reset();
        UrlOpener::setOpenerForTesting(previousOpener);
        AnalyticsManager::setSharedInstanceForTesting(previousAnalytics);
    }
};

} // namespace

// A tap on a pill that is off appends it, and a tap on one that is on removes it. Removing the
// last one falls back to all, and all never stands beside another pill. So walk, then cycle gives
// {walk, cycle}, and tapping walk again leaves {cycle}.
TEST(TransportPills, TapsKeepASelectionInSwitchOnOrderNeverEmptyAndAllOnlyAlone) {
    struct Case {
        std::vector<T> before;
        T tapped;
        std::vector<T> after;
    };
    // The expected vectors are compared element by element, so order counts. Drive tapped after
    // {publicTransport, cycle} must come last, although no pill was switched off in between.
    const std::vector<Case> cases{
        {{T::all}, T::walk, {T::walk}},
        {{T::walk}, T::walk, {T::all}},
        {{T::walk}, T::cycle, {T::walk, T::cycle}},
        {{T::walk, T::cycle}, T::walk, {T::cycle}},
        {{T::publicTransport, T::cycle}, T::drive, {T::publicTransport, T::cycle, T::drive}},
        {{T::publicTransport, T::cycle, T::drive}, T::publicTransport, {T::cycle, T::drive}},
        {{T::walk, T::drive}, T::all, {T::all}},
        {{T::all}, T::all, {T::all}},
    };
    // toggleFilter is a pure function of the old selection and the tapped pill, so no store or
    // controller is needed here.
    for (const Case& c : cases)
        EXPECT_EQ(toggleFilter(c.before, c.tapped), c.after);
}

// Checks the rule first on firstFilters alone, then through real controllers that share a store.
// The mode may fill the selection only while nobody has chosen; after that the store's own filters
// win.
TEST(PlannerScreen, TheFirstSelectionComesFromTheModeOnceAndIsNeverSentAgain) {
    EXPECT_EQ(firstFilters({T::all}, false, JourneySearchType::cycle).selection, std::vector<T>{T::cycle});
    // An empty selection counts as not chosen yet, just as a lone all does, so the mode's filter
    // is sent.
    EXPECT_TRUE(firstFilters({}, false, JourneySearchType::publicTransport).send);
    const FirstFilters kept = firstFilters({T::walk}, false, JourneySearchType::cycle);
    EXPECT_EQ(kept.selection, std::vector<T>{T::walk});
    EXPECT_FALSE(kept.send);
    // The same {all} as in the first check, but with the flag set. The selection alone cannot tell
    // an untouched default from a deliberate return to all, so the flag decides: all stays and
    // nothing is sent.
    const FirstFilters chosen = firstFilters({T::all}, true, JourneySearchType::cycle);
    EXPECT_EQ(chosen.selection, std::vector<T>{T::all});
    EXPECT_FALSE(chosen.send);

    ScreenWorld w;
    JourneyPlannerController controller;
    // The mode is set before the store because binding the store is what applies it. No pending
    // work is run before the checks, so the filter and its one bicycle request must be out by the
    // time setStore returns.
    controller.setSearchType(int(JourneySearchType::cycle));
    controller.setStore(w.store.get());
    EXPECT_EQ(w.store->filters(), std::vector<T>{T::cycle});
    EXPECT_EQ(w.source.sent(), QStringList{"bicycle/0"});

    // The traveller goes back to all; the screen is rebuilt with the same store and its mode.
    controller.tapFilter(QStringLiteral("all"));
    // Both controllers are bound to one store at the same time, so the fact that a first selection
    // was already made has to outlive the controller that made it.
    JourneyPlannerController rebuilt;
    rebuilt.setSearchType(int(JourneySearchType::cycle));
    rebuilt.setStore(w.store.get());
    // Repeating the mode on a controller that is already bound must not bring cycle back either.
    controller.setSearchType(int(JourneySearchType::cycle));
    EXPECT_EQ(w.store->filters(), std::vector<T>{T::all});
    EXPECT_EQ(rebuilt.activeFilterNames(), QStringList{"all"});
}

// Three worlds cover the outcomes: one failed request beside a successful one, a failure with
// nothing else to show, and a search that cannot start.
TEST(PlannerScreen, ResultsShowLoadingThenTheListEvenWhenACyclingProfileFailed) {
    ScreenWorld w;
    JourneyPlannerController controller;
    controller.setSearchType(int(JourneySearchType::all));
    controller.setStore(w.store.get());
    EXPECT_EQ(controller.resultsState(), JourneyPlannerController::ResultsState::Loading);
    // The screen hears of the results view only when it changes.
    std::vector<JourneyPlannerController::ResultsState> told;
    // The lambda reads the state back from the controller instead of taking it from the signal, so
    // it also proves that the new state is readable by the time the signal goes out.
    QObject::connect(&controller, &JourneyPlannerController::resultsStateChanged,
                     [&] { told.push_back(controller.resultsState()); });
    w.scheduler.runPending(); // the store's own first search replaces the screen's
    EXPECT_TRUE(told.empty()) << "still loading, told " << told.size() << " times";

    // The bicycle request fails while the walk request brings one trip. Trips take precedence: the
    // store still holds the error, yet the screen shows the list.
    StatusCodeError status;
    status.statusCode = 502;
    w.source.last("bicycle").fail(APIError::statusCodeError(status));
    w.source.last("walk").succeed(answerOf({journey(T::walk, 0, 40)}));
    w.scheduler.runPending();
    ASSERT_TRUE(w.store->error.get().has_value());
    EXPECT_EQ(controller.resultsState(), JourneyPlannerController::ResultsState::List);
    EXPECT_EQ(controller.results()->count(), 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), JourneyPlannerController::ResultsState::List);
    // adjacent_find returns the end when no two neighbours are equal. States on the way to List
    // are allowed, as long as none is announced twice in a row.
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end()) << "a state told twice in a row";

    // With the cycle mode the failed bicycle request leaves no trips to fall back on, so the same
    // 502 now leads to the error view.
    ScreenWorld nothing;
    JourneyPlannerController failed;
    failed.setSearchType(int(JourneySearchType::cycle));
    failed.setStore(nothing.store.get());
    nothing.scheduler.runPending();
    nothing.source.last("bicycle").fail(APIError::statusCodeError(status));
    nothing.scheduler.runPending();
    EXPECT_EQ(failed.resultsState(), JourneyPlannerController::ResultsState::Error);

    // Without an origin the screen must go straight to the empty view and its text. Nothing is run
    // on the scheduler first, so a Loading state that waits for a search would fail here.
    ScreenWorld lonely(nullptr);
    JourneyPlannerController empty;
    empty.setSearchType(int(JourneySearchType::all));
    empty.setStore(lonely.store.get());
    EXPECT_EQ(empty.resultsState(), JourneyPlannerController::ResultsState::NoJourneys);
    EXPECT_EQ(empty.noJourneysText(), LocalizedString::Journey::search_criteria_not_met());
}

// Only a failure on the backend's pinned certificate raises the update alert, whose button searches
// again; any other failure shows the error view alone, and a cancelled request shows nothing.
TEST(PlannerScreen, APinningFailureRaisesTheUpdateAlertWhoseButtonSearchesAgain) {
    // Builds a transport error of the given kind with an empty message, so the kind is what sets
    // these cases apart.
    const auto urlError = [](net::UrlError::Kind kind) { return AnyError(net::UrlError(kind, QString())); };
    struct Case {
        const char* name;
        std::vector<JourneyTransportType> filters;
        AnyError failure;
        bool alert;
        bool errorView;
    };
    // The alert and the error view are expected separately, since an ordinary failure shows the
    // view without the alert. The two-filter case also checks that two pinning failures in one
    // search raise one alert, not two.
    const std::vector<Case> cases{
        {"pinning, cycling",
         {T::cycle},
         urlError(net::UrlError::Kind::serverCertificateUntrusted),
         true,
         true},
        {"pinning, every ordinary request",
         {T::walk, T::drive},
         urlError(net::UrlError::Kind::serverCertificateUntrusted),
         true,
         true},
        {"status 500",
         {T::cycle},
         AnyError(APIError::statusCodeError(StatusCodeError::fromResponse(500, std::nullopt))),
         false,
         true},
        {"no connection", {T::walk}, urlError(net::UrlError::Kind::notConnectedToInternet), false, true},
        {"cancelled", {T::cycle}, urlError(net::UrlError::Kind::cancelled), false, false},
    };
    // Without a store page the alert's button only runs its after-update action.
    Bundle::setMainForTesting(std::make_shared<const Bundle>());
    // Declared before the subscription that writes into it, so it is destroyed after it. One
    // recording serves all the cases, which is why each of them starts by clearing the list.
    std::vector<OrvelAlert::Alert> alerts;
    rx::AnyCancellable recording = OrvelAlert::presentAlertPublisher().sink(
        [&alerts](const OrvelAlert::Alert& alert) { alerts.push_back(alert); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        ScreenWorld w;
        JourneyPlannerController controller;
        controller.setSearchType(int(JourneySearchType::all));
        controller.setStore(w.store.get());
        w.scheduler.runPending();
        // The filters are sent straight into the store's subject, bypassing the pills, and the
        // next run lets the search they cause go out.
        w.store->searchFilterChanged.send(c.filters);
        w.scheduler.runPending();
        const std::size_t before = w.source.requests.size();
        // Fails just the newest search. Cycle makes one request and other filters make one each,
        // so with five requests recorded, walk and drive fail indices 3 and 4. Earlier requests
        // belong to searches already replaced.
        for (std::size_t i = before - (c.filters.front() == T::cycle ? 1 : c.filters.size()); i < before; ++i)
            w.source.requests[i].fail(c.failure);
        w.scheduler.runPending();

        EXPECT_EQ(controller.resultsState() == JourneyPlannerController::ResultsState::Error, c.errorView);
        // Has to stop the test when it fails, because the lines below index the first alert.
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
        if (!c.alert)
            continue;
        EXPECT_EQ(alerts[0].id, OrvelAlert::OrvelAlertId::searchDestination);
        EXPECT_TRUE(alerts[0].cancelAction.has_value()) << "not forced: the alert can be closed";
        ASSERT_TRUE(alerts[0].primaryAction && alerts[0].primaryAction->handler);
        // Presses the button by calling its handler directly. The new requests and the Loading
        // state are checked without running the scheduler, so both must follow from the call
        // itself.
        alerts[0].primaryAction->handler();
        EXPECT_GT(w.source.requests.size(), before) << "the button searches again";
        EXPECT_EQ(controller.resultsState(), JourneyPlannerController::ResultsState::Loading);
    }
    // A screen shown over a store that already failed so raises the alert at once.
    alerts.clear();
    ScreenWorld w;
    // The error is placed in the store before the controller is bound, so the controller has to
    // act on the value it finds and not only on later changes.
    w.store->error = urlError(net::UrlError::Kind::serverCertificateUntrusted);
    JourneyPlannerController controller;
    controller.setStore(w.store.get());
    EXPECT_EQ(alerts.size(), 1u);
    Bundle::setMainForTesting(nullptr);
}

// A favourite picked in the place search fills the end being edited and closes the sheet.
TEST(PlannerScreen, APickedFavouriteFillsTheEndBeingEdited) {
    NoFavouritesBackend backend;
    ScreenWorld w;
    FavouriteManager favourites(backend, backend.stops(), w.scheduler);
    // Filled in directly, without a load from the backend. Home is at index 0 and Gym at index 1,
    // which are the positions the picks below refer to.
    favourites.favouriteItems = homeAndGym();
    JourneyPlannerController controller;
    controller.setSearchType(int(JourneySearchType::all));
    controller.setStore(w.store.get());
    w.scheduler.runPending();

    for (const auto& [end, index, name] :
         std::vector<std::tuple<JourneySearchStore::SearchResultFor, int, QString>>{
             {JourneySearchStore::SearchResultFor::from, 1, QStringLiteral("Gym")},
             {JourneySearchStore::SearchResultFor::to, 0, QStringLiteral("Home")}}) {
        // Picking a favourite takes no argument for the end, so the store must already know which
        // one is being edited. That is why the search is presented before each pick.
        w.store->presentSearch(end);
        // Counted after the sheet is opened, so only requests caused by the pick itself can
        // satisfy the check below.
        const std::size_t before = w.source.requests.size();
        controller.selectFavourite(&favourites, index);
        w.scheduler.runPending();
        const auto& filled = end == JourneySearchStore::SearchResultFor::from ? w.store->fromDestination.get()
                                                                              : w.store->toDestination.get();
        ASSERT_TRUE(filled);
        EXPECT_EQ(filled->name(), name);
        EXPECT_FALSE(w.store->isSearchPresented.get());
        EXPECT_GT(w.source.requests.size(), before) << "a new end searches again";
    }
    // A position that is no favourite (the list changed meanwhile) changes nothing.
    w.store->presentSearch(JourneySearchStore::SearchResultFor::to);
    // The list has two entries, so 2 is the first position past its end. Neither this nor a
    // missing manager may change the destination, and the sheet stays open for another pick.
    controller.selectFavourite(&favourites, 2);
    controller.selectFavourite(nullptr, 0);
    w.scheduler.runPending();
    EXPECT_EQ(w.store->toDestination.get()->name(), QStringLiteral("Home"));
    EXPECT_TRUE(w.store->isSearchPresented.get());
}

// Arrival is the start plus the length in minutes: early arrives at 30 + 10 = 40, while tieA (0 +
// 60) and tieB (10 + 50) both arrive at 60. The ties must keep the order they were given in, so
// the sort has to be stable.
TEST(PlannerScreen, RowsAreSortedByArrivalKeepingTheStoresOrderForTies) {
    JourneyListModel model;
    // Checks the model's signals and indexes on each change and aborts the run at the first
    // inconsistency, so wrong insert or remove ranges show up even where no expectation looks at
    // them.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto early = std::make_shared<JourneyListItem>(journey(T::walk, 30, 10), std::vector<Route>{},
                                                   std::vector<Disruption>{});
    auto tieA = std::make_shared<JourneyListItem>(journey(T::drive, 0, 60), std::vector<Route>{},
                                                  std::vector<Disruption>{});
    auto tieB = std::make_shared<JourneyListItem>(journey(T::cycle, 10, 50), std::vector<Route>{},
                                                  std::vector<Disruption>{});
    model.setItems({tieA, early, tieB});
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.items()[0], early);
    EXPECT_EQ(model.items()[1], tieA);
    EXPECT_EQ(model.items()[2], tieB);

    // A model reset makes a view drop its current row and scroll position. The list therefore has
    // to change by inserting and removing rows: first one row at the end, then the two leading
    // rows taken away.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    auto later = std::make_shared<JourneyListItem>(journey(T::walk, 60, 30), std::vector<Route>{},
                                                   std::vector<Disruption>{});
    model.setItems({tieA, early, tieB, later});
    model.setItems({tieB, later});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.items(), (JourneyListItems{tieB, later}));
}

// A new search that finds the same trips again (equal ids, new items) keeps their rows, so the
// row in focus and the list's scroll stay put, and each kept row shows its new item.
TEST(PlannerScreen, ATripFoundAgainKeepsItsRowAndTakesTheNewItem) {
    const auto item = [](Journey j) {
        return std::make_shared<JourneyListItem>(std::move(j), std::vector<Route>{},
                                                 std::vector<Disruption>{});
    };
    // Arrivals are 30 for the walk and 40 for the cycle trip; the drive trip added later arrives
    // at 50. This order stays the same throughout, so no row ever has to move.
    auto first = item(journey(T::walk, 0, 30));
    auto second = item(journey(T::cycle, 10, 30));
    // Two items built separately from the same trip are equal, because equality goes by id and not
    // by object. The model relies on this to recognise a trip that was found again.
    EXPECT_TRUE(*first == *item(journey(T::walk, 0, 30)));
    EXPECT_FALSE(*first == *item(journey(T::walk, 0, 30, {}, 1))) << "the order index is part of the id";

    JourneyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({first, second});
    // The spies are attached after the first fill, so its two rows are not part of the counts.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // In round one the walk row leaves, cycle takes a new item and drive is inserted; then walk
    // returns. In round two walk leaves again, cycle and drive both take new items, and walk
    // returns. That makes 2 removals, 1 + 2 = 3 insertions and 1 + 2 = 3 changes. Rows given the
    // very same object again report no change.
    for (int search = 0; search < 2; ++search) {
        auto again = item(journey(T::cycle, 10, 30));
        auto added = item(journey(T::drive, 20, 30));
        model.setItems({again, added});
        EXPECT_EQ(model.items(), (JourneyListItems{again, added}));
        // Ids are equal before and after, so only comparing the object shows that the row now
        // serves the new item and not the one from the previous search.
        EXPECT_EQ(model.data(model.index(0), JourneyListModel::ItemRole).value<QObject*>(), again.get());
        model.setItems({first, again, added});
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 2) << "only the walk trip left, once per search";
    EXPECT_EQ(inserted.count(), 3) << "the drive trip came once, the walk trip came back twice";
    EXPECT_EQ(changed.count(), 3) << "kept rows took the new items: cycle twice, drive once";
}

// The trip's own type decides where a tap leads. Public transport, cycling and all open the card,
// even when a cycling trip contains a train leg; walking and driving go out as a web link.
TEST(PlannerScreen, ATripTapOpensItsCardOrHandsItToAnOutsideMapsApplication) {
    struct Case {
        const char* name;
        Journey journey;
        bool card;
        QString linkPart; // the routing engine the web maps link names
    };
    const std::vector<Case> cases{
        {"public transport", journey(T::publicTransport, 0, 30), true, {}},
        {"cycle only", journey(T::cycle, 0, 30), true, {}},
        {"cycle with a train leg (mixed)",
         journey(T::cycle, 0, 30, {leg(L::cycle, 300), leg(L::train, 900)}),
         true,
         {}},
        {"a trip of type all", journey(T::all, 0, 30), true, {}},
        {"walk", journey(T::walk, 0, 30), false, "foot"},
        {"drive", journey(T::drive, 0, 30), false, "car"},
        {"unknown without legs drives",
         [] {
             // With its legs removed an unknown trip offers nothing to judge the mode by, and the
             // car engine is the fallback.
             Journey j = journey(T::unknown, 0, 30);
             j.legs.clear();
             return j;
         }(),
         false, "car"},
    };
    for (const Case& c : cases) {
        ScreenWorld w;
        JourneyPlannerController controller;
        controller.setSearchType(int(JourneySearchType::all));
        controller.setStore(w.store.get());
        w.scheduler.runPending();
        // Each trip comes back through the walk request, whatever its type, so the choice between
        // card and link cannot be taken from the request that found it.
        w.source.last("walk").succeed(answerOf({c.journey}));
        w.scheduler.runPending();
        ASSERT_EQ(controller.results()->count(), 1) << c.name;
        controller.chooseTrip(0);
        EXPECT_EQ(w.chosen.size(), c.card ? 1u : 0u) << c.name;
        // Together with the line above this makes the two outcomes exclusive: a tap opens either
        // the card or a link, never both and never neither.
        EXPECT_EQ(w.opened.empty(), c.card) << c.name;
        if (!c.card && !w.opened.empty()) {
            EXPECT_TRUE(w.opened.front().toString().contains(c.linkPart))
                << c.name << " " << w.opened.front().toString().toStdString();
        }
        EXPECT_TRUE(w.analytics.named.contains(QStringLiteral("PT_returned_routes_tapped"))) << c.name;
        // The extra analytics state follows the trip's type, so a cycling trip with a train leg
        // reports it as well, while the tap event is expected for each case.
        EXPECT_EQ(w.analytics.states.contains(QStringLiteral("orvel:bike_route_result")),
                  c.journey.transportType == T::cycle)
            << c.name;
    }
}

TEST(PlannerScreen, WhenTheBrowserRefusesTheSystemMapsApplicationGetsTheTrip) {
    ScreenWorld w;
    // The opener still records a link it refuses. Two entries therefore mean two attempts: the web
    // link first, then a geo: address for the system's maps application.
    w.acceptsLinks = false;
    JourneyPlannerController controller;
    controller.setSearchType(int(JourneySearchType::all));
    controller.setStore(w.store.get());
    w.scheduler.runPending();
    w.source.last("walk").succeed(answerOf({journey(T::walk, 0, 30)}));
    w.scheduler.runPending();
    controller.chooseTrip(0);
    ASSERT_EQ(w.opened.size(), 2u);
    EXPECT_EQ(w.opened[1].scheme(), QStringLiteral("geo"));
}

// The sheet edits its own copy of the date and type, and the store sees them only on Done. Several
// sheets are opened over one store in turn, so each starts from what the earlier ones left there.
TEST(TimeSheet, NowDoneAndTheRangeWorkOnACopyUntilDone) {
    ScreenWorld w;
    JourneyTimePickerState sheet;
    sheet.setStore(w.store.get());
    EXPECT_EQ(sheet.pickerDate(), w.clock.now());
    EXPECT_FALSE(sheet.nowEnabled()); // leave now, current minute

    // Moving the hour away from the current time is what gives Now something to do, so it becomes
    // enabled.
    sheet.setHour(9);
    EXPECT_TRUE(sheet.nowEnabled());
    EXPECT_FALSE(w.store->selectedDate.get().has_value()); // nothing written yet
    sheet.setDateSelectionType(int(DateSelectionType::arriveBy));
    EXPECT_FALSE(sheet.nowEnabled()); // never for arrive-by
    // Hour 9 and two more days, with the minute left at 30, give 3 May 09:30. The text compared
    // below also requires the seconds to be zero.
    sheet.shiftDays(2);
    sheet.done();
    ASSERT_TRUE(w.store->selectedDate.get().has_value());
    EXPECT_EQ(w.store->selectedDate.get()->toUTC().toString(Qt::ISODate),
              QStringLiteral("2023-05-03T09:30:00Z"));
    EXPECT_EQ(w.store->dateSelectionType.get(), DateSelectionType::arriveBy);
    w.scheduler.runPending();
    // A search carries either a departure or an arrival time. For arrive-by the departure must be
    // empty, not a second copy of the same date.
    EXPECT_FALSE(w.source.requests.back().departingAt.has_value());
    EXPECT_EQ(w.source.requests.back().arrivingBy, *w.store->selectedDate.get());

    // Reopened: Now is off for arrive-by; in depart-at it brings the current time and Done clears the date.
    JourneyTimePickerState again;
    again.setStore(w.store.get());
    EXPECT_FALSE(again.nowEnabled());
    again.setDateSelectionType(int(DateSelectionType::departAt));
    again.tapNow();
    again.done();
    EXPECT_FALSE(w.store->selectedDate.get().has_value());

    JourneyTimePickerState bounded;
    bounded.setStore(w.store.get());
    // The picker is held between one day back and seven days ahead. A jump of 30 days is cut short
    // at the upper limit instead of being refused, and the 30 days back from there are cut short
    // at the lower one.
    bounded.shiftDays(30);
    EXPECT_LE(bounded.pickerDate(), w.clock.now().addDays(7));
    EXPECT_FALSE(bounded.canGoForwardADay());
    bounded.shiftDays(-30);
    EXPECT_GE(bounded.pickerDate(), w.clock.now().addDays(-1));

    // A sheet opened on the clock's time can go back a day while the clock stays in that minute.
    JourneyTimePickerState opened;
    opened.setStore(w.store.get());
    ASSERT_EQ(opened.pickerDate(), w.clock.now());
    // The picker's date is now 20 ms behind the clock, so one day back lands 20 ms below the lower
    // limit. A strict comparison would refuse the step; instead it is allowed and the date is set
    // to the limit itself.
    w.clock.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(opened.canGoBackADay());
    opened.shiftDays(-1);
    EXPECT_EQ(opened.pickerDate(), w.clock.now().addDays(-1));
    EXPECT_FALSE(opened.canGoBackADay());
}

TEST(JourneyCard, ReleaseRulesFollowTheOrderAndThe150PointThreshold) {
    // Paddings are measured from the top, so a smaller number means a higher card, and full screen
    // lies above the edge at -60.
    const double full = -60, normal = 240, minimized = 700;
    struct Case {
        Mode current;
        double padding, y, dy;
        Mode expected;
    };
    // The limits are checked first: a card beyond either end settles at that end. Otherwise a drag
    // must exceed 150 points to leave its place, and one that also exceeds the distance to Normal
    // plus 150 skips Normal. From Minimized that is 460 + 150 = 610, so 500 stops at Normal and
    // 611 reaches full screen; from full screen it is 300 + 150 = 450, so 451 goes all the way
    // down.
    const std::vector<Case> cases{
        {Mode::Normal, -70, 100, -400, Mode::FullScreen},   // above full screen
        {Mode::Normal, 720, 720, 300, Mode::Minimized},     // below minimised
        {Mode::Minimized, 600, 600, -150, Mode::Minimized}, // exactly 150: springs back
        {Mode::Minimized, 400, 400, -500, Mode::Normal},    // within (700-240)+150
        {Mode::Minimized, 100, 100, -611, Mode::FullScreen},
        {Mode::FullScreen, 300, 300, 451, Mode::Minimized}, // beyond (240+60)+150
        {Mode::FullScreen, 200, 200, 300, Mode::Normal},
        {Mode::Normal, 300, 300, 200, Mode::Minimized},
        {Mode::Normal, 100, 100, -200, Mode::FullScreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            JourneyCardGesture::releasePosition(c.current, c.padding, c.y, c.dy, full, normal, minimized),
            c.expected)
            << c.padding << " " << c.dy;
    // Here the normal and minimised positions coincide. A drag of 300 lies between 150 and (700 +
    // 60) + 150 = 910, which would otherwise give Normal, but Minimized is reported when the two
    // are the same place.
    EXPECT_EQ(JourneyCardGesture::releasePosition(Mode::FullScreen, 200, 200, 300, full, 700, 700),
              Mode::Minimized);
}

TEST(JourneyCard, StartsMinimisedFollowsOnlyFromTheEndsAndReportsEverySettle) {
    JourneyCardGesture card;
    // The values are set by property name, as QML would do it. Qt turns a misspelt name into a new
    // dynamic property without an error, so the card would silently keep its old value.
    card.setProperty("topPaddingForFullScreen", -60.0);
    card.setProperty("topPaddingForNormal", 240.0);
    card.setProperty("topPaddingForMinimized", 700.0);
    card.setProperty("topExtraAppendingViewHeight", 60.0);
    card.setProperty("screenHeight", 800.0);
    // Attached before start, so that the first settle is counted as well.
    QSignalSpy reports(&card, &JourneyCardGesture::updateView);
    card.start();
    EXPECT_EQ(card.viewMode(), Mode::Minimized);
    EXPECT_EQ(card.padding(), 700);

    // While it follows, the padding is the drag's position less the extra view's height: 560 - 60
    // = 500.
    card.dragChanged(-100, 560);
    EXPECT_EQ(card.padding(), 500);
    card.dragEnded(-100, 560); // 100 points: back to minimised
    EXPECT_EQ(card.padding(), 700);
    card.setViewPosition(Mode::Normal);
    // From Normal the card stays where it is during a drag. If it followed, the padding would be
    // 440 - 60 = 380.
    card.dragChanged(200, 440); // never follows from normal
    EXPECT_EQ(card.padding(), 240);
    card.showMap(false);
    card.setViewPosition(Mode::FullScreen);
    // The four reports are the start, the spring back, Normal and full screen. Following a drag
    // and hiding the map add none. The first argument is false for a minimised card and true for
    // the other two positions.
    ASSERT_EQ(reports.count(), 4);
    EXPECT_FALSE(reports[0][0].toBool());
    EXPECT_TRUE(reports[2][0].toBool());
    EXPECT_TRUE(reports[3][0].toBool());
}

// A drag that starts on the card's list scrolls the list only at full screen and only while the
// list can move the way the finger goes; every other drag is the card's.
TEST(JourneyCard, TheListTakesADragOnlyAtFullScreenWhereItCanScrollThatWay) {
    JourneyCardGesture card;
    card.setProperty("topPaddingForFullScreen", -60.0);
    card.setProperty("topPaddingForNormal", 240.0);
    card.setProperty("topPaddingForMinimized", 700.0);
    struct Case {
        Mode mode;
        double dy, contentY;
        bool listTakesIt;
    };
    const double last = 300; // the list scrolls from 0 to 300
    const std::vector<Case> cases{
        {Mode::FullScreen, -30, 0, true},                                         // up, with more below
        {Mode::FullScreen, -30, 299, true}, {Mode::FullScreen, -30, last, false}, // up at the end: the card's
        {Mode::FullScreen, 30, 120, true},                                        // down, scrolled
        {Mode::FullScreen, 30, 0, false}, // down from the top: the card's
        {Mode::Normal, -30, 120, false},    {Mode::Normal, 30, 120, false},
        {Mode::Minimized, -30, 0, false},
    };
    // At full screen the limits are exact: offset 299 of 300 still lets the list move up, 300 does
    // not. At Normal an offset of 120 could scroll both ways, and the card takes the drag all the
    // same.
    for (const Case& c : cases) {
        card.setViewPosition(c.mode);
        EXPECT_EQ(card.listTakesDrag(c.dy, c.contentY, last), c.listTakesIt)
            << int(c.mode) << " " << c.dy << " " << c.contentY;
    }
}

// The unit is chosen from the unrounded number. So 999.6 stays in metres although it rounds to
// 1000m, while 1000.4 is already over the limit and becomes 1.0km.
TEST(TripDetails, CyclingHeaderTextsAndDirectionRows) {
    // Up to 1,000 m whole metres, then kilometres to one place: the unit follows the number.
    for (const auto& [meters, text] : std::vector<std::pair<double, QString>>{
             {0, "0m"}, {999.6, "1000m"}, {1000, "1000m"}, {1000.4, "1.0km"}, {12345, "12.3km"}})
        EXPECT_EQ(JourneyDetailsController::distanceText(meters), text) << meters;
    // Each number is joined to its unit, and a space remains only between two complete pairs.
    // Without the second unit, as in the third check, no space is left at all.
    EXPECT_EQ(JourneyDetailsController::getDurationText(QStringLiteral("1 hr 20 mins")),
              QStringLiteral("1hr 20mins"));
    EXPECT_EQ(JourneyDetailsController::getDurationText(QStringLiteral("25 mins")), QStringLiteral("25mins"));
    EXPECT_EQ(JourneyDetailsController::getDurationText(QStringLiteral("1 hr 5")), QStringLiteral("1hr5"));

    // The first direction becomes the origin and the last the destination, with the manoeuvres
    // between them. A single direction is an origin only, and an empty list gives no rows.
    for (const auto& [count, kinds] : std::vector<std::pair<int, QStringList>>{
             {0, {}},
             {1, {"origin"}},
             {2, {"origin", "destination"}},
             {5, {"origin", "manoeuvre", "manoeuvre", "manoeuvre", "destination"}}}) {
        auto item = std::make_shared<JourneyDetailItem>();
        item->isCycleJourney = true;
        item->fromDestination = place("a", 1, 2);
        item->toDestination = place("b", 3, 4);
        item->directions = std::vector<Direction>(std::size_t(count));
        if (count > 2)
            (*item->directions)[1].distanceForward = 1234.56;
        JourneyDetailsController controller;
        controller.setTurnByTurnAvailable([] { return true; });
        controller.setItem(item);
        QStringList seen;
        for (const QVariant& row : controller.directionRows()) {
            const QVariantMap map = row.toMap();
            seen.append(map.value(QStringLiteral("kind")).toString());
            // The flags have to agree with the kind. With one direction the row is first but not
            // last, although it is the only one.
            EXPECT_EQ(map.value(QStringLiteral("isFirst")).toBool(), seen.last() == u"origin");
            EXPECT_EQ(map.value(QStringLiteral("isLast")).toBool(), seen.last() == u"destination");
        }
        EXPECT_EQ(seen, kinds) << count;
        if (count > 2) {
            EXPECT_EQ(controller.directionRows()[1].toMap().value(QStringLiteral("subtitle")).toString(),
                      QStringLiteral("1234.6 ") + LocalizedString::JourneyPreview::meters());
        }
        // The button depends on the trip being a cycling one and on guidance being available, not
        // on the directions: it is expected with none as well.
        EXPECT_TRUE(controller.showsStartButton());
    }
}

// A manoeuvre row gives its distance in metres to a tenth, at any size and at zero: the trip's
// directions and the guidance step list both show these rows.
TEST(TripDetails, AManoeuvreRowGivesItsDistanceInMetresToATenth) {
    // Unlike the header's distance this never changes to kilometres, so 25000 stays in metres. The
    // tenth is rounded both ways: 1206.44 goes down to 1206.4 and 569.77 up to 569.8.
    for (const auto& [metres, shown] : std::vector<std::pair<double, QString>>{{1206.44, "1206.4 m"},
                                                                               {569.77, "569.8 m"},
                                                                               {0, "0.0 m"},
                                                                               {0.04, "0.0 m"},
                                                                               {1234.56, "1234.6 m"},
                                                                               {25000, "25000.0 m"}}) {
        Direction step;
        step.distanceForward = metres;
        EXPECT_EQ(directionStepRow(step).value(QStringLiteral("subtitle")).toString(), shown) << metres;
    }
}

TEST(TripDetails, TheExpandRowCountsTheStopsAfterBoardingInTheRightPluralForm) {
    // A leg's steps include the stop where the traveller boards, so the title counts one fewer:
    // three steps read as 2 stops. One is singular, while zero takes the plural.
    for (const auto& [stops, title] :
         std::vector<std::pair<int, QString>>{{1, "Ride 0 stops"}, {2, "Ride 1 stop"}, {3, "Ride 2 stops"}}) {
        JourneyLeg train = leg(L::train, 900);
        for (int i = 0; i < stops; ++i)
            train.steps.push_back({QStringLiteral("Stop ") + QString::number(i), {}});
        JourneyListItem row(journey(T::publicTransport, 0, 20, {train}), {}, {});
        JourneyDetailsController controller;
        controller.setItem(std::make_shared<JourneyDetailItem>(row, place("a", 1, 2), place("b", 3, 4)));
        // Row 0 is the start of the trip, so the only leg is row 1.
        EXPECT_EQ(controller.timelineRows()[1].toMap().value(QStringLiteral("expandTitle")).toString(), title)
            << stops;
    }
}

TEST(TripDetails, TimelineRowsStopListsAndDisruptionsAndTheStartButtonSendsTheSameItem) {
    Disruption works{QStringLiteral("d1"), QStringLiteral("Works"), std::nullopt, std::nullopt};
    // The departure names its route and disruptions by id only. They are resolved against the
    // lists passed to the list item below, so the ids have to match there.
    JourneyDeparture departure;
    departure.routeId = QStringLiteral("r1");
    departure.disruptionIds = {QStringLiteral("d1")};
    departure.departureDescription = QStringLiteral("To City");
    JourneyLeg train = leg(L::train, 900, departure);
    train.steps = {{QStringLiteral("One"), {}}, {QStringLiteral("Two"), {}}, {QStringLiteral("Three"), {}}};
    // Gets the same departure and steps as the train, so any difference between the two rows comes
    // from the mode alone.
    JourneyLeg ferry = leg(L::ferry, 900, departure);
    ferry.steps = train.steps;
    JourneyLeg bus = leg(L::bus, 600); // no departure, so no route
    bus.steps = train.steps;
    const Journey j = journey(T::publicTransport, 0, 40, {leg(L::walk, 120), train, ferry, bus});
    JourneyListItem listItem(
        j, {Route{QStringLiteral("r1"), QStringLiteral("Sandringham"), QStringLiteral("#FF00FF"), false}},
        {works});
    auto item = std::make_shared<JourneyDetailItem>(listItem, place("a", 1, 2), place("b", 3, 4));

    RecordingAnalytics analytics;
    // There is no ScreenWorld here to do it, so the shared instance is swapped by hand. It has to
    // be put back before the local recorder goes out of scope.
    auto* previous = AnalyticsManager::setSharedInstanceForTesting(&analytics);
    JourneyDetailsController controller;
    controller.setTurnByTurnAvailable([] { return true; });
    controller.setItem(item);
    const QVariantList rows = controller.timelineRows();
    // Four legs between a start row and an end row. The row indexes below therefore count the
    // start as 0: walk 1, train 2, ferry 3 and bus 4.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toMap().value("kind").toString(), QStringLiteral("start"));
    EXPECT_EQ(rows[5].toMap().value("kind").toString(), QStringLiteral("end"));
    const QVariantMap trainRow = rows[2].toMap();
    EXPECT_TRUE(trainRow.value("showsTime").toBool());
    EXPECT_EQ(trainRow.value("steps").toStringList().size(), 3);
    EXPECT_EQ(trainRow.value("disruptionCount").toInt(), 1);
    const QVariantMap ferryRow = rows[3].toMap();
    // A ferry row still shows its route but leaves out the time and the stop list, even though the
    // leg has three steps.
    EXPECT_FALSE(ferryRow.value("showsTime").toBool());
    EXPECT_TRUE(ferryRow.value("steps").toStringList().isEmpty());
    EXPECT_TRUE(ferryRow.value("hasRoute").toBool());
    // The stop list's line: the route's colour in both appearances, else the colour of the mode.
    EXPECT_EQ(trainRow.value("lineColorLight").value<QColor>(), QColor(QStringLiteral("#FF00FF")));
    EXPECT_EQ(trainRow.value("lineColorDark").value<QColor>(), QColor(QStringLiteral("#FF00FF")));
    const QVariantMap busRow = rows[4].toMap();
    EXPECT_FALSE(busRow.value("hasRoute").toBool());
    EXPECT_EQ(busRow.value("steps").toStringList().size(), 3);
    EXPECT_EQ(busRow.value("lineColorLight").value<QColor>(), kit::OrvelColors::routeColor(L::bus).light);
    EXPECT_EQ(busRow.value("lineColorDark").value<QColor>(), kit::OrvelColors::routeColor(L::bus).dark);
    EXPECT_FALSE(controller.showsStartButton()); // not a cycling trip

    // The leg's alerts go to the app's shared disruption sheet.
    std::vector<Modal> sheets;
    // The subscription writes into the vector declared above it and is kept for the rest of the
    // test, so that a tap which opens nothing can be checked too.
    auto presented =
        ModalPresenter::presentModalPublisher().sink([&](const Modal& m) { sheets.push_back(m); });
    // The argument is a timeline row, not a position in the list of legs: 2 is the train because
    // the start row is counted.
    controller.disruptionsTapped(2);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets[0].view.toString().endsWith(QStringLiteral("/DisruptionAlertsView.qml")));
    EXPECT_EQ(sheets[0].properties.value("title").toString(), LocalizedString::Disruptions::alerts());
    EXPECT_TRUE(
        sheets[0].properties.value("subtitle").toString().startsWith(QStringLiteral("Sandringham\n")));
    EXPECT_EQ(sheets[0].properties.value("disruptions").toList().size(), 1);
    // Compares the whole list, so setting the item and reading its rows must not have logged a
    // named event of their own.
    EXPECT_EQ(analytics.named, QStringList{"route_alerts_tapped"});
    controller.disruptionsTapped(1); // the walk leg has none
    EXPECT_EQ(sheets.size(), 1u);

    // Started twice, because each call has to send the signal and the item must still be held
    // after the first. The call does not look at whether the button is shown, which it is not for
    // this trip.
    QSignalSpy starts(&controller, &JourneyDetailsController::startGuidanceRequested);
    controller.startGuidance();
    controller.startGuidance();
    ASSERT_EQ(starts.count(), 2);
    // Compares shared pointers, so guidance must receive the very object the controller was given
    // and not an equal copy.
    EXPECT_EQ(starts[1][0].value<std::shared_ptr<JourneyDetailItem>>(), item);
    AnalyticsManager::setSharedInstanceForTesting(previous);
}
