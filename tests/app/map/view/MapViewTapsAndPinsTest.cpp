// Stops, dropped pins, the search-result pin and favourite places on the map, and the touches that
// turn them into card events.
#include "MapViewFixtures.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// The strings pick a manager through `w.manager()`. `kPins` is also compared with the last layer
// identifier of the style, so the pin layer has to carry the same id as its manager.
const QString kStops = QStringLiteral("POIShapeSourceIdentifier");
const QString kPins = QStringLiteral("pinOnMap");
const QString kSearchResult = QStringLiteral("searchDestinationResult");
const QString kFavourites = QStringLiteral("favouriteItem");

// Keeps the manager's own order, so a comparison with a list checks the drawing order as well as
// which annotations are there.
QStringList ids(const map::PointAnnotationManager& manager) {
    QStringList out;
    for (const auto& a : manager.annotations())
        out << a.id;
    return out;
}

// Reads the coordinate under the transform's focal point, which is where the camera brings a pin
// or a search result. The checks that the camera stayed put use `w.centre()` instead.
map::LatLng focal(const MapViewWorld& w) {
    return w.view.pointToCoordinate(w.view.transform().focalPoint());
}

// Stands for any trip: the tests only need a non-empty route list in the store and check nothing
// of the line itself.
PolylineRoute walkRoute(int id = 1) {
    PolylineRoute route;
    route.id = id;
    route.type = JourneyLegType::walk;
    route.lineColor = QColor("#336699");
    route.coordinates = {Coordinate{-37.81, 144.95}, Coordinate{-37.82, 144.96}};
    return route;
}

TEST(MapViewStops, ATappedFavouriteStopIsHighlightedWhileSelectedAndResetWhenClosed) {
    MapViewWorld w;
    // Set before the map loads, so b1 has its favourited image the first time it is drawn, with no
    // selection involved.
    w.favourites.favouritePOIItems = std::vector<PointOfInterest>{favouriteStop("b1")};
    w.load();
    auto bus = stopAt(PointOfInterestType::bus_stop, "b1", -37.811, 144.961);
    auto tram = stopAt(PointOfInterestType::tram_stop, "t1", -37.812, 144.962);
    w.store->pointAnnotations = MapStore::PointOfInterestList{bus, tram};
    w.settleMap();
    EXPECT_EQ(ids(w.manager(kStops)), (QStringList{"b1", "t1"}));
    EXPECT_EQ(w.annotation(kStops, "b1")->iconImage, "bus_stop_favourited");
    EXPECT_EQ(w.annotation(kStops, "t1")->iconImage, "tram_stop");

    // The tap only sends the stop out. `selectedAnnotation` is still unset here, and the test sets
    // it below in the coordinator's place.
    w.controller->annotationsTapped(w.manager(kStops), {*w.annotation(kStops, "b1")});
    ASSERT_EQ(w.sentStops.size(), 1u);
    EXPECT_EQ(w.sentStops[0], bus);
    // The tap changes the image on the stop object itself, before any selection reaches the store.
    EXPECT_EQ(bus->pointAnnotation.iconImage, "bus_stop_selected_favourited");
    EXPECT_EQ(w.analytics.named, QStringList{"bus_poi_tapped"});

    // The coordinator selects it: the manager's copy is raised and drawn last.
    w.store->selectedAnnotation = bus;
    w.settleMap();
    EXPECT_EQ(ids(w.manager(kStops)), (QStringList{"t1", "b1"}));
    EXPECT_EQ(w.annotation(kStops, "b1")->iconImage, "bus_stop_selected_favourited");
    // A negative y lifts the icon, so the selected image stands 25.5 above its unselected place.
    // Closing the stop has to bring back both the image and the zero offset.
    EXPECT_EQ(w.annotation(kStops, "b1")->iconOffset, (std::array<double, 2>{0, -25.5}));

    w.store->selectedAnnotation = nullptr;
    w.settleMap();
    EXPECT_EQ(w.annotation(kStops, "b1")->iconImage, "bus_stop_favourited");
    EXPECT_EQ(w.annotation(kStops, "b1")->iconOffset, (std::array<double, 2>{0, 0}));

    // Removed from the favourites: selecting it again shows the plain selected pin.
    w.favourites.favouritePOIItems = std::vector<PointOfInterest>{};
    w.store->selectedAnnotation = bus;
    w.settleMap();
    EXPECT_EQ(w.annotation(kStops, "b1")->iconImage, "bus_stop_selected");
    // The selected stop changes its place in the list and a new stop joins it. The redraw has to
    // keep b1's selected image and give f1 the plain one.
    w.store->pointAnnotations =
        MapStore::PointOfInterestList{tram, bus, stopAt(PointOfInterestType::ferry_stop, "f1", -37.8, 144.9)};
    w.settleMap();
    EXPECT_EQ(w.annotation(kStops, "b1")->iconImage, "bus_stop_selected");
    EXPECT_EQ(w.annotation(kStops, "f1")->iconImage, "ferry_stop");
}

