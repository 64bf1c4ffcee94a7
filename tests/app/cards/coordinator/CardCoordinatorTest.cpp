// The card coordinator: every event turned into stores and flags, on the turns it promises.
#include "CardCoordinatorFixtures.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/OrvelColors.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "parking/POIParkingDetailsStore.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneySearchStore.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationStore.h"
#include "stops/PointOfInterestDetailsStore.h"
#include "stops/ScheduledDeparturesStore.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<PointOfInterestAnnotation> stopMarker(const char* id) {
    return std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::bus_stop,
                                                       QString::fromLatin1(id));
}

std::shared_ptr<POIParkingAnnotation> carPark(const char* id) {
    return std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QString::fromLatin1(id));
}

// The other fields keep their defaults, which is enough to equal a route read from JSON that holds
// nothing but an id.
Route route(const char* id) {
    Route r;
    r.id = QString::fromLatin1(id);
    return r;
}

// ---- stop and parking selection ---------------------------------------------------------------

TEST(StopSelection, OpensTheStopCardOnTheNextTurnHidesTheDashboardTwoTurnsLaterAndClosesAgain) {
    // Steps with turn() rather than settleAll(), because the timing is what is tested: the first
    // turn opens the card, after the second the dashboard is still up, after the third it is down.
    CardWorld w;
    w.start();
    // Raised in advance so that its disappearance on the first turn can be seen.
    w.banner.showGenericBanner(
        std::nullopt, [] {}, std::nullopt);
    ASSERT_TRUE(w.banner.isShowBanner.get());
    // Gives the last expectation something to clear; without it the journey state would be empty
    // from the start.
    w.store->fromToCoordinates = FromToCoordinates{nullptr, place("x")};
    const auto stop = stopMarker("s1");

    w.viewState->presentPointOfInterestDetailsCard.send(stop);
    EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get()) << "handled on a later turn";
    w.turn();
    EXPECT_FALSE(w.banner.isShowBanner.get());
    // Compares shared pointers, so the map must hold the very marker that was sent and not an
    // equal copy.
    EXPECT_EQ(w.store->selectedAnnotation.get(), stop);
    ASSERT_TRUE(w.cardStore->pointOfInterestDetailsStore.get());
    EXPECT_EQ(w.cardStore->pointOfInterestDetailsStore.get()->pointOfInterestId, QStringLiteral("s1"));
    ASSERT_EQ(w.backend.stopDetails.size(), 1u);
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
    w.turn();
    // Pins the delay: the dashboard must outlast the card's opening by a turn, so that it never
    // leaves the screen bare.
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
    w.turn();
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());
    EXPECT_EQ(w.backend.departureRequests, std::vector<QString>{QStringLiteral("s1")})
        << "the card asks the stop's departures of the departures source it was given";

    // The card's close: back to the dashboard. The store and the selection go one turn later.
    std::vector<bool> dashboardWritesAnimated;
    // Sampled inside the change signal, at the moment of each write. Read afterwards, the flag
    // could not tell which of the writes was animated.
    QObject::connect(w.viewState.get(), &CardPresentationViewState::dashboardCardPresentedChanged,
                     [&] { dashboardWritesAnimated.push_back(w.viewState->isInCardAnimation()); });
    // Closing takes two steps, the action and then the card's own flag. No effect on the stores is
    // expected until the turn that follows.
    w.actions->resetToShowDashboard();
    w.viewState->pointOfInterestDetailsCardPresented = false;
    w.turn();
    EXPECT_FALSE(w.cardStore->pointOfInterestDetailsStore.get());
    EXPECT_FALSE(w.store->selectedAnnotation.get());
    // Holds because the details fetch was never answered; an answered request would not count as
    // cancelled.
    EXPECT_TRUE(*w.backend.stopDetails[0].cancelled) << "closing the card ends its fetch";
    w.settleAll();
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
    // Closing cards hides the dashboard without animation; its return is animated.
    ASSERT_FALSE(dashboardWritesAnimated.empty());
    EXPECT_TRUE(dashboardWritesAnimated.back());
    // Unanimated writes may come in any number, but exactly one write is animated. With the check
    // above that the last one is, the dashboard's return is the animated write.
    EXPECT_EQ(std::count(dashboardWritesAnimated.begin(), dashboardWritesAnimated.end(), true), 1);
    EXPECT_FALSE(w.store->fromToCoordinates.get()) << "the return to the home page resets the journey state";
}

TEST(StopSelection, AFailedLoadClosesTheCardAndTheBannersRetryOpensItOnTheSameStop) {
    // Follows one failure all the way round: the fetch fails, the card closes and drops its store
    // and selection, the banner offers a retry, and the retry goes through the same opening path
    // as a tap on the marker.
    CardWorld w;
    w.start();
    const auto stop = stopMarker("s1");
    w.viewState->presentPointOfInterestDetailsCard.send(stop);
    w.turn();
    ASSERT_EQ(w.backend.stopDetails.size(), 1u);
    ASSERT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());

    w.backend.stopDetails[0].fail(AnyError(net::UrlError(net::UrlError::Kind::timedOut, {})));
    w.settleAll();
    EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get()) << "the failed card closes";
    EXPECT_FALSE(w.cardStore->pointOfInterestDetailsStore.get());
    EXPECT_FALSE(w.store->selectedAnnotation.get());
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
    ASSERT_TRUE(w.banner.isShowBanner.get());
    EXPECT_TRUE(w.banner.bannerIsRetry());

    // The retry opens the card on the same stop again, with a fresh fetch that can succeed.
    ASSERT_TRUE(w.banner.retryAction.get());
    // The first call reads the stored action, the second pair of parentheses runs it, standing in
    // for the traveller's tap on the banner.
    w.banner.retryAction.get()();
    w.turn();
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
    EXPECT_FALSE(w.banner.isShowBanner.get());
    EXPECT_EQ(w.store->selectedAnnotation.get(), stop);
    // The failed request stays in the list, so the retry is entry 1. A size of 2 proves that a new
    // fetch was made and the failed one not reused.
    ASSERT_EQ(w.backend.stopDetails.size(), 2u);
    EXPECT_EQ(w.backend.stopDetails[1].what, QStringLiteral("s1"));
    w.backend.stopDetails[1].respond(R"({"type":"FeatureCollection","features":[{"type":"Feature","id":"s1",
        "geometry":{"type":"Point","coordinates":[144.9611,-37.8162]},
        "properties":{"id":"s1","name":"City Centre","type":"train_station",
                      "property-identifier":"point_of_interest",
                      "point-of-interest-details":{"address":"101 Inchley Street",
                                                   "disruptions":[],"routes":[]}}}]})");
    // The card must survive its own successful load: the store is now loaded and the card still
    // up, the opposite of the failure above.
    w.settleAll();
    ASSERT_TRUE(w.cardStore->pointOfInterestDetailsStore.get());
    EXPECT_TRUE(w.cardStore->pointOfInterestDetailsStore.get()->isLoaded());
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
}

