// A favourite stop's details store: the fetched stop takes the placeholder's place once, with the
// saved routes kept whatever the stop document carries.
#include "FavouritesFixtures.h"

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// The two FavouriteStopDetails tests load this one-stop document into a FavouritesWorld, answer
// the details request by hand through the backend's entry for the stop id, and run the scheduler
// until idle before reading results. They compare two views of the same stop: the entry in the
// manager's list and the one in its details store. The first test checks the pure route selection
// with no world at all. The saved ids stand as r3, r1, against the fetched order, so the tests can
// tell which order won.
const QByteArray kOneStop = R"([{"label":"My tram","type":"public-transport","order":1,"stopId":"s9",)"
                            R"("routes":[{"id":"r3"},{"id":"r1"}]}])";

// A saved id is looked up in the stop's favouritedRoutes, or in its routes when those are empty,
// and ids found in neither go last. With r1, r2, r3 fetched and r3, r1 saved, the result is r1,
// r3.
TEST(FavouriteStopRoutes, TheSavedRoutesKeepTheFetchedOrderAndNoSavedIdIsLost) {
    // routes and favouritedRoutes fill the fetched stop, saved is the second argument, and chosen
    // is the expected ids; comparing vectors checks their order too.
    struct Case {
        const char* name;
        std::vector<Route> routes, favouritedRoutes, saved;
        std::vector<QString> chosen;
    };
    const std::vector<Case> cases = {
        {"the fetched order wins",
         {},
         {routeId("r1"), routeId("r2"), routeId("r3")},
         {routeId("r3"), routeId("r1")},
         {QStringLiteral("r1"), QStringLiteral("r3")}},
        {"without favourited routes the stop's routes serve",
         {routeId("r1"), routeId("r2")},
         {},
         {routeId("r2")},
         {QStringLiteral("r2")}},
        {"a saved id the stop does not list is kept at the end",
         {routeId("r1")},
         {},
         {routeId("r9"), routeId("r1")},
         {QStringLiteral("r1"), QStringLiteral("r9")}},
        {"nothing saved, nothing chosen", {routeId("r1")}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointOfInterest fetched;
        fetched.routes = c.routes;
        fetched.favouritedRoutes = c.favouritedRoutes;
        EXPECT_EQ(idsOf(FavouritePointOfInterestDetailsStore::chosenRoutes(fetched, c.saved)), c.chosen);
    }
}

TEST(FavouriteStopDetails, TheFetchedStopReplacesThePlaceholderOnceWithItsNamedRoutes) {
    FavouritesWorld w;
    w.load(kOneStop);
    // Loading the document is enough to request the details, exactly once.
    ASSERT_EQ(w.backend.detailRequests, std::vector<QString>{QStringLiteral("s9")});
    auto store = w.manager.favouritePOIItemsStore.get()[0];

    w.backend.details[QStringLiteral("s9")].send(
        stopDetails("s9", "Swanston St/Collins St", {"r1", "r2", "r3"}));
    w.scheduler.runUntilIdle();
    const PointOfInterest& stop = w.manager.favouritePOIItems.get()[0];
    EXPECT_EQ(stop.name, QStringLiteral("Swanston St/Collins St"));
    EXPECT_EQ(stop.type, PointOfInterestType::tram_stop);
    EXPECT_TRUE(stop.isFavourite) << "a favourite stays a favourite though the document does not say so";
    // Saved r3, r1 come back in fetched order as r1, r3, and the unsaved r2 is left out.
    EXPECT_EQ(idsOf(stop.favouritedRoutes),
              (std::vector<QString>{QStringLiteral("r1"), QStringLiteral("r3")}));
    // The favourites document holds route ids without colours, so this one must come from the
    // fetched stop.
    EXPECT_EQ(stop.favouritedRoutes[0].hexColor, QStringLiteral("#336699"));
    ASSERT_TRUE(store->pointOfInterest.get());
    EXPECT_EQ(store->pointOfInterest.get()->favouritedRoutes, stop.favouritedRoutes);
    ASSERT_TRUE(store->locationSearchResult.get());
    EXPECT_DOUBLE_EQ(store->locationSearchResult.get()->geometry().latitude, -37.81);

    // The next upload writes the saved routes back, not an empty list.
    ASSERT_TRUE(w.manager.addFavouriteItem(place("Home", FavouriteType::home, -37.8, 144.9)));
    // Entry 1 is the stop, which follows the newly added Home in the upload.
    EXPECT_EQ(w.backend.uploads.back()[1].toObject()[QStringLiteral("routes")].toArray().size(), 2);

    // A second fetch updates the store, not the manager's stop any more.
    store->fetchDetails();
    w.backend.details[QStringLiteral("s9")].send(stopDetails("s9", "Renamed", {"r1", "r3"}));
    w.scheduler.runUntilIdle();
    EXPECT_EQ(store->pointOfInterest.get()->name, QStringLiteral("Renamed"));
    EXPECT_EQ(w.manager.favouritePOIItems.get()[0].name, QStringLiteral("Swanston St/Collins St"));
}

TEST(FavouriteStopDetails, AFailureKeepsThePlaceholderAndAStopDeletedMeanwhileIsNotPutBack) {
    FavouritesWorld w;
    w.load(kOneStop);
    auto store = w.manager.favouritePOIItemsStore.get()[0];
    std::optional<AnyError> shown;
    // The sink writes to shown by reference, so shown is declared first and outlives the token.
    auto token = store->presentErrorAlertPublisher.sink([&](const std::optional<AnyError>& e) { shown = e; });
    w.backend.details[QStringLiteral("s9")].complete(rx::Completion<AnyError>::failed(statusError(500)));
    w.scheduler.runUntilIdle();
    EXPECT_TRUE(shown.has_value());
    EXPECT_FALSE(store->pointOfInterest.get());
    EXPECT_EQ(w.manager.favouritePOIItems.get()[0].name, QStringLiteral("My tram"));
    // With no fetched order to follow, the filter takes the first id as saved, r3.
    EXPECT_EQ(store->scheduledDeparturesStore->filteredRouteIds.get(),
              std::vector<QString>{QStringLiteral("r3")});

    // Fetching again clears the error; the stop is deleted while its answer is on the way.
    store->fetchDetails();
    // The scheduler has not run since the call, so the error must be cleared within fetchDetails
    // itself.
    EXPECT_FALSE(shown.has_value());
    // Taken before the delete so that the late answer can still be sent afterwards.
    auto answer = w.backend.details[QStringLiteral("s9")];
    ASSERT_TRUE(w.manager.deleteFavouritePOIItem(w.manager.favouritePOIItems.get()[0]));
    answer.send(stopDetails("s9", "Late", {"r1"}));
    w.scheduler.runUntilIdle();
    EXPECT_TRUE(w.manager.favouritePOIItems.get().empty());
}

} // namespace
} // namespace orvel::testing