TEST(MapViewStops, TheSelectionFollowsItsStopIntoANewListAndStaysHighlighted) {
    MapViewWorld w;
    w.load();
    auto bus = stopAt(PointOfInterestType::bus_stop, "b1", -37.811, 144.961);
    w.store->pointAnnotations = MapStore::PointOfInterestList{bus};
    w.store->selectedAnnotation = bus;
    w.settleMap();
    // Set on the old object only, so the later check on `fresh` shows that the flag was carried
    // over with the selection.
    bus->isOnEditing = true;
    // A refetch brings a new object for the same stop, among others.
    auto fresh = stopAt(PointOfInterestType::bus_stop, "b1", -37.811, 144.961);
    w.store->pointAnnotations =
        MapStore::PointOfInterestList{stopAt(PointOfInterestType::tram_stop, "t1", -37.812, 144.962), fresh};
    w.settleMap();
    // Compares addresses: both objects describe stop b1, but the store must now hold the one from
    // the new list, not the one it was given.
    EXPECT_EQ(w.store->selectedAnnotation.get(), fresh);
    EXPECT_TRUE(fresh->isOnEditing);
    EXPECT_EQ(w.annotation(kStops, "b1")->iconOffset, (std::array<double, 2>{0, -25.5}));
    // A list without it keeps the selection and still shows the selected stop.
    w.store->pointAnnotations =
        MapStore::PointOfInterestList{stopAt(PointOfInterestType::tram_stop, "t2", -37.813, 144.963)};
    w.settleMap();
    EXPECT_EQ(w.store->selectedAnnotation.get(), fresh);
    // The list holds only t2, so b1 can be on the map only because it is the selection.
    EXPECT_NE(w.annotation(kStops, "b1"), nullptr);
}

TEST(MapViewStops, StopsShowOnlyUnderPublicTransportAndComeBackWhenATripCloses) {
    MapViewWorld w;
    w.load();
    auto a = stopAt(PointOfInterestType::train_station, "a", -37.811, 144.961);
    auto b = stopAt(PointOfInterestType::ferry_stop, "b", -37.813, 144.963);
    w.store->pointAnnotations = MapStore::PointOfInterestList{a, b};
    w.settleMap();
    EXPECT_EQ(w.manager(kStops).annotations().size(), 2u);

    // Each hidden filter is followed by a return to public transport, so each round starts with
    // the stops shown. The list is not assigned again, so the two stops come back from what the
    // store still holds.
    for (FilterPOIType hidden : {FilterPOIType::parking, FilterPOIType::none, FilterPOIType::cycling}) {
        w.store->filterActive = hidden;
        w.settleMap();
        EXPECT_TRUE(w.manager(kStops).annotations().empty()) << toRaw(hidden).toStdString();
        w.store->filterActive = FilterPOIType::public_transport;
        w.settleMap();
        EXPECT_EQ(w.manager(kStops).annotations().size(), 2u);
    }

    // A trip hides the stops; the same stops listed again stay hidden while it is shown.
    w.store->polylineRoutes = std::vector<PolylineRoute>{walkRoute()};
    w.settleMap();
    EXPECT_TRUE(w.manager(kStops).annotations().empty());
    w.store->pointAnnotations = MapStore::PointOfInterestList{b, a};
    w.settleMap();
    EXPECT_TRUE(w.manager(kStops).annotations().empty());
    // Tapping a stop annotation while the trip is shown does nothing.
    w.controller->annotationsTapped(w.manager(kStops), {map::PointAnnotation({-37.811, 144.961}, "a")});
    EXPECT_TRUE(w.sentStops.empty());

    // The trip closes: the stops return with no new list and no map move.
    w.store->polylineRoutes = std::nullopt;
    w.settleMap();
    EXPECT_EQ(w.manager(kStops).annotations().size(), 2u);
    w.controller->annotationsTapped(w.manager(kStops), {*w.annotation(kStops, "b")});
    // The exact list also shows that the tap made during the trip logged nothing: only the tap on
    // b is there.
    EXPECT_EQ(w.analytics.named, QStringList{"ferry_poi_tapped"});
}