TEST(StopSelection, RouteHereAsksForAJourneyToTheStopsPosition) {
    CardWorld w;
    w.start();
    // The marker carries a type and an id but no position. The coordinates expected at the end can
    // therefore come only from the backend's answer.
    w.viewState->presentPointOfInterestDetailsCard.send(stopMarker("s1"));
    w.turn();
    ASSERT_EQ(w.backend.stopDetails.size(), 1u);
    // The details answer holds the position in its feature only.
    w.backend.stopDetails[0].respond(R"({"type":"FeatureCollection","features":[{"type":"Feature","id":"s1",
        "geometry":{"type":"Point","coordinates":[144.9611,-37.8162]},
        "properties":{"id":"s1","name":"City Centre","type":"train_station",
                      "property-identifier":"point_of_interest",
                      "point-of-interest-details":{"address":"101 Inchley Street",
                                                   "disruptions":[],"routes":[]}}}]})");
    // Lets the answer reach the details store before the route is asked for; without this turn the
    // stop's position would not be known yet.
    w.turn();

    w.actions->routeToSelectedStop();
    w.turn();
    const auto journey = w.cardStore->journeySearchStore.get();
    ASSERT_TRUE(journey);
    const auto to = journey->toDestination.get();
    ASSERT_TRUE(to);
    EXPECT_EQ(to->name(), QStringLiteral("City Centre"));
    // The feature lists [144.9611, -37.8162], longitude first, so the second number is the
    // latitude.
    EXPECT_DOUBLE_EQ(to->geometry().latitude, -37.8162);
    EXPECT_DOUBLE_EQ(to->geometry().longitude, 144.9611);
}

// Route here with or without an open planner: the stop takes the end the planner is picking and the
// planner's other end stays; without a planner the trip starts at the traveller's position.
TEST(StopSelection, RouteHereFillsThePlannersPickedEndAndKeepsItsOtherEnd) {
    // Which end, if any, an open planner is choosing when the traveller asks for a route to the
    // stop.
    enum class Planner { none, pickingOrigin, pickingDestination };
    struct Case {
        const char* name;
        Planner planner;
        const char* expectedOrigin;      // id of the planner's origin, "" for the traveller's position
        const char* expectedDestination; // id of the planner's destination
    };
    // The open planner runs from a to b. Picking the origin turns a to b into s1 to b, picking the
    // destination turns it into a to s1. With no planner the trip runs from the traveller's
    // position to s1.
    const Case cases[] = {
        {"no planner", Planner::none, "", "s1"},
        {"planner picking its origin", Planner::pickingOrigin, "s1", "b"},
        {"planner picking its destination", Planner::pickingDestination, "a", "s1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        // Sent before start() so that the case without a planner has a position to begin the trip
        // from.
        w.location.location.send(Coordinate{-37.81, 144.96});
        w.start();
        if (c.planner != Planner::none) {
            // Both ends are filled first, so the end that is not being picked holds a known id
            // that must come through unchanged. presentSearch() then marks the end to replace.
            w.actions->routeToDestination(place("a"), place("b"));
            w.turn();
            ASSERT_TRUE(w.cardStore->journeySearchStore.get());
            w.cardStore->journeySearchStore.get()->presentSearch(
                c.planner == Planner::pickingOrigin ? JourneySearchStore::SearchResultFor::from
                                                    : JourneySearchStore::SearchResultFor::to);
        }
        w.viewState->presentPointOfInterestDetailsCard.send(stopMarker("s1"));
        w.turn();
        ASSERT_EQ(w.backend.stopDetails.size(), 1u);
        w.backend.stopDetails[0].respond(
            R"({"type":"FeatureCollection","features":[{"type":"Feature","id":"s1",
            "geometry":{"type":"Point","coordinates":[144.9611,-37.8162]},
            "properties":{"id":"s1","name":"City Centre","type":"train_station",
                          "property-identifier":"point_of_interest",
                          "point-of-interest-details":{"address":"101 Inchley Street",
                                                       "disruptions":[],"routes":[]}}}]})");
        w.turn();
        ASSERT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
        // Null when no planner is open. The comparison right after the action then checks that
        // none appeared early, and the later inequality holds as soon as there is a planner.
        const auto before = w.cardStore->journeySearchStore.get();

        w.actions->routeToSelectedStop();
        EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get()) << "the card closes";
        // The card's own close returns to the dashboard and drops the planner at once.
        EXPECT_EQ(w.cardStore->journeySearchStore.get(), before) << "route here is not the card's close";
        // The card closes inside the action, but the new planner is made on the next turn. The
        // checks on either side of this line separate the two steps.
        w.turn();
        EXPECT_TRUE(w.viewState->journeySearchViewPresented.get());
        const auto journey = w.cardStore->journeySearchStore.get();
        ASSERT_TRUE(journey);
        EXPECT_NE(journey, before) << "the planner opens afresh with the chosen ends";
        const auto from = journey->fromDestination.get();
        const auto to = journey->toDestination.get();
        ASSERT_TRUE(from);
        ASSERT_TRUE(to);
        EXPECT_EQ(to->id(), QString::fromLatin1(c.expectedDestination));
        if (*c.expectedOrigin == '\0') {
            EXPECT_TRUE(journey->fromDestinationIsUserLocation()) << "the traveller's position";
        } else {
            EXPECT_EQ(from->id(), QString::fromLatin1(c.expectedOrigin));
        }
        // The stop end is the stop's feature position, named as the stop.
        const auto& stopEnd = c.planner == Planner::pickingOrigin ? from : to;
        EXPECT_EQ(stopEnd->name(), QStringLiteral("City Centre"));
        EXPECT_DOUBLE_EQ(stopEnd->geometry().latitude, -37.8162);
        EXPECT_DOUBLE_EQ(stopEnd->geometry().longitude, 144.9611);
    }
}

TEST(StopSelection, SeedsTheRouteFiltersOfAFavouriteStopAndNoneOtherwise) {
    CardWorld w;
    w.start();
    // The traveller's favourites hold stop s1 with three routes, and the home card's row follows R2.
    auto read = w.favourites.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                              [](const Unit&) {});
    w.favouritesSource.pending.send(
        R"([{"label":"Tram","type":"public-transport","order":1,"stopId":"s1",
             "routes":[{"id":"R1"},{"id":"R2"},{"id":"R3"}]}])");
    w.favouritesSource.pending.complete(rx::Completion<AnyError>::finished());
    w.settleAll();
    ASSERT_EQ(w.favourites.favouritePOIItemsStore.get().size(), 1u);
    // Narrows the favourite to one of its three routes, so the filter and the full route list
    // differ and a mix-up of the two would show.
    w.favourites.favouritePOIItemsStore.get()[0]->selectedRoutesFilters = std::vector<Route>{route("R2")};
    w.settleAll();

    w.viewState->presentPointOfInterestDetailsCard.send(stopMarker("s1"));
    w.turn();
    auto details = w.cardStore->pointOfInterestDetailsStore.get();
    ASSERT_TRUE(details);
    // Two lists are seeded from one favourite: the filter takes just the chosen R2, while the
    // favourite routes take R1, R2 and R3.
    EXPECT_EQ(details->selectedRoutesFilters, std::vector<Route>{route("R2")});
    EXPECT_EQ(details->favouriteRoutes, (std::vector<Route>{route("R1"), route("R2"), route("R3")}));

    // Another stop while the card shows: its content is swapped and the old fetch ends.
    w.viewState->presentPointOfInterestDetailsCard.send(stopMarker("s2"));
    // The first fetch was never answered, so replacing the card's store must cancel it. Stop s2 is
    // not a favourite, and nothing of s1's filter may leak into its store or its departures.
    w.turn();
    details = w.cardStore->pointOfInterestDetailsStore.get();
    EXPECT_TRUE(*w.backend.stopDetails[0].cancelled);
    EXPECT_TRUE(details->selectedRoutesFilters.empty());
    EXPECT_TRUE(details->favouriteRoutes.empty());
    EXPECT_TRUE(details->scheduledDeparturesStore->filteredRouteIds.get().empty());
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());

    // The favourite stop again: once its details are in, its first departures request follows the
    // seeded filter.
    w.viewState->presentPointOfInterestDetailsCard.send(stopMarker("s1"));
    w.turn();
    details = w.cardStore->pointOfInterestDetailsStore.get();
    // Three openings, s1, s2 and s1 again, make three fetches, so the answer goes to entry 2.
    ASSERT_EQ(w.backend.stopDetails.size(), 3u);
    w.backend.stopDetails[2].respond(R"({"type":"FeatureCollection","features":[{"type":"Feature","id":"s1",
        "geometry":{"type":"Point","coordinates":[144.9611,-37.8162]},
        "properties":{"id":"s1","name":"City Centre","type":"tram_stop",
                      "property-identifier":"point_of_interest",
                      "point-of-interest-details":{"address":"101 Inchley Street","disruptions":[],
                          "routes":[{"id":"R1"},{"id":"R2"},{"id":"R3"}]}}}]})");
    w.turn();
    ASSERT_FALSE(w.backend.departureRequests.empty());
    EXPECT_EQ(w.backend.departureRequests.back(), QStringLiteral("s1"));
    // The backend records no route ids, so the filter is checked on the departures store that
    // makes the request.
    EXPECT_EQ(details->scheduledDeparturesStore->filteredRouteIds.get(),
              std::vector<QString>{QStringLiteral("R2")});
}

