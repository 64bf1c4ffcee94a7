/*
 * Checks the stop card's store as a whole: loading the stop, filtering departures, following
 * favourites, opening a run's timetable and reporting failures. Most tests build a DetailsWorld,
 * where the details request goes out at once and the first departures request on the first turn().
 * A test then answers or fails a recorded request, calls turn() again and reads the store, the
 * banner or the next request. Alerts and modal requests travel over app-wide publishers, so tests
 * subscribe before the step that sends them.
 */
#include "StopsFixtures.h"

#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/ReachabilityService.h"
#include "app/common/LocalizedString.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UrlOpener.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/stops/DepartureTimetableStore.h"
#include "app/stops/PointOfInterestDetailsStore.h"
#include "app/stops/ScheduledDepartureListItem.h"
#include "app/stops/ScheduledDeparturesConfiguration.h"
#include "app/stops/ScheduledDeparturesListModel.h"
#include "app/stops/ScheduledDeparturesStore.h"
#include "platform/net/NetworkPathSource.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlError.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// The id is the one DetailsWorld opens. One day route, one night route and one disruption account
// for the counts expected below: a show-all chip plus two routes makes 3, and the alerts button
// ends in (1).
const QByteArray kStop =
    R"({"features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[144.9,-37.8]},
    "properties":{"property-identifier":"point_of_interest","id":"s1","name":"Central","type":"bus_stop",
    "point-of-interest-details":{"address":"1 Main St",
      "routes":[{"id":"A","name":"12","color":"#FF0000","nightService":false},
                {"id":"B","name":"N4","color":"#000000","nightService":true}],
      "disruptions":[{"id":"d1","title":"Works","description":"Closed",
                      "url":"https://example.org/d1"}]}}}]})";

struct DetailsWorld {
    VirtualTime time;
    ManualStopBackend backend;
    FixedDeparturesConfiguration configuration;
    // Owned by reachability, which takes it on the next line; this pointer only keeps access to
    // it. It must stay declared first, as reachability is built from it.
    net::ManualNetworkPathSource* paths = new net::ManualNetworkPathSource();
    net::Reachability reachability{std::unique_ptr<net::NetworkPathSource>(paths)};
    ReachabilityService reachabilityService{reachability};
    OrvelBannerStore banner{reachabilityService, time.scheduler};
    // Read through a lambda when the store asks, so a test may set it after construction and
    // before the stop is answered.
    bool favourited = false;
    int reopened = 0; // runs of the owner's retry
    // Declared last, so it is destroyed before the clock, backend and banner it was built over.
    std::unique_ptr<PointOfInterestDetailsStore> store;

    // The callbacks capture this, so the object must stay where it was built; do not copy or move
    // it.
    explicit DetailsWorld(std::vector<Route> selected = {}, std::vector<Route> favourites = {}) {
        StopDetailsServices services{backend,
                                     backend,
                                     backend,
                                     &configuration,
                                     time.scheduler,
                                     &time.clock,
                                     &banner,
                                     [this](const QString&) { return favourited; },
                                     [] { return true; }};
        store =
            std::make_unique<PointOfInterestDetailsStore>(QStringLiteral("s1"), services, std::move(selected),
                                                          std::move(favourites), [this] { ++reopened; });
    }
    void turn() { time.scheduler.runPending(); }
    // Valid only while the store exists; do not use it after store.reset().
    ScheduledDeparturesStore& departures() { return *store->scheduledDeparturesStore; }
};

TEST(PointOfInterestDetailsStore, AFavouriteStopStartsWithItsSavedFilter) {
    DetailsWorld w({route("B")}, {route("A"), route("B")});
    EXPECT_EQ(w.store->selectedRoutesFilters.get(), std::vector<Route>{route("B")});
    EXPECT_EQ(w.store->favouriteRoutes.size(), 2u);
    // Sent by the constructor, before the scheduler has run.
    ASSERT_EQ(w.backend.details.size(), 1u);
    EXPECT_EQ(w.backend.details[0].what, QStringLiteral("s1"));
    // The departures do not wait for the details.
    w.turn();
    ASSERT_EQ(w.backend.departures.size(), 1u);
    EXPECT_EQ(w.backend.departures[0].routeIds, QStringList{"B"});
}

