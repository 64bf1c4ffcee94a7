// The home card in parking mode: it follows the map's filter, lists the map's off-street car parks
// for the chosen window, and mirrors the map's two parking notices (zoom in; nothing here).
#include "dashboard/DashboardController.h"
#include "map/store/MapStoreFixtures.h"
#include "parking/ParkingFilterMenu.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace orvel::test;

// Drives the home card through a map store: a test writes the store's reactive properties, runs
// the world's scheduler and reads what the card then shows. Parking searches collect in
// world.data.parking and are answered by hand, the first at index 0 and the next at index 1, so
// the test decides what a search finds. The last test goes the other way, from the side menu
// through the presenter and the card to the store. The services built here switch favourites and
// offers on, so a strip or list that hides does so for parking mode and not for a switch.
DashboardController::Services zelvi() {
    DashboardController::Services s;
    s.isOrvel = false;
    s.favouritesOn = [] { return true; };
    s.offersOn = [] { return true; };
    return s;
}

TEST(HomeCardParking, FollowsTheMapFilterAndListsTheOffStreetCarParks) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    // The card is given a raw pointer to the store, so it is declared after the world and
    // destroyed before it.
    DashboardController card(zelvi());
    card.setMapStore(&store);
    EXPECT_FALSE(card.parkingMode());
    EXPECT_TRUE(card.showsStrip());
    EXPECT_TRUE(card.showsExplore());
    // Compared by address: the list has to use the map's own time window, not a second one with
    // equal values.
    EXPECT_EQ(card.parkingList()->window(), &store.parkingTimeStore());

    store.filterActive = FilterPOIType::parking;
    world.scheduler.runPending();
    EXPECT_TRUE(card.parkingMode());
    EXPECT_FALSE(card.showsStrip());
    EXPECT_FALSE(card.showsList());
    EXPECT_FALSE(card.showsExplore());

    // The position is sent before the search, so the finished list can report a user location.
    world.location.location.send(Coordinate{-37.80, 144.95});
    store.mapRegion = regionAt(-37.81, 144.96, 15);
    store.retryFetchPOIParking(true, false);
    // Three features go in with the on-street one first. Dropping "2" leaves "1" and "3", hence
    // two rows, and a list that merely cut off the tail would keep the wrong ones.
    ManualMapDataSource::answer(world.data.parking[0].answer,
                                featureCollection({parkingFeature("on_street", "2", -37.812, 144.962),
                                                   parkingFeature("off_street", "1", -37.81, 144.96),
                                                   parkingFeature("off_street", "3", -37.811, 144.961)}));
    world.scheduler.runPending();
    ASSERT_EQ(card.parkingList()->rowCount(), 2) << "street parking is not listed";
    // The expected order is read from the store rather than written out, so the list must match
    // the map's order whatever the store sorts by.
    const auto rows = store.pOIAreaOffstreetParkingAnnotations.get().value();
    EXPECT_EQ(card.parkingList()->parkingAt(0), rows[0]);
    EXPECT_EQ(card.parkingList()->parkingAt(1), rows[1]);
    EXPECT_TRUE(card.parkingList()->hasUserLocation());

    store.filterActive = FilterPOIType::public_transport;
    world.scheduler.runPending();
    EXPECT_FALSE(card.parkingMode());
    EXPECT_TRUE(card.showsStrip()) << "leaving parking brings the favourites back";
    EXPECT_TRUE(card.showsList());
}

TEST(HomeCardParking, NoticesMirrorTheMapOnlyUnderTheParkingFilter) {
    struct Case {
        const char* name;
        FilterPOIType filter;
        bool zoomedOut, emptyArea;
        bool zoomPanel, notice;
    };
    // The expected values amount to the parking filter and the matching flag. The "both" row shows
    // that neither notice suppresses the other, and the last row that the flags count for nothing
    // under another filter.
    const Case cases[] = {
        {"parking, zoomed out", FilterPOIType::parking, true, false, true, false},
        {"parking, empty area", FilterPOIType::parking, false, true, false, true},
        {"parking, both", FilterPOIType::parking, true, true, true, true},
        {"parking, neither", FilterPOIType::parking, false, false, false, false},
        {"stops: no notice even with stale flags", FilterPOIType::public_transport, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStoreWorld world;
        MapStore& store = *world.store;
        DashboardController card(zelvi());
        card.setMapStore(&store);
        store.filterActive = c.filter;
        // Both flags are written directly instead of coming from a search, which makes
        // combinations such as "both" possible.
        store.shouldShowZoomingToViewParkings = c.zoomedOut;
        store.showNoParkingThisArea = c.emptyArea;
        world.scheduler.runPending();
        EXPECT_EQ(card.showsZoomPanel(), c.zoomPanel);
        EXPECT_EQ(card.showsNoParkingNotice(), c.notice);
    }
}

TEST(HomeCardParking, TheNoticeGoesWithTheNextSearchThatFindsSomethingAndWithTheFilter) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    DashboardController card(zelvi());
    card.setMapStore(&store);
    store.filterActive = FilterPOIType::parking;
    store.mapRegion = regionAt(-37.81, 144.96, 15);
    store.retryFetchPOIParking(true, false);
    ManualMapDataSource::answer(world.data.parking[0].answer, featureCollection({}));
    world.scheduler.runPending();
    EXPECT_TRUE(card.showsNoParkingNotice()) << "an empty answer raises the notice";

    // The region has not moved since the first search, yet this call must issue a second request,
    // the one answered at index 1 below.
    store.retryFetchPOIParking(true, false);
    ManualMapDataSource::answer(world.data.parking[1].answer,
                                featureCollection({parkingFeature("off_street", "1", -37.81, 144.96)}));
    world.scheduler.runPending();
    EXPECT_FALSE(card.showsNoParkingNotice());
    EXPECT_EQ(card.parkingList()->rowCount(), 1);

    // The flag is raised by hand in the same turn as the filter changes, so the notice has a
    // reason to show and the new filter has to win.
    store.showNoParkingThisArea = true;
    store.filterActive = FilterPOIType::public_transport;
    world.scheduler.runPending();
    EXPECT_FALSE(card.showsNoParkingNotice()) << "leaving parking removes the notice at once";
}