TEST(ParkingSelection, TheSameCarParkChangesNothingAndAnotherOneReplacesTheStore) {
    CardWorld w;
    w.start();
    // Moves the provisional date three days away from the real one, so that the reset done on
    // opening a car park can be seen.
    w.parkingTime.tmpStartDate = w.parkingTime.startDate.get().addDays(3);
    w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_1"));
    w.turn();
    const auto first = w.cardStore->pOIParkingDetailsStore.get();
    ASSERT_TRUE(first);
    EXPECT_TRUE(w.viewState->pOIParkingDetailsCardPresented.get());
    EXPECT_EQ(w.parkingTime.tmpStartDate.get(), w.parkingTime.startDate.get());

    // The same displacement again, now with the opposite expectation: choosing the same car park
    // must leave the traveller's unfinished date alone, so the two dates have to stay different.
    w.parkingTime.tmpStartDate = w.parkingTime.startDate.get().addDays(3);
    // A new annotation object with the same identifier. The check must not rest on pointer
    // equality, or a redrawn marker would reload the card.
    w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_1")); // equal by identifier
    w.turn();
    EXPECT_EQ(w.cardStore->pOIParkingDetailsStore.get(), first);
    EXPECT_EQ(w.backend.parkingDetails.size(), 1u);
    EXPECT_NE(w.parkingTime.tmpStartDate.get(), w.parkingTime.startDate.get());

    w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_2"));
    w.turn();
    EXPECT_NE(w.cardStore->pOIParkingDetailsStore.get(), first);
    // The first fetch was still open, so replacing the store has to end it. The card itself stays
    // up through the change.
    EXPECT_TRUE(*w.backend.parkingDetails[0].cancelled);
    EXPECT_EQ(w.backend.parkingDetails.size(), 2u);
    EXPECT_TRUE(w.viewState->pOIParkingDetailsCardPresented.get());
}

// ---- parking refresh, zoom hint, long press ---------------------------------------------------

struct ParkingWorld : CardWorld {
    // Position and region are in place before start(), so the coordinator begins with a known
    // traveller at zoom 13 and its first reactions already see both.
    ParkingWorld() {
        location.location.send(Coordinate{-37.81, 144.96});
        settle(regionAt(-37.81, 144.96, 13.0));
        start();
    }
    // Parking requests of different origins share one list. The radius tells the refetch around
    // the traveller, which uses 800, from the others.
    std::size_t fetchesWithRadius(qint64 radius) const {
        return std::size_t(std::count_if(data.parking.begin(), data.parking.end(),
                                         [&](const ParkingRequest& r) { return r.radius == radius; }));
    }
};

TEST(ParkingRefresh, ChoosingParkingWithoutAPickedPlaceRepositionsThenFetchesAroundTheTraveller) {
    ParkingWorld w;
    int repositions = 0;
    // Counts repositioning requests for as long as the token lives, so it has to stay in scope to
    // the end of the test.
    auto token = w.store->repositionMapForUsersLocationPublisher.sink(
        [&](const RepositionRequest&) { ++repositions; });
    w.store->lastFilterActive = FilterPOIType::parking;
    w.store->filterActive = FilterPOIType::parking;
    // Checked without running a turn: the repositioning request goes out within the write to the
    // filter.
    EXPECT_EQ(repositions, 1);
    EXPECT_TRUE(w.store->shouldShowZoomingToViewParkings.get()) << "zoom 13 is below the parking zoom";
    // Stopping at 299 ms and then adding 1 ms pins the delay at 300 ms, with nothing fetched a
    // moment earlier.
    w.scheduler.advanceBy(299ms);
    EXPECT_EQ(w.fetchesWithRadius(800), 0u);
    w.scheduler.advanceBy(1ms);
    EXPECT_EQ(w.fetchesWithRadius(800), 1u);

    // Writing parking again does nothing.
    w.store->filterActive = FilterPOIType::parking;
    // A full second is far more than the 300 ms delay, so a second fetch started by the repeated
    // write would have shown up by now.
    w.scheduler.advanceBy(1s);
    EXPECT_EQ(repositions, 1);
    EXPECT_EQ(w.fetchesWithRadius(800), 1u);
}

TEST(ParkingRefresh, ChoosingParkingWithAPickedPlaceFetchesAtOnceWithoutRepositioning) {
    ParkingWorld w;
    int repositions = 0;
    auto token = w.store->repositionMapForUsersLocationPublisher.sink(
        [&](const RepositionRequest&) { ++repositions; });
    // With a picked place there is no need to move the map to the traveller first, which is why
    // neither the repositioning nor the delay applies.
    w.cardStore->selectedSearchResult = place("x", -37.9, 145.0);
    // Counted after the place is picked, so that a request caused by the pick itself is not taken
    // for one caused by the filter.
    const auto before = w.data.parking.size();
    w.store->filterActive = FilterPOIType::parking;
    // Expected within the write, without a turn or any time passing. The two checks below then
    // confirm that the traveller's path was not taken as well.
    EXPECT_EQ(w.data.parking.size(), before + 1);
    w.scheduler.advanceBy(1ms);
    EXPECT_EQ(repositions, 0);
    EXPECT_EQ(w.fetchesWithRadius(800), 0u);
}

TEST(ParkingRefresh, ClosingTheTimePickerRefetchesOnceEvenWithACarParkSelected) {
    ParkingWorld w;
    // The refetch depends on parking being the last active filter. The selected car park is set on
    // purpose, because an open car park card must not hold the refetch back.
    w.store->lastFilterActive = FilterPOIType::parking;
    w.store->selectedParkingAnnotation = carPark("off_street_1");
    const auto before = w.data.parking.size();
    w.viewState->isParkingTimePickerPresented = true;
    // Opening the picker fetches nothing, since the times have not changed yet; closing it is what
    // counts.
    EXPECT_EQ(w.data.parking.size(), before);
    w.actions->parkingTimePickerDone();
    EXPECT_EQ(w.data.parking.size(), before + 1);
    // parkingTimePickerDone() already lowered the flag, so this write changes no value and must
    // not cause a second fetch.
    w.viewState->isParkingTimePickerPresented = false; // a repeat is dropped
    EXPECT_EQ(w.data.parking.size(), before + 1);
}