TEST(PointOfInterestDetailsStore, LoadedStopTakesTheFavouriteStateAndRoutesOfTheApp) {
    DetailsWorld w({}, {route("A")});
    // Set after the store was built with false, so the star below shows that the state is looked
    // up later than construction.
    w.favourited = true;
    w.backend.details[0].respond(kStop);
    w.turn();
    const auto& stop = w.store->pointOfInterest.get();
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isFavourite);
    // kStop says nothing about saved routes; A comes from the constructor argument.
    EXPECT_EQ(stop->favouritedRoutes, std::vector<Route>{route("A")});
    EXPECT_EQ(w.store->name(), QStringLiteral("Central"));
    EXPECT_EQ(w.store->address(), QStringLiteral("1 Main St"));
    EXPECT_EQ(w.store->alertsButtonText(), LocalizedString::Disruptions::stop_alerts() + " (1)");
    const auto place = w.store->locationSearchResult.get();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->id(), QStringLiteral("s1"));
    EXPECT_EQ(place->name(), QStringLiteral("Central"));
}

TEST(PointOfInterestDetailsStore, AlertsTitleByKindOfStop) {
    EXPECT_EQ(PointOfInterestDetailsStore::alertsTitle(PointOfInterestType::train_station),
              LocalizedString::Disruptions::station_alerts());
    EXPECT_EQ(PointOfInterestDetailsStore::alertsTitle(PointOfInterestType::tarni_station),
              LocalizedString::Disruptions::station_alerts());
    for (auto type : {PointOfInterestType::bus_stop, PointOfInterestType::tram_stop,
                      PointOfInterestType::ferry_stop, PointOfInterestType::night_bus_stop})
        EXPECT_EQ(PointOfInterestDetailsStore::alertsTitle(type),
                  LocalizedString::Disruptions::stop_alerts());
}

TEST(PointOfInterestDetailsStore, AFailureKeepsTheStopAndIsSentUntilTheNextFetch) {
    DetailsWorld w;
    std::vector<std::optional<AnyError>> sent;
    auto watch = w.store->presentErrorAlertPublisher.sink(
        [&](const std::optional<AnyError>& e) { sent.push_back(e); });
    w.backend.details[0].respond(kStop);
    w.turn();
    // The successful load added nothing to sent, so the list becomes absent, absent, 500: three
    // entries, not four.
    w.store->fetchDetails();
    w.backend.details[1].fail(statusError(500));
    w.turn();
    EXPECT_TRUE(w.store->pointOfInterest.get()) << "the earlier stop stays";
    ASSERT_EQ(sent.size(), 3u); // current value, then absent at the retry, then the failure
    EXPECT_EQ(sent[2], statusError(500));

    w.store->fetchDetails();
    // No turn() is needed: starting the fetch clears the error itself, without waiting for the
    // answer.
    EXPECT_EQ(sent.back(), std::nullopt);
}

// A failed load asks the card to close and raises the retry banner once; the banner's retry is
// the owner's, which opens the card again: nothing is fetched into the closed card's store.
TEST(PointOfInterestDetailsStore, AFailedLoadRaisesTheOwnersRetryBannerAndClosesTheCard) {
    DetailsWorld w;
    // Created before the failure, as a spy counts only what is emitted after it.
    QSignalSpy failed(w.store.get(), &PointOfInterestDetailsStore::loadFailed);
    w.backend.details[0].fail(net::UrlError(net::UrlError::Kind::notConnectedToInternet, "offline"));
    w.turn();
    EXPECT_EQ(failed.count(), 1);
    ASSERT_TRUE(w.banner.isShowBanner.get());
    EXPECT_TRUE(w.banner.bannerIsRetry());
    ASSERT_TRUE(w.banner.retryAction.get());
    // The first call reads the stored action and the second runs it, which is why the assertion
    // above first checks that it is not empty.
    w.banner.retryAction.get()();
    EXPECT_EQ(w.reopened, 1);
    EXPECT_EQ(w.backend.details.size(), 1u) << "no fetch into the closed card's store";
}