TEST(MapViewPins, ALongPressDropsOnePinAndTheReleaseMovesTheCameraToIt) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.controller->handleMapLongPressed(map::LongPressState::Began, {120, 150});
    ASSERT_EQ(w.sentPins.size(), 1u);
    EXPECT_FALSE(w.sentPins[0].isForReviewing);
    // Taken before the release, because the camera move that follows puts another coordinate under
    // the same screen point.
    const map::LatLng pressed = w.view.pointToCoordinate({120, 150});
    EXPECT_NEAR(w.sentPins[0].pin->pointAnnotation.point.latitude, pressed.latitude, 1e-12);
    // Neither a move nor a second start may drop another pin while the first press is still held.
    w.controller->handleMapLongPressed(map::LongPressState::Changed, {160, 190});
    w.controller->handleMapLongPressed(map::LongPressState::Began, {160, 190});
    EXPECT_EQ(w.sentPins.size(), 1u);

    // The finger lifts at (160, 190), but the camera goes to the coordinate where the press began,
    // at (120, 150), which is where the pin is.
    w.controller->handleMapLongPressed(map::LongPressState::Ended, {160, 190});
    EXPECT_FALSE(w.controller->lastPinnedAnnotation);
    w.settleMap();
    EXPECT_NEAR(focal(w).latitude, pressed.latitude, 1e-6);
    EXPECT_NEAR(focal(w).longitude, pressed.longitude, 1e-6);

    // Tapping the pin once it is on the map reviews it.
    const auto pin = w.sentPins[0].pin;
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{pin};
    w.settleMap();
    EXPECT_EQ(w.view.style().allLayerIdentifiers().last(), kPins);
    w.controller->annotationsTapped(w.manager(kPins), {*w.annotation(kPins, pin->pointAnnotation.id)});
    // A tap on the pin is sent out the same way as a drop; only `isForReviewing` tells the two
    // apart.
    ASSERT_EQ(w.sentPins.size(), 2u);
    EXPECT_TRUE(w.sentPins[1].isForReviewing);
    EXPECT_EQ(w.sentPins[1].pin, pin);
}

TEST(MapViewPins, LongPressesWaitForTheMapAndAreRefusedWhileNotWantedWithoutSticking) {
    {
        MapViewWorld w;
        w.controller->viewDidLoad(w.view); // the style has not loaded yet
        w.controller->handleMapLongPressed(map::LongPressState::Began, {100, 100});
        EXPECT_TRUE(w.sentPins.empty());
    }
    MapViewWorld w;
    w.load();
    w.store->polylineRoutes = std::vector<PolylineRoute>{walkRoute()};
    // Nothing settles between the store change and the press, so the refusal must follow the
    // store's value at that moment. This press gets no release, and the allowed one below still
    // drops its pin, so a refused start must leave nothing held.
    w.controller->handleMapLongPressed(map::LongPressState::Began, {100, 100});
    EXPECT_TRUE(w.sentPins.empty());
    w.store->polylineRoutes = std::nullopt;

    // A press starts while allowed, the cards forbid pins before the release: the release still
    // ends the press, so the next allowed press drops a new pin.
    w.controller->handleMapLongPressed(map::LongPressState::Began, {100, 100});
    ASSERT_EQ(w.sentPins.size(), 1u);
    w.store->shouldAllowLongPress = false;
    w.controller->handleMapLongPressed(map::LongPressState::Cancelled, {100, 100});
    EXPECT_FALSE(w.controller->lastPinnedAnnotation);
    w.controller->handleMapLongPressed(map::LongPressState::Began, {200, 200});
    EXPECT_EQ(w.sentPins.size(), 1u);
    // Ends the refused press as a real gesture would, before pins are allowed again.
    w.controller->handleMapLongPressed(map::LongPressState::Ended, {200, 200});
    w.store->shouldAllowLongPress = true;
    w.controller->handleMapLongPressed(map::LongPressState::Began, {300, 300});
    EXPECT_EQ(w.sentPins.size(), 2u);
}

TEST(MapViewPins, PinListsAreDrawnNewestFirstAndFramedUnlessAFavouriteIsAmongThem) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    auto p1 = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.80, 144.95});
    auto p2 = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.83, 144.99});
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{p1, p2};
    w.settleMap();
    // The store's order {p1, p2} becomes {p2, p1} in the manager, so the first pin of the list is
    // drawn last, over the others.
    EXPECT_EQ(ids(w.manager(kPins)), (QStringList{p2->pointAnnotation.id, p1->pointAnnotation.id}));
    // Each pin (43 by 51, hanging above its point) shows whole, 20 clear of the edges and the card.
    for (const auto& p : {p1, p2}) {
        const QPointF s = w.view.coordinateToPoint(toLatLng(p->pointAnnotation.point));
        // The pin's point may lie from 40.5 to 359.5 across and from 70 to 481 down: a 400 wide
        // map with the card's top at 500, less the 20 gap and the pin's own size, with 1 point of
        // tolerance.
        EXPECT_TRUE(QRectF(20 + 21.5 - 1, 20 + 51 - 1, 400 - 40 - 43 + 2, 480 - 71 + 2).contains(s))
            << s.x() << "," << s.y();
    }
    // The same pins in another order change nothing.
    w.view.setCamera({.center = map::LatLng{-37.70, 144.80}});
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{p2, p1};
    w.settleMap();
    EXPECT_NEAR(w.centre().latitude, -37.70, 1e-9);
    // A favourite's pin among several: no framing.
    auto favourite = std::make_shared<FavouritePinOnMapAnnotation>(Coordinate{-37.75, 144.90});
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{p1, favourite};
    w.settleMap();
    EXPECT_NEAR(w.centre().latitude, -37.70, 1e-9);
    EXPECT_EQ(w.manager(kPins).annotations().size(), 2u);
    // None: the manager empties, the layer still goes on top, the camera stays.
    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{};
    w.settleMap();
    EXPECT_TRUE(w.manager(kPins).annotations().empty());
    EXPECT_EQ(w.view.style().allLayerIdentifiers().last(), kPins);
}