TEST(ParkingRefresh, ANewlyPickedPlaceIsWhereTheParkingRefetchIsCentred) {
    ParkingWorld w;
    w.store->lastFilterActive = FilterPOIType::parking;
    const auto before = w.data.parking.size();
    w.cardStore->selectedSearchResult = place("x", -37.9, 145.1);
    // Asserted before the last request is read, since back() on an empty list would be undefined.
    ASSERT_EQ(w.data.parking.size(), before + 1);
    EXPECT_DOUBLE_EQ(w.data.parking.back().latitude, -37.9);
    EXPECT_DOUBLE_EQ(w.data.parking.back().longitude, 145.1);

    // Places are compared by id, so a result that repeats the id with another position does not
    // refetch. The parking stays centred on -37.9, 145.1.
    w.cardStore->selectedSearchResult = place("x", -37.95, 145.2); // the same place by id
    EXPECT_EQ(w.data.parking.size(), before + 1);
    w.cardStore->selectedSearchResult = nullptr;
    // Clearing the place is a change too: the refetch runs once more, this time without a picked
    // place to centre on. The count goes from one above `before` to two.
    EXPECT_EQ(w.data.parking.size(), before + 2);
}

TEST(ParkingRefresh, TheZoomHintShowsOnlyUnderTheParkingFilterUpToZoom14) {
    CardWorld w;
    w.start();
    struct Case {
        FilterPOIType filter;
        std::optional<double> zoom;
        bool hint;
    };
    // The bound is inclusive: 14.0 still shows the hint and 14.01 does not. The first three cases
    // keep the same filter, so there the hint has to follow the region alone. A map without a
    // region shows no hint, even under parking.
    for (const Case& c :
         {Case{FilterPOIType::parking, 14.0, true}, Case{FilterPOIType::parking, 14.01, false},
          Case{FilterPOIType::parking, 10.5, true}, Case{FilterPOIType::public_transport, 10.0, false},
          Case{FilterPOIType::parking, {}, false}}) {
        // One world serves all the cases, so each overwrites both the region and the filter, and
        // none inherits a value from the one before.
        w.store->mapRegion = c.zoom ? std::optional(regionAt(-37.8, 144.9, *c.zoom)) : std::nullopt;
        w.store->filterActive = c.filter;
        EXPECT_EQ(w.store->shouldShowZoomingToViewParkings.get(), c.hint) << (c.zoom ? *c.zoom : -1);
    }
}

TEST(LongPress, IsAllowedOnlyWithoutAResultCardAndWithTheDashboardOrAPickOnMapCardUp) {
    CardWorld w;
    w.start();
    struct Case {
        bool result, dashboard, finding, pin, allowed;
    };
    // The rule is: no result card, and at least one of dashboard, finding on map or pin card. In
    // the second case all three of those are up and the result card still forbids the press; in
    // the last nothing is up and there is nothing to press from.
    for (const Case& c : {Case{false, true, false, false, true}, Case{true, true, true, true, false},
                          Case{false, false, true, false, true}, Case{false, false, false, true, true},
                          Case{false, false, false, false, false}}) {
        w.viewState->selectedSearchResultCardPresented = c.result;
        w.viewState->dashboardCardPresented = c.dashboard;
        w.viewState->findingOnMapPresented = c.finding;
        w.viewState->pinOnMapDetailInfoCardPresented = c.pin;
        // No turn is run between the writes and the check, so the permission must be up to date as
        // soon as the flags are.
        EXPECT_EQ(w.store->shouldAllowLongPress, c.allowed) << c.result << c.dashboard << c.finding << c.pin;
    }
}

// ---- dropped pins -----------------------------------------------------------------------------

struct PinWorld : CardWorld {
    PinWorld() { start(); }
    // Plays a long press: the request's second value, false, marks a new pin, where true marks a
    // tap on a pin that exists. One turn later the event has been handled, but its address lookup
    // still waits in placeLookups.
    std::shared_ptr<PinOnMapAnnotation> drop(double latitude, double longitude) {
        auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{latitude, longitude});
        viewState->presentPinOnMapCard.send(PinOnMapRequest{pin, false});
        turn();
        return pin;
    }
    // The pointer does not own the place. Ask again after each turn, because the store may hold a
    // new result by then and the old one may be gone.
    const LocationSearchResult* selected() const { return cardStore->selectedSearchResult.get().get(); }
};

TEST(DroppedPin, OpensItsCardAtOnceAndTakesTheLookedUpAddressAsNameAndAddress) {
    PinWorld w;
    // Raised in advance to show that a new pin closes the card of a car park.
    w.viewState->pOIParkingDetailsCardPresented = true;
    const auto pin = w.drop(-37.81, 144.96);
    EXPECT_FALSE(w.viewState->pOIParkingDetailsCardPresented.get());
    EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), std::vector<std::shared_ptr<PinOnMapAnnotation>>{pin});
    ASSERT_EQ(w.backend.placeLookups.size(), 1u);
    EXPECT_EQ(w.backend.placeLookups[0].what, QStringLiteral("-37.81000,144.96000"));
    ASSERT_TRUE(w.selected());
    // The card opens before the address is known, on a place whose empty id sets it apart from one
    // that the backend has identified.
    EXPECT_TRUE(w.selected()->id().isEmpty()) << "a provisional place until the answer";

    // The answer's position, -37.0, 145.0, differs from the pin's on purpose. The expected
    // latitude of -37.81 then proves that the place stays where the traveller pressed. The
    // answer's name is dropped too: both name and address come from its address.
    w.backend.placeLookups[0].respond(placeCollection("place-1", "1 Main St", -37.0, 145.0));
    w.turn();
    ASSERT_TRUE(w.selected());
    EXPECT_EQ(w.selected()->id(), QStringLiteral("place-1"));
    EXPECT_EQ(w.selected()->name(), QStringLiteral("1 Main St"));
    EXPECT_EQ(w.selected()->address(), QStringLiteral("1 Main St"));
    EXPECT_DOUBLE_EQ(w.selected()->geometry().latitude, -37.81) << "the pin's own position";
    // The id is written back into the pin object itself, which lets a later tap on the pin match
    // it with its place.
    EXPECT_EQ(pin->pointId, QStringLiteral("place-1"));
}

TEST(DroppedPin, NoPlaceOrAFailedLookupGivesTheUnknownPlaceButACancelledOneGivesNothing) {
    struct Case {
        const char* name;
        std::function<void(const PendingRequest&)> answer;
        bool unknown;
    };
    // An empty collection, a network failure and a body that is no JSON end the same way, as an
    // unknown place. A cancelled request says nothing about the place, so the provisional one
    // stays.
    const std::vector<Case> cases = {
        {"empty", [](const PendingRequest& r) { r.respond(emptyCollection); }, true},
        {"failure",
         [](const PendingRequest& r) { r.fail(AnyError(net::UrlError(net::UrlError::Kind::timedOut, {}))); },
         true},
        {"malformed", [](const PendingRequest& r) { r.respond("not json"); }, true},
        {"cancelled",
         [](const PendingRequest& r) { r.fail(AnyError(net::UrlError(net::UrlError::Kind::cancelled, {}))); },
         false},
    };
    for (const Case& c : cases) {
        PinWorld w;
        const auto pin = w.drop(-37.81, 144.96);
        c.answer(w.backend.placeLookups[0]);
        w.turn();
        ASSERT_TRUE(w.selected()) << c.name;
        // Taken from the string table rather than spelled out, so the test does not depend on the
        // wording or the language.
        const QString unknown = LocalizedString::Map::FindingOnMap::unknown_location_pin();
        // Checks both directions at once: the name must be the unknown text in the first three
        // cases and must differ from it in the cancelled one.
        EXPECT_EQ(w.selected()->name() == unknown, c.unknown) << c.name;
        if (c.unknown) {
            EXPECT_EQ(w.selected()->address(), unknown) << c.name;
            // With no id from the backend, the pin's own reuse identifier stands in, so the place
            // still has one.
            EXPECT_EQ(w.selected()->id(), pin->reuseIdentifier()) << c.name;
        }
    }
}