TEST(PointOfInterestDetailsStore, DeparturesRetryTakesTheBannerDownAndKeepsTheFilter) {
    DetailsWorld w;
    w.backend.details[0].respond(kStop);
    w.turn();
    w.store->toggleRoute("B");
    w.turn();
    // The newest request is now the one for B, so the failure hits the filtered list.
    w.backend.departures.back().fail(statusError(500));
    w.turn();
    ASSERT_TRUE(w.departures().error.get());
    // Raised by hand with an action that does nothing, so that the retry has a banner and an
    // action to clear.
    w.banner.showGenericBanner(
        statusError(500), [] {}, std::nullopt);

    const auto requests = w.backend.departures.size();
    w.store->retryDepartures();
    EXPECT_FALSE(w.banner.isShowBanner.get());
    EXPECT_FALSE(w.banner.retryAction.get()) << "the banner's contents are cleared";
    // Checked without a turn(): the retry clears the banner and the error and sends the new
    // request before it returns.
    EXPECT_TRUE(w.departures().isLoading.get());
    EXPECT_FALSE(w.departures().error.get());
    ASSERT_EQ(w.backend.departures.size(), requests + 1);
    EXPECT_EQ(w.backend.departures.back().routeIds, QStringList{"B"});
}

TEST(PointOfInterestDetailsStore, AFailedRunShowsACloseBannerThatDismissesTheSheet) {
    DetailsWorld w;
    // The first departures request goes out on this turn; the stop's details stay unanswered
    // throughout, as focusing a row does not need them.
    w.turn();
    w.backend.departures.back().respond(ScheduledDepartures{{departure("r-1", "A", 300)}, {route("A")}, {}});
    w.turn();
    // Focusing the row creates its timetable store, which sends the request failed on the next
    // line.
    w.departures().focus(w.departures().departuresModel()->get(0));
    w.backend.timetables[0].fail(statusError(500));
    w.turn();
    ASSERT_TRUE(w.banner.isShowBanner.get());
    EXPECT_FALSE(w.banner.bannerIsRetry());
    int dismissed = 0;
    auto watch = ModalPresenter::dismissModalPublisher().sink([&](const Unit&) { ++dismissed; });
    ASSERT_TRUE(w.banner.retryAction.get());
    w.banner.retryAction.get()();
    EXPECT_EQ(dismissed, 1);
    // The timetable store stays in place after the failure, just without stops.
    EXPECT_EQ(w.store->timetableStore.get()->stopsCount(), 0);
    EXPECT_EQ(w.backend.timetables.size(), 1u) << "a failed run is not fetched again by itself";
}

TEST(PointOfInterestDetailsStore, ACancelledRequestShowsNothing) {
    DetailsWorld w;
    std::vector<std::optional<AnyError>> sent;
    auto watch = w.store->presentErrorAlertPublisher.sink(
        [&](const std::optional<AnyError>& e) { sent.push_back(e); });
    w.backend.details[0].fail(net::UrlError(net::UrlError::Kind::cancelled, "stopped"));
    w.turn();
    // The single entry is the absent value delivered on subscribing; the cancellation adds none.
    EXPECT_EQ(sent, std::vector<std::optional<AnyError>>{std::nullopt});
    EXPECT_FALSE(w.banner.isShowBanner.get());
    EXPECT_FALSE(w.store->isLoading());
}