TEST(HomeCardParking, ADroppedMapStopsFeedingTheCard) {
    MapStoreWorld world;
    DashboardController card(zelvi());
    card.setMapStore(world.store.get());
    world.store->filterActive = FilterPOIType::parking;
    world.store->showNoParkingThisArea = true;
    world.scheduler.runPending();
    // The notice must be up first, otherwise its absence after the drop would prove nothing.
    ASSERT_TRUE(card.showsNoParkingNotice());
    // No scheduler run follows before the check: dropping the store has to clear the notice within
    // the call itself.
    card.setMapStore(nullptr);
    EXPECT_FALSE(card.showsNoParkingNotice());
    // The dropped store still has the parking filter, so a card that was still subscribed would
    // now show the zoom panel.
    world.store->shouldShowZoomingToViewParkings = true;
    world.scheduler.runPending();
    EXPECT_FALSE(card.showsZoomPanel());
}

// Apply in the side menu reaches the map only through the screen's presenter, whose one listener
// is the card: it closes the menu, then hands the copy to the map store, which searches again only
// for a changed filter.
TEST(HomeCardParking, ApplyOnThePresenterClosesTheMenuThenReachesTheMap) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    store.filterActive = FilterPOIType::parking;
    world.settle(regionAt(-37.81, 144.96, 15));
    // Settling the map may already have searched, so later checks count from this number and not
    // from zero.
    const std::size_t searches = world.data.parking.size();

    const ParkingFilterPresenter screenPresenter;
    ParkingFilterMenu menu;
    menu.setAppliedFilter(store.filterParkingState.get().get());
    DashboardController card(zelvi());
    card.setMapStore(&store);
    card.setFilterMenu(&menu);
    card.setParkingFilterPresenter(screenPresenter);
    // The menu is handed this copy and not screenPresenter itself, so a listener set on one
    // presenter has to be reached through its copies.
    const ParkingFilterPresenter sideMenusCopy = card.parkingFilterPresenter();

    std::vector<bool> openWhenAdopted;
    // Records whether the menu is open at the moment the store publishes a new filter, which is
    // how the order of closing and adopting becomes visible.
    auto adopted = store.filterParkingState.publisher().sink(
        [&](const std::shared_ptr<ParkingFilterStore>&) { openWhenAdopted.push_back(menu.isOpen()); });
    openWhenAdopted.clear(); // the current value, delivered on subscribing

    // An unchanged copy: the menu closes, the map keeps its filter and searches nothing.
    const auto before = store.filterParkingState.get();
    menu.open();
    menu.apply(sideMenusCopy);
    EXPECT_FALSE(menu.isOpen());
    // Shared pointers compare by address, so adopting even an equal copy would fail here.
    EXPECT_EQ(store.filterParkingState.get(), before);
    EXPECT_EQ(world.data.parking.size(), searches);

    // A vehicle height: closed first, then adopted and searched for with that height.
    menu.open();
    menu.workingCopy()->heightValue = 2.0;
    // Held from before the apply, to show that the map adopts this very object and not a clone of
    // it.
    const auto copy = menu.workingCopy();
    menu.apply(sideMenusCopy);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(store.filterParkingState.get(), copy);
    // One entry in all: the unchanged apply above published nothing, and this one published once
    // with the menu already closed.
    EXPECT_EQ(openWhenAdopted, std::vector<bool>{false}) << "the menu is closed before the map adopts";
    ASSERT_EQ(world.data.parking.size(), searches + 1);
    EXPECT_EQ(world.data.parking.back().vehicleHeight, 2.0);
}

} // namespace
} // namespace orvel