TEST(DroppedPin, WithAResultCardUpALongPressOnlyClosesTheStopAndParkingCards) {
    PinWorld w;
    // The request is sent straight to the coordinator, past the map's own long press permission,
    // so the coordinator has to turn the pin away itself: no pin, no card and no lookup.
    w.viewState->selectedSearchResultCardPresented = true;
    w.viewState->pointOfInterestDetailsCardPresented = true;
    w.drop(-37.81, 144.96);
    EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get());
    EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty());
    EXPECT_TRUE(w.backend.placeLookups.empty());
}

TEST(DroppedPin, ASecondPinDuringTheFirstLookupReplacesItAndGetsItsOwnAnswer) {
    PinWorld w;
    const auto first = w.drop(-37.81, 144.96);
    const auto second = w.drop(-37.70, 145.10);
    // Only one lookup may be open at a time. An answer for the first pin that arrived later could
    // otherwise be written over the second pin's place.
    EXPECT_TRUE(*w.backend.placeLookups[0].cancelled);
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), std::vector<std::shared_ptr<PinOnMapAnnotation>>{second});
    ASSERT_TRUE(w.selected());
    // The selected place has moved to the second pin already, before that pin's lookup is
    // answered.
    EXPECT_DOUBLE_EQ(w.selected()->geometry().latitude, -37.70);

    w.backend.placeLookups[1].respond(placeCollection("place-2", "2 High St", -37.7, 145.1));
    w.turn();
    EXPECT_EQ(second->pointId, QStringLiteral("place-2"));
    // The first pin never got an id, which shows that the answer went to the pin it was asked for
    // and not to both.
    EXPECT_TRUE(first->pointId.isEmpty());
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), std::vector<std::shared_ptr<PinOnMapAnnotation>>{second});
    EXPECT_EQ(w.selected()->id(), QStringLiteral("place-2"));
}

// A tap on a pin already on the map: the card shows the pin's own place and nothing is looked up.
TEST(DroppedPin, ReviewingAPinShowsItsOwnPlaceWithoutALookup) {
    struct Case {
        const char* name;
        bool selectedAlready; // the pin's place is the card's place
        bool onTheMap;        // the pin is still in the map's list
    };
    // The three cases cover a pin whose place the card already holds, a listed pin with another
    // place, and a pin that has left the list. The first must change nothing; the other two must
    // open the card from what the pin itself stores.
    for (const Case& c : {Case{"same place again", true, true}, Case{"another pin on the map", false, true},
                          Case{"a pin no longer listed", false, false}}) {
        SCOPED_TRACE(c.name);
        PinWorld w;
        auto other = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.70, 145.10});
        auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.81, 144.96});
        pin->pointId = QStringLiteral("place-1");
        pin->name = QStringLiteral("1 Main St");
        pin->address = QStringLiteral("1 Main St, Town");
        // The other pin is there in each case, to show that reviewing one pin does not remove its
        // neighbours.
        w.store->pinOnMapAnnotations = c.onTheMap ? std::vector{other, pin} : std::vector{other};
        std::shared_ptr<const LocationSearchResult> before;
        if (c.selectedAlready) {
            // Named "Kept", unlike the pin, so a place rebuilt from the pin would be told apart
            // from the one that was selected. The comparison further down is by pointer and would
            // catch an equal copy as well.
            before = std::make_shared<const DestinationResult>(
                QStringLiteral("place-1"), Geometry::fromPosition(-37.81, 144.96), QStringLiteral("Kept"),
                QStringLiteral("Kept"), QString());
            w.cardStore->selectedSearchResult = before;
        }
        w.viewState->pointOfInterestDetailsCardPresented = true;
        w.viewState->pOIParkingDetailsCardPresented = true;
        int pinLists = 0;
        // The publisher starts with the current list, which dropFirst() skips. The counter then
        // holds just the writes made after this point.
        auto token = w.store->pinOnMapAnnotations.publisher().dropFirst().sink(
            [&](const std::vector<std::shared_ptr<PinOnMapAnnotation>>&) { ++pinLists; });

        w.viewState->presentPinOnMapCard.send(PinOnMapRequest{pin, true});
        w.turn();
        EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get());
        EXPECT_FALSE(w.viewState->pOIParkingDetailsCardPresented.get());
        EXPECT_TRUE(w.backend.placeLookups.empty());
        if (c.selectedAlready) {
            EXPECT_EQ(w.cardStore->selectedSearchResult.get(), before);
            // The flag was never raised in this test, so false here means that the event left the
            // pin card alone rather than closed it.
            EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get()) << "no card change";
            EXPECT_EQ(pinLists, 0);
            continue;
        }
        EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
        ASSERT_TRUE(w.selected());
        EXPECT_EQ(w.selected()->name(), QStringLiteral("1 Main St"));
        EXPECT_EQ(w.selected()->address(), QStringLiteral("1 Main St, Town"));
        // Listed: the list stays as it is. Gone: the pin joins the others, none is dropped.
        EXPECT_EQ(pinLists, c.onTheMap ? 0 : 1);
        // Both cases end with the same list by different ways: a listed pin leaves {other, pin}
        // untouched, while a missing one is appended to {other} in a single write.
        EXPECT_EQ(w.store->pinOnMapAnnotations.get(), (std::vector{other, pin}));
    }
}

TEST(DroppedPin, ATapOnThePinWhileItsAddressLoadsStillEndsWithTheAddress) {
    PinWorld w;
    const auto pin = w.drop(-37.81, 144.96);
    // A review normally needs no lookup, but this pin's own lookup is still open. The tap must
    // neither cancel it nor start another, or the card would stay on the provisional place.
    w.viewState->presentPinOnMapCard.send(PinOnMapRequest{pin, true});
    w.turn();
    ASSERT_EQ(w.backend.placeLookups.size(), 1u);
    EXPECT_FALSE(*w.backend.placeLookups[0].cancelled);
    w.backend.placeLookups[0].respond(placeCollection("place-1", "1 Main St", -37.0, 145.0));
    w.turn();
    ASSERT_TRUE(w.selected());
    EXPECT_EQ(w.selected()->name(), QStringLiteral("1 Main St"));
    // The pin is still the one the lookup was made for, so the id reaches it although a second
    // event came in between.
    EXPECT_EQ(pin->pointId, QStringLiteral("place-1"));
    EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), std::vector<std::shared_ptr<PinOnMapAnnotation>>{pin});
}

// The card's close control: the layer goes down, then the screen lets go of the place.
void closeThePinCard(CardWorld& w) {
    // The flag goes down before the action runs, in the order in which the real control does it.
    // Tests that close the pin card should use this helper and then run a turn, since the effects
    // on the stores come later.
    w.viewState->pinOnMapDetailInfoCardPresented = false;
    w.actions->backFromPinOnMapCard();
}

TEST(DroppedPin, ALateAnswerNeverReopensACardTheTravellerClosed) {
    // Two ways of leaving the card: its close control in the first round, opening a stop in the
    // second. Both have to end the lookup and take away the pin and its place.
    for (int closeBy = 0; closeBy < 2; ++closeBy) {
        PinWorld w;
        w.drop(-37.81, 144.96);
        if (closeBy == 0)
            closeThePinCard(w);
        else
            w.viewState->presentPointOfInterestDetailsCard.send(stopMarker("s1"));
        w.turn();
        EXPECT_TRUE(*w.backend.placeLookups[0].cancelled) << closeBy;
        // The fixture lets an answer through after a cancellation, but the inner subscription is
        // gone by then. settleAll() gives any leftover work the chance to bring the card back
        // before the checks.
        w.backend.placeLookups[0].respond(placeCollection("place-1", "1 Main St", -37.0, 145.0));
        w.settleAll();
        if (closeBy == 0) {
            EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get());
        }
        EXPECT_FALSE(w.selected()) << closeBy;
        EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty()) << closeBy;
    }
}