TEST(PointOfInterestDetailsStore, OnlyAPinningFailureRaisesTheUpdateAlertAndItsActionRefetches) {
    struct Case {
        const char* label;
        AnyError error;
        int alerts;
        int closes; // the card closes only on a failure shown as the banner
    };
    // For each failure the numbers give the alerts and the card closings: the pinning failure
    // raises an alert and keeps the card open, the server error closes it without an alert, and a
    // cancellation does neither.
    const Case cases[] = {
        {"pinning", net::UrlError(net::UrlError::Kind::serverCertificateUntrusted, "key changed"), 1, 0},
        {"cancelled", net::UrlError(net::UrlError::Kind::cancelled, "stopped"), 0, 0},
        {"server error", statusError(500), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new world for each case starts the request lists and the counts from zero.
        DetailsWorld w;
        std::vector<OrvelAlert::Alert> alerts;
        auto watch = OrvelAlert::presentAlertPublisher().sink(
            [&](const OrvelAlert::Alert& a) { alerts.push_back(a); });
        QSignalSpy failed(w.store.get(), &PointOfInterestDetailsStore::loadFailed);
        w.backend.details[0].fail(c.error);
        w.turn();
        ASSERT_EQ(static_cast<int>(alerts.size()), c.alerts);
        EXPECT_EQ(failed.count(), c.closes);
        if (c.alerts) {
            EXPECT_EQ(alerts[0].id, OrvelAlert::OrvelAlertId::poiDetailsCard);
            ASSERT_TRUE(alerts[0].primaryAction);
            // Replaces the real URL opener while the action runs, so that no page is opened, and
            // returns the earlier one, which is put back right after.
            auto opener = UrlOpener::setOpenerForTesting([](const QUrl&) { return true; });
            alerts[0].primaryAction->handler();
            UrlOpener::setOpenerForTesting(opener);
            EXPECT_EQ(w.backend.details.size(), 2u) << "the update action fetches the stop again";
        }
    }
}

TEST(PointOfInterestDetailsStore, ChipsEditTheFilterAndEachEditRefetches) {
    DetailsWorld w;
    w.backend.details[0].respond(kStop);
    w.turn();
    ASSERT_EQ(w.backend.departures.size(), 1u);
    QVariantList chips = w.store->routeChips();
    // Chip 0 is the show-all chip, selected while the filter is empty; routes A and B follow as
    // chips 1 and 2.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_TRUE(chips[0].toMap().value("showAll").toBool());
    EXPECT_TRUE(chips[0].toMap().value("selected").toBool());

    // Both taps fall before one turn(). The filter keeps the order of the taps, B then A, not the
    // order of the stop's routes.
    w.store->toggleRoute("B");
    w.store->toggleRoute("A");
    w.turn();
    EXPECT_EQ(w.store->selectedRoutesFilters.get(),
              (std::vector<Route>{w.store->pointOfInterest.get()->routes[1],
                                  w.store->pointOfInterest.get()->routes[0]}));
    EXPECT_EQ(w.backend.departures.back().routeIds, (QStringList{"B", "A"}));
    chips = w.store->routeChips();
    EXPECT_FALSE(chips[0].toMap().value("selected").toBool());
    EXPECT_TRUE(chips[1].toMap().value("selected").toBool());

    w.store->toggleRoute("B"); // a selected chip leaves the selection
    w.turn();
    EXPECT_EQ(w.backend.departures.back().routeIds, QStringList{"A"});
    w.store->selectAllRoutes();
    w.turn();
    EXPECT_TRUE(w.backend.departures.back().routeIds.isEmpty());
    // One first load, two taps, one tap that removes B and one reset to all routes: 1 + 2 + 1 + 1
    // = 5. Two taps within one turn are not merged.
    EXPECT_EQ(w.backend.departures.size(), 5u) << "every edit is one request";
}

TEST(PointOfInterestDetailsStore, FavouriteMarksOnChips) {
    // Saved without routes: every route chip is marked; saved with routes: only those.
    for (const auto& [saved, marks] : std::vector<std::pair<std::vector<Route>, std::vector<bool>>>{
             {{}, {true, true}}, {{route("B")}, {false, true}}}) {
        DetailsWorld w({}, saved);
        w.favourited = true;
        w.backend.details[0].respond(kStop);
        w.turn();
        const QVariantList chips = w.store->routeChips();
        EXPECT_EQ(chips[1].toMap().value("favourite").toBool(), marks[0]);
        EXPECT_EQ(chips[2].toMap().value("favourite").toBool(), marks[1]);
    }
}

TEST(PointOfInterestDetailsStore, FollowsTheFavouriteStopsWhileTheCardIsOpen) {
    DetailsWorld w;
    rx::Published<std::vector<PointOfInterest>> favourites;
    w.store->followFavouriteStops(favourites.publisher());
    QSignalSpy changed(w.store.get(), &PointOfInterestDetailsStore::pointOfInterestChanged);
    w.backend.details[0].respond(kStop);
    w.turn();
    ASSERT_TRUE(w.store->isLoaded());
    EXPECT_FALSE(w.store->isFavourite());

    // Saved elsewhere with one route: the star and the chips' marks follow on the next turn.
    PointOfInterest saved = *w.store->pointOfInterest.get();
    // routes[1] is B, so the mark is expected on chip 2 and not on chip 1.
    saved.favouritedRoutes = {saved.routes[1]};
    PointOfInterest other = saved;
    other.id = QStringLiteral("elsewhere");
    // The other stop comes first, so the store has to find its entry by id rather than take the
    // first.
    favourites = std::vector<PointOfInterest>{other, saved};
    w.turn();
    EXPECT_TRUE(w.store->isFavourite());
    QVariantList chips = w.store->routeChips();
    EXPECT_FALSE(chips[1].toMap().value("favourite").toBool());
    EXPECT_TRUE(chips[2].toMap().value("favourite").toBool());

    // Another stop's change leaves the card alone.
    const auto notified = changed.count();
    // Only the other stop's entry goes; the entry for s1 is unchanged, so no notification may
    // follow.
    favourites = std::vector<PointOfInterest>{saved};
    w.turn();
    EXPECT_EQ(changed.count(), notified);

    // Removed: no star, no marks; the stop itself stays as loaded.
    favourites = std::vector<PointOfInterest>{};
    w.turn();
    EXPECT_FALSE(w.store->isFavourite());
    EXPECT_TRUE(w.store->pointOfInterest.get()->favouritedRoutes.empty());
    EXPECT_EQ(w.store->name(), QStringLiteral("Central"));
}

TEST(PointOfInterestDetailsStore, AFavouriteSavedWhileTheStopLoadsShowsOnArrival) {
    DetailsWorld w;
    rx::Published<std::vector<PointOfInterest>> favourites;
    w.store->followFavouriteStops(favourites.publisher());
    PointOfInterest saved;
    saved.id = QStringLiteral("s1");
    saved.favouritedRoutes = {route("A")};
    // Published before the stop arrives, so there is nothing to mark yet; the store has to
    // remember it until the answer. The lookup still says false, so the star comes from this list
    // alone.
    favourites = std::vector<PointOfInterest>{saved};
    w.turn();
    w.backend.details[0].respond(kStop);
    w.turn();
    EXPECT_TRUE(w.store->isFavourite());
    EXPECT_EQ(w.store->pointOfInterest.get()->favouritedRoutes, std::vector<Route>{route("A")});
}

TEST(PointOfInterestDetailsStore, OneTimetablePerFocusedDeparture) {
    DetailsWorld w;
    w.turn();
    auto departures =
        ScheduledDepartures{{departure("r-1", "A", 300), departure("r-2", "A", 600)}, {route("A")}, {}};
    w.backend.departures.back().respond(departures);
    w.turn();
    auto& store = w.departures();
    store.focus(store.departuresModel()->get(0));
    ASSERT_TRUE(w.store->timetableStore.get());
    // The first get() reads the published value, the second the raw pointer, kept just to compare
    // identity.
    auto* first = w.store->timetableStore.get().get();
    EXPECT_EQ(w.backend.timetables.size(), 1u);
    EXPECT_EQ(w.backend.timetables[0].what, QStringLiteral("/runs/r-1"));

    // A poll brings new row objects; focusing the same departure again keeps its timetable.
    w.time.scheduler.advanceBy(30s);
    w.backend.departures.back().respond(departures);
    w.turn();
    store.focus(store.scheduledDepartures.get()[0].get());
    EXPECT_EQ(w.store->timetableStore.get().get(), first);
    EXPECT_EQ(w.backend.timetables.size(), 1u) << "the run is not fetched again";

    store.focus(store.scheduledDepartures.get()[1].get());
    EXPECT_NE(w.store->timetableStore.get().get(), first);
    EXPECT_EQ(w.backend.timetables.size(), 2u);
    // The first run was never answered; moving the focus dropped its store and with it the
    // request.
    EXPECT_TRUE(*w.backend.timetables[0].cancelled);

    store.clearFocus();
    EXPECT_FALSE(w.store->timetableStore.get());
}

// The app hands the store its three backend operations by name. Each reaches its own source, even
// where the details source could also serve departures (it used to be asked in their place, and a
// details source without them left the list empty).
TEST(PointOfInterestDetailsStore, EachOperationGoesToTheSourceWiredForIt) {
    struct SilentConfiguration final : LaunchConfigurationDataSource {
        rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override {
            return pending;
        }
        rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
    } configurationSource;
    VirtualTime time;
    LaunchConfigurationStore configuration(configurationSource, QStringLiteral("1.0"), QStringLiteral("1"),
                                           time.scheduler);
    // The store below is built without a configuration argument, so the shared one is set first.
    LaunchConfigurationStore::setSharedInstanceForTesting(&configuration);
    // Three separate backends, so a request sent to the wrong source shows up in the wrong
    // object's list.
    ManualStopBackend details, departures, timetables;
    {
        // The inner scope destroys the store before the shared configuration is taken away.
        PointOfInterestDetailsStore store(QStringLiteral("s1"),
                                          StopDataSources{details, departures, timetables}, time.scheduler,
                                          {}, {}, [] {});
        time.scheduler.runPending();
        ASSERT_EQ(details.details.size(), 1u);
        EXPECT_TRUE(details.departures.empty());
        ASSERT_EQ(departures.departures.size(), 1u);
        EXPECT_EQ(departures.departures[0].what, QStringLiteral("s1"));
        EXPECT_TRUE(departures.details.empty());

        departures.departures[0].respond(ScheduledDepartures{{departure("r-1", "A", 300)}, {route("A")}, {}});
        time.scheduler.runPending();
        ScheduledDeparturesListModel* rows = store.scheduledDeparturesStore->departuresModel();
        ASSERT_EQ(rows->rowCount(), 1) << "the departures show on the card";
        store.scheduledDeparturesStore->focus(rows->get(0));
        ASSERT_EQ(timetables.timetables.size(), 1u);
        EXPECT_EQ(timetables.timetables[0].what, QStringLiteral("/runs/r-1"));
        EXPECT_TRUE(details.timetables.empty());
        EXPECT_TRUE(departures.timetables.empty());
    }
    // Cleared before the local configuration object goes out of scope, or the shared pointer would
    // dangle.
    LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
}

TEST(PointOfInterestDetailsStore, ClosingTheCardStopsEverything) {
    DetailsWorld w;
    w.turn();
    w.backend.departures.back().respond(ScheduledDepartures{{departure("r-1", "A", 300)}, {route("A")}, {}});
    w.turn();
    w.departures().focus(w.departures().departuresModel()->get(0));
    w.store.reset();
    EXPECT_TRUE(*w.backend.details[0].cancelled);
    EXPECT_TRUE(*w.backend.timetables[0].cancelled);
    const auto requests = w.backend.departures.size();
    // Ten minutes span twenty of the 30 second steps that bring a poll in the focus test above, so
    // a surviving timer would show as extra requests.
    w.time.scheduler.advanceBy(10min);
    EXPECT_EQ(w.backend.departures.size(), requests);
}

} // namespace
} // namespace orvel::test