TEST(MapViewSearchResult, TheResultPinShowsAtOnceAndTheCameraFollowsLater) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    // Starts away from 15, the zoom the camera ends at, so the move can be seen when it happens.
    w.view.setCamera({.zoom = 13});
    w.store->selectedSearchResult = place("r1", -37.83, 144.98);
    // Runs no virtual time forward: the pin has to be there already, while the camera still holds
    // zoom 13 after a further 290 ms.
    w.scheduler.runPending();
    EXPECT_EQ(w.manager(kSearchResult).annotations().size(), 1u);
    EXPECT_EQ(w.manager(kSearchResult).annotations()[0].iconAnchor, "bottom");
    w.scheduler.advanceBy(290ms);
    EXPECT_DOUBLE_EQ(w.view.zoom(), 13.0);
    w.settleMap();
    EXPECT_DOUBLE_EQ(w.view.zoom(), 15.0);
    EXPECT_NEAR(focal(w).latitude, -37.83, 1e-6);

    // A favourite place that is the selected result is left out at the next favourites publication.
    auto same = std::make_shared<FavouriteItemAnnotation>(QStringLiteral("fa"), Coordinate{-37.83, 144.98});
    same->pointId = QStringLiteral("r1");
    auto other = std::make_shared<FavouriteItemAnnotation>(QStringLiteral("fb"), Coordinate{-37.85, 144.90});
    other->pointId = QStringLiteral("r9");
    w.store->favouriteItemsAnnotations = std::vector<std::shared_ptr<FavouriteItemAnnotation>>{same, other};
    // Checked without running the scheduler, so the filtering has to happen during the assignment
    // itself. `same` carries the result's id r1 and is dropped; `other`, with r9, stays.
    EXPECT_EQ(ids(w.manager(kFavourites)), QStringList{other->pointAnnotation.id});
    w.controller->annotationsTapped(w.manager(kFavourites), {w.manager(kFavourites).annotations()[0]});
    ASSERT_EQ(w.sentFavourites.size(), 1u);
    EXPECT_EQ(w.sentFavourites[0], other);

    // Closing a stop while the result is selected goes back to the result.
    w.store->selectedAnnotation = stopAt(PointOfInterestType::bus_stop, "b1", -37.80, 144.95);
    w.settleMap();
    // Moves the camera off the result, so the return to it when the stop closes can be told from
    // never having left.
    w.view.setCamera({.center = map::LatLng{-37.70, 144.80}});
    w.store->selectedAnnotation = nullptr;
    w.settleMap();
    EXPECT_NEAR(focal(w).latitude, -37.83, 1e-6);
}

TEST(MapViewSearchResult, DroppedPinsSuppressTheResultPinButAClearedResultNeverLeavesItBehind) {
    MapViewWorld w;
    w.load();
    w.store->selectedSearchResult = place("r1", -37.83, 144.98);
    w.settleMap();
    ASSERT_EQ(w.manager(kSearchResult).annotations().size(), 1u);
    const QString shown = w.manager(kSearchResult).annotations()[0].id;

    w.store->pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{
        std::make_shared<PinOnMapAnnotation>(Coordinate{-37.8, 144.9})};
    w.settleMap();
    // Recorded after the dropped pin has settled, so the camera's move to that pin is not taken
    // for one caused by the second result.
    const map::CameraState camera = w.view.cameraState();
    w.store->selectedSearchResult = place("r2", -37.60, 144.70);
    w.settleMap();
    EXPECT_EQ(ids(w.manager(kSearchResult)), QStringList{shown}); // not replaced, camera not moved
    EXPECT_EQ(w.view.cameraState(), camera);

    // The dropped pin is still in the store here: it holds back a new result, but must not hold
    // back the removal of the old one.
    w.store->selectedSearchResult = nullptr;
    w.settleMap();
    EXPECT_TRUE(w.manager(kSearchResult).annotations().empty());
}

} // namespace
} // namespace orvel::test