TEST(DroppedPin, ClosingItsCardBringsTheDashboardBack) {
    PinWorld w;
    w.drop(-37.81, 144.96);
    // Waits until the dashboard has gone, which happens some turns after the card opens. Otherwise
    // its presence at the end would prove nothing.
    w.settleAll();
    ASSERT_FALSE(w.viewState->dashboardCardPresented.get());
    closeThePinCard(w);
    w.settleAll();
    EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty());
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
}

// ---- search, result, route, trip details ------------------------------------------------------

std::shared_ptr<JourneyDetailItem> cyclingTrip(std::shared_ptr<const LocationSearchResult> to) {
    // Makes a trip that exercises several rules at once: step distances with a gap, a leg without
    // a route colour, a leg with one, and a line that cannot be decoded.
    auto item = std::make_shared<JourneyDetailItem>();
    item->toDestination = std::move(to);
    item->routeId = QStringLiteral("route-9");
    item->isOnlyCycleJourney = true;
    // Each step starts with the text "own", so a test can see whether the coordinator replaced it
    // or left it alone.
    auto remaining = [](std::optional<double> meters) {
        Direction d;
        d.remaining.distanceMeters = meters;
        d.distanceForwardString = QStringLiteral("own");
        return d;
    };
    // A step's forward distance is what the step before it had left minus what it has left itself.
    // That gives 2500 - 1500 = 1000 m for the second step and 1500 - 500.4 = 999.6 m for the
    // third. The last two have no such difference, because one of the two values is missing.
    item->directions = std::vector<Direction>{remaining(2500), remaining(1500), remaining(500.4),
                                              remaining(std::nullopt), remaining(100)};
    JourneyTripChainLegItem walk;
    walk.id = 1;
    walk.type = JourneyLegType::cycle;
    // An encoded polyline of three points, the first at 38.5, -120.2. The leg has no route, so its
    // colour has to come from its mode.
    walk.leg.encodedPolyline = QStringLiteral("_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    JourneyTripChainLegItem bus;
    bus.id = 2;
    bus.type = JourneyLegType::bus;
    // A cut-off polyline: '~' is 126, and 126 - 63 = 63 has the continuation bit 32 set, so the
    // format expects another character that never comes.
    bus.leg.encodedPolyline = QStringLiteral("~");
    Route red;
    red.hexColor = QStringLiteral("#FF0000");
    bus.route = red;
    item->journeyTripChain = {walk, bus};
    return item;
}

TEST(TripDetails, LegsWithoutARouteColourTakeTheirModesColourForTheAppearance) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        CardWorld w;
        w.darkAppearance = dark;
        w.start();
        w.viewState->presentJourneyDetailsCard.send(cyclingTrip(place("x")));
        w.turn();
        ASSERT_TRUE(w.store->polylineRoutes.get());
        const auto& lines = *w.store->polylineRoutes.get();
        ASSERT_EQ(lines.size(), 2u);
        // The first leg has no route and takes the cycling colour for the appearance in force; the
        // second keeps its route's red in both rounds.
        EXPECT_EQ(lines[0].lineColor, kit::OrvelColors::routeColor(JourneyLegType::cycle).resolved(dark));
        EXPECT_EQ(lines[1].lineColor, QColor(QStringLiteral("#FF0000"))) << "a route's own colour stays";

        // Guided, the trip's lines are coloured for the same appearance.
        w.viewState->presentTbTNavigation.send(cyclingTrip(place("x")));
        w.turn();
        ASSERT_TRUE(w.cardStore->turnByTurnNavigationStore.get());
        const auto& guided = w.cardStore->turnByTurnNavigationStore.get()->poylineRoutes.get();
        ASSERT_TRUE(guided);
        ASSERT_EQ(guided->size(), 2u);
        EXPECT_EQ((*guided)[0].lineColor, kit::OrvelColors::routeColor(JourneyLegType::cycle).resolved(dark));
        EXPECT_EQ((*guided)[1].lineColor, QColor(QStringLiteral("#FF0000")));
    }
    // Guards the loop above: if the light and dark colours were equal, it would pass even with the
    // appearance ignored.
    EXPECT_NE(kit::OrvelColors::routeColor(JourneyLegType::cycle).light,
              kit::OrvelColors::routeColor(JourneyLegType::cycle).dark);
}

TEST(SearchToTrip, APickedPlaceBecomesARouteAndATripThatIsClearedWhenItsCardCloses) {
    CardWorld w;
    w.start();
    w.viewState->presentSearchDestinationView.send();
    w.turn();
    ASSERT_TRUE(w.cardStore->searchDestinationStore.get());
    EXPECT_TRUE(w.viewState->searchDestinationViewPresented.get());

    const auto x = place("x");
    w.viewState->presentSelectedSearchResultView.send(x);
    w.turn();
    // Compared by pointer, like the mirrored value below: the card store and the map store share
    // the one place object.
    EXPECT_EQ(w.cardStore->selectedSearchResult.get(), x);
    EXPECT_EQ(w.store->selectedSearchResult.get(), x) << "mirrored into the map";
    EXPECT_TRUE(w.viewState->selectedSearchResultCardPresented.get());
    // Both cards are up for one turn, so the result card is there before the search card leaves.
    EXPECT_TRUE(w.viewState->searchDestinationViewPresented.get());
    w.turn();
    EXPECT_FALSE(w.viewState->searchDestinationViewPresented.get())
        << "the search card gives way a turn later";

    w.actions->routeSelectedSearchResult();
    // The planner's layer is raised within the action while its store is made on the next turn.
    // Whatever shows the layer has to cope with a null store in between.
    EXPECT_TRUE(w.viewState->journeySearchViewPresented.get());
    EXPECT_FALSE(w.cardStore->journeySearchStore.get());
    w.turn();
    ASSERT_TRUE(w.cardStore->journeySearchStore.get());
    EXPECT_EQ(w.cardStore->journeySearchStore.get()->toDestination.get(), x);
    // The place has moved on into the planner as its destination, so it is no longer held as the
    // selected result.
    EXPECT_FALSE(w.cardStore->selectedSearchResult.get());

    const auto trip = cyclingTrip(x);
    w.viewState->presentJourneyDetailsCard.send(trip);
    w.turn();
    // The steps belong to the trip that was sent. The coordinator writes the distances into that
    // shared item, so they are read back from it here.
    const auto& steps = *trip->directions;
    // The first step has no step before it to measure from, so its own text stays.
    EXPECT_EQ(steps[0].distanceForwardString, QStringLiteral("own"));
    // 2500 - 1500 = 1000 m reaches the kilometre range and is written with two decimals.
    EXPECT_EQ(steps[1].distanceForwardString,
              QStringLiteral("1.00 ") + LocalizedString::TbTNavigation::unit_km());
    // 1500 - 500.4 = 999.6 m is below 1000, so metres are chosen, and rounding then gives "1000".
    // Rounding first would have turned it into "1.00" kilometres.
    EXPECT_EQ(steps[2].distanceForwardString,
              QStringLiteral("1000 ") + LocalizedString::TbTNavigation::unit_m())
        << "999.6 m: the unit is chosen before rounding";
    // A step next to one without a remaining distance keeps its own values.
    EXPECT_EQ(steps[3].distanceForwardString, QStringLiteral("own"));
    EXPECT_EQ(steps[4].distanceForwardString, QStringLiteral("own"));
    EXPECT_EQ(w.userStore.mainRouteId, QStringLiteral("route-9"));
    EXPECT_EQ(w.store->journeyDetailsItem.get(), trip);
    ASSERT_TRUE(w.store->polylineRoutes.get());
    const auto& lines = *w.store->polylineRoutes.get();
    ASSERT_EQ(lines.size(), 2u);
    // The line's three points come from the leg's encoded text, latitude first.
    ASSERT_EQ(lines[0].coordinates.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].coordinates[0].latitude, 38.5);
    EXPECT_DOUBLE_EQ(lines[0].coordinates[0].longitude, -120.2);
    EXPECT_EQ(lines[0].lineColor, kit::OrvelColors::routeColor(JourneyLegType::cycle).light);
    EXPECT_TRUE(lines[1].coordinates.empty()) << "an undecodable leg still has its line";
    EXPECT_EQ(lines[1].lineColor, QColor(QStringLiteral("#FF0000")));
    // The trip is by cycle only, so the map switches to the cycling filter and style for as long
    // as the trip shows.
    EXPECT_EQ(w.store->filterActive.get(), FilterPOIType::cycling);
    EXPECT_TRUE(w.store->preferCycleStyle);
    EXPECT_TRUE(w.viewState->journeyDetailsCardPresented.get());

    // Lowers the details card and the planner beneath it together, so no card is left and the
    // return to the dashboard can follow.
    w.viewState->journeyDetailsCardPresented = false;
    w.viewState->journeySearchViewPresented = false;
    w.settleAll();
    EXPECT_FALSE(w.cardStore->journeyDetailsItem.get());
    EXPECT_FALSE(w.store->journeyDetailsItem.get());
    EXPECT_FALSE(w.store->polylineRoutes.get());
    EXPECT_FALSE(w.store->fromToCoordinates.get());
    EXPECT_FALSE(w.store->preferCycleStyle);
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
    // The filter from before the trip comes back, so cycling was a loan and not a choice made for
    // the traveller.
    EXPECT_EQ(w.store->filterActive.get(), FilterPOIType::public_transport)
        << "the traveller's filter returns";
}

TEST(SearchToTrip, ASecondSearchReusesItsStoreAndEndsTheRunningSearch) {
    CardWorld w;
    w.start();
    w.viewState->presentSearchDestinationView.send();
    w.turn();
    const auto search = w.cardStore->searchDestinationStore.get();
    // The map has not settled on a region in this world, so the search has no centre to offer.
    EXPECT_FALSE(search->mapCenterCoordinate()) << "no region yet";
    search->searchText = QStringLiteral("cafe");
    EXPECT_TRUE(w.backend.searches.empty()) << "typing waits for a pause";
    // The pause that ends the typing is at most 500 ms; the search goes out within this step.
    w.scheduler.advanceBy(std::chrono::milliseconds(500));
    ASSERT_EQ(w.backend.searches.size(), 1u);
    // The region now exists, yet the reused store still has no centre further down. Opening the
    // search a second time does not hand the new region to the old store.
    w.settle(regionAt(-37.8, 144.9, 14));
    w.viewState->presentSearchDestinationView.send();
    w.turn();
    // The same object is kept, so anything that observes it stays connected. What the last search
    // left behind, its running request and its text, is cleared instead.
    EXPECT_EQ(w.cardStore->searchDestinationStore.get(), search);
    EXPECT_FALSE(search->mapCenterCoordinate());
    EXPECT_TRUE(*w.backend.searches[0].cancelled);
    EXPECT_TRUE(search->searchText.get().isEmpty());
}

// ---- guidance, loading error ------------------------------------------------------------------

TEST(Guidance, EachTripRunsOnAFreshCyclingMapAndTheOldTripEndsFirst) {
    CardWorld w;
    w.start();
    w.viewState->presentTbTNavigation.send(cyclingTrip(place("x")));
    w.turn();
    const auto first = w.cardStore->turnByTurnNavigationStore.get();
    ASSERT_TRUE(first);
    // Guidance runs on a cycling map store of its own, so following a trip does not disturb the
    // main map's state.
    EXPECT_EQ(first->mapStore->mapType.get(), MapStoreType::cycling);
    EXPECT_NE(first->mapStore.get(), w.store.get());
    EXPECT_TRUE(w.cardStore->turnByTurnNavigationState.get());
    EXPECT_TRUE(w.viewState->turnbyTurnNavigationPresented.get());

    w.viewState->presentTbTNavigation.send(cyclingTrip(place("y")));
    w.turn();
    // The test's own pointer keeps the first store alive after its replacement, which makes it
    // possible to ask whether it was reset.
    EXPECT_TRUE(first->isReset());
    EXPECT_NE(w.cardStore->turnByTurnNavigationStore.get(), first);
    // The factory ran once for each of the two trips, so the second did not take over the first
    // one's map.
    EXPECT_EQ(w.guidanceMapStores, 2);
}

TEST(MapLoadingError, AnErrorShowsThePanelAndNoneHidesIt) {
    CardWorld w;
    w.start();
    // One channel carries both states: a value raises the panel, an empty optional takes it down.
    w.viewState->mapLoadingError.send(AnyError(net::UrlError(net::UrlError::Kind::timedOut, {})));
    w.turn();
    EXPECT_TRUE(w.viewState->mapLoadingErrorPresented.get());
    w.viewState->mapLoadingError.send(std::nullopt);
    w.turn();
    EXPECT_FALSE(w.viewState->mapLoadingErrorPresented.get());
}

// ---- items on the map, favourite markers ------------------------------------------------------

TEST(ItemsOnMap, SearchRowsBecomePinsOfTheirKindAndTheDashboardHidesOnlyOnRequest) {
    CardWorld w;
    w.start();
    // A row with a known kind and no address: the pin gets the airport type and an empty address
    // instead of a missing one.
    auto airport = std::make_shared<SearchDestinationListItem>(
        DestinationResult(QStringLiteral("a"), Geometry::fromPosition(-37.6, 144.8),
                          QStringLiteral("Airport"), std::nullopt, QStringLiteral("airport")),
        std::nullopt);
    // Its type "bus" has no pin kind of its own here, so the pin falls back to the plain location
    // type.
    auto stop = std::make_shared<SearchDestinationListItem>(
        DestinationResult(QStringLiteral("b"), Geometry::fromPosition(-37.7, 144.9), QStringLiteral("Bus"),
                          QStringLiteral("Stop St"), QStringLiteral("bus")),
        std::nullopt);
    // Already a pin, so it goes into the list as the same object, between the two converted rows
    // and in the order of the request.
    auto shown = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.5, 144.7});
    w.viewState->presentSearchItemsOnMap.send(SearchItemsOnMapRequest{{airport, shown, stop}, false});
    w.turn();
    const auto& pins = w.store->pinOnMapAnnotations.get();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0]->pointId, QStringLiteral("a"));
    EXPECT_EQ(pins[0]->locationType, LocationType::airport);
    EXPECT_TRUE(pins[0]->address.isEmpty());
    EXPECT_EQ(pins[1], shown);
    EXPECT_EQ(pins[2]->locationType, LocationType::location);
    EXPECT_EQ(pins[2]->address, QStringLiteral("Stop St"));
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());

    // An empty request is valid and clears the pins of the one before. The second value asks for
    // the dashboard to be hidden; the first request passed false and left it up.
    w.viewState->presentSearchItemsOnMap.send(SearchItemsOnMapRequest{{}, true});
    w.turn();
    EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty());
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());
}

FavouriteItem savedPlace(const char* id, FavouriteType type = FavouriteType::home) {
    return FavouriteItem(QString::fromLatin1(id), QStringLiteral("Home"), QStringLiteral("Home"),
                         std::nullopt, -37.8, 144.9, type, Geometry::fromPosition(-37.8, 144.9));
}

TEST(FavouriteMarker, ClosesTheCardsAtOnceAndShowsTheFavouritePinATenthOfASecondLater) {
    CardWorld w;
    w.start();
    // Written straight into the store, so no fetch is needed for the marker's id to be found.
    w.favourites.favouriteItems = std::vector<FavouriteItem>{savedPlace("fav-1")};
    // A pin from earlier, which has to go as soon as the marker is tapped and not when the
    // favourite's pin arrives.
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{
        std::make_shared<PinOnMapAnnotation>(Coordinate{1, 2})};
    w.viewState->pointOfInterestDetailsCardPresented = true;
    auto marker = std::make_shared<FavouriteItemAnnotation>(QStringLiteral("m"), Coordinate{-37.8, 144.9});
    // The favourite is looked up by this id. The annotation's own id, "m", differs from it on
    // purpose.
    marker->pointId = QStringLiteral("fav-1");
    w.viewState->presentFavouritedPinOnMapCard.send(marker);
    w.turn();
    EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get());
    EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty());
    // After one turn the old cards and pins are gone but the new card is not up yet, which shows
    // the gap between the two phases.
    EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get());

    // The card and its place appear when the 100 ms are over; the pin list follows one turn later,
    // hence the extra turn below.
    w.scheduler.advanceBy(100ms);
    EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    ASSERT_TRUE(w.cardStore->selectedSearchResult.get());
    EXPECT_EQ(w.cardStore->selectedSearchResult.get()->id(), QStringLiteral("fav-1"));
    w.turn();
    ASSERT_EQ(w.store->pinOnMapAnnotations.get().size(), 1u);
    EXPECT_EQ(w.store->pinOnMapAnnotations.get()[0]->pointId, QStringLiteral("fav-1"));
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());
}

TEST(FavouriteMarker, AnIdNoLongerSavedOnlyClosesTheCards) {
    CardWorld w;
    w.start();
    const auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{1, 2});
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{pin};
    w.viewState->pOIParkingDetailsCardPresented = true;
    auto marker = std::make_shared<FavouriteItemAnnotation>(QStringLiteral("m"), Coordinate{-37.8, 144.9});
    // Matches no saved favourite, as when the favourite was removed while its marker was still on
    // the map.
    marker->pointId = QStringLiteral("gone");
    w.viewState->presentFavouritedPinOnMapCard.send(marker);
    // Long past the 100 ms delay, so a pin that was still going to appear would have done so.
    w.scheduler.advanceBy(1s);
    EXPECT_FALSE(w.viewState->pOIParkingDetailsCardPresented.get());
    // Unlike a marker whose favourite exists, this one leaves the pins as they were.
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), std::vector<std::shared_ptr<PinOnMapAnnotation>>{pin});
    EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get());
}

TEST(FavouriteMarker, ADroppedPinBeforeTheDelayEndsTheFavouritePinWaiting) {
    CardWorld w;
    w.start();
    w.favourites.favouriteItems = std::vector<FavouriteItem>{savedPlace("fav-1")};
    auto marker = std::make_shared<FavouriteItemAnnotation>(QStringLiteral("m"), Coordinate{-37.8, 144.9});
    marker->pointId = QStringLiteral("fav-1");
    w.viewState->presentFavouritedPinOnMapCard.send(marker);
    // One turn starts the favourite's delay without ending it, so the dropped pin comes while it
    // is still running.
    w.turn();
    const auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.7, 145.0});
    w.viewState->presentPinOnMapCard.send(PinOnMapRequest{pin, false});
    // Gives the 100 ms ample time to pass. Without cancellation the favourite would now take the
    // place and the pin list away from the dropped pin.
    w.scheduler.advanceBy(1s);
    ASSERT_TRUE(w.cardStore->selectedSearchResult.get());
    // No lookup is answered here, so the place is still the dropped pin's provisional one.
    EXPECT_NE(w.cardStore->selectedSearchResult.get()->id(), QStringLiteral("fav-1"));
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), std::vector<std::shared_ptr<PinOnMapAnnotation>>{pin});
}

// ---- favourites and the signed-in user --------------------------------------------------------

const char* favouritesDocument = R"({"favourites":[
    {"label":"Home","type":"home","order":1,"address":"1 Main St",
     "coordinate":{"latitude":-37.8,"longitude":144.9}},
    {"label":"My tram","type":"public-transport","order":2,"stopId":"s9","routes":[{"id":"r1"}]}]})";

TEST(SignedInUser, SigningOutEmptiesTheFavouritesAndUnmarksEveryShownStop) {
    CardWorld w;
    // Set before start(), so the coordinator finds a signed-in user from the beginning. The
    // favourites are then answered through the source without this test asking for them.
    w.userStore.user = signedInUser();
    w.start();
    w.favouritesSource.pending.send(favouritesDocument);
    w.favouritesSource.pending.complete(rx::Completion<AnyError>::finished());
    w.settleAll();
    // The document splits by type: the home entry becomes a favourite item, while the public
    // transport entry becomes a stop with a store of its own.
    ASSERT_EQ(w.favourites.favouriteItems.get().size(), 1u);
    ASSERT_EQ(w.favourites.favouritePOIItemsStore.get().size(), 1u);
    bool stopFetchCancelled = false;
    // Puts a probe in place of the stop's own fetch handle. It tells whether signing out cancels
    // the work of each stop and does not merely empty the list.
    w.favourites.favouritePOIItemsStore.get()[0]->fetchDetailsCancellable =
        rx::AnyCancellable([&] { stopFetchCancelled = true; });
    auto favouriteStop = stopMarker("s9");
    favouriteStop->isFavourited = true;
    w.store->pointAnnotations = MapStore::PointOfInterestList{favouriteStop, stopMarker("s2")};
    std::vector<std::size_t> stopLists;
    // The current list is skipped, so what is recorded are the writes made by signing out.
    auto token = w.store->pointAnnotations.publisher().dropFirst().sink(
        [&](const std::optional<MapStore::PointOfInterestList>& list) {
            // 99 stands for a missing list, so it cannot be confused with an empty one, which is
            // recorded as 0.
            stopLists.push_back(list ? list->size() : 99);
        });

    w.userStore.user = std::nullopt;
    w.turn();
    EXPECT_TRUE(w.favourites.favouriteItems.get().empty());
    EXPECT_TRUE(w.favourites.favouritePOIItems.get().empty());
    EXPECT_TRUE(w.favourites.favouritePOIItemsStore.get().empty());
    EXPECT_TRUE(stopFetchCancelled);
    EXPECT_TRUE(w.store->favouriteItemsAnnotations.get().empty());
    // The flag is cleared on the marker object itself, the same one the test holds.
    EXPECT_FALSE(favouriteStop->isFavourited);
    // Two writes in this order, an empty list and then the two stops, so a listener sees the
    // markers leave and come back unmarked.
    EXPECT_EQ(stopLists, (std::vector<std::size_t>{0, 2})) << "republished: empty, then the copy";
}

TEST(SignedInUser, AFavouritesFetchStillRunningAtSignOutDoesNotBringThemBack) {
    CardWorld w;
    w.userStore.user = signedInUser();
    w.start();
    // Copied before signing out, in case the source's member is replaced later. The copy still
    // reaches the subscribers of the fetch that was running at that moment.
    const auto pending = w.favouritesSource.pending;
    w.userStore.user = std::nullopt;
    w.turn();
    // A complete and valid answer, so the lists can stay empty only because signing out ended the
    // fetch's hold on them.
    pending.send(favouritesDocument);
    pending.complete(rx::Completion<AnyError>::finished());
    w.settleAll();
    EXPECT_TRUE(w.favourites.favouriteItems.get().empty());
    EXPECT_TRUE(w.favourites.favouritePOIItems.get().empty());
}

} // namespace
} // namespace orvel::test
