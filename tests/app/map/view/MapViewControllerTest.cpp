// Set-up, map events, region tracking, camera padding, appearance and foreground of the map view
// controller.
#include "MapViewFixtures.h"

#include "app/common/DashboardGeometry.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/OrvelImages.h"
#include "app/map/MapStyleImages.h"
#include "app/map/MapViewRepresentable.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Runs each flavour in a fresh world, so nothing carries over from one case to the next. Three
// flavours have a starting city and the fourth has none, which checks that a flavour without a
// city still gets a style, a filter and a map type.
TEST(MapViewControllerSetUp, StartsOverTheFlavoursCityAndLoadsTheChosenStyle) {
    struct Case {
        const char* flavour;
        std::optional<map::LatLng> centre;
    };
    for (const Case& c : {Case{"orvel", map::LatLng{-37.8124517, 144.9595111}},
                          Case{"pell", map::LatLng{-37.8124517, 144.9595111}},
                          Case{"zelvi", map::LatLng{-33.8688, 151.2093}}, Case{"other", std::nullopt}}) {
        SCOPED_TRACE(c.flavour);
        MapViewWorld w(QLatin1String(c.flavour));
        // Taken before viewDidLoad, because a flavour without a city has to leave the camera
        // exactly as it was.
        const map::CameraState before = w.view.cameraState();
        w.controller->viewDidLoad(w.view);
        // The camera is checked before the map settles, so the starting position has to be set
        // inside viewDidLoad itself and not by later scheduled work.
        if (c.centre) {
            EXPECT_NEAR(w.centre().latitude, c.centre->latitude, 1e-9);
            EXPECT_NEAR(w.centre().longitude, c.centre->longitude, 1e-9);
            EXPECT_DOUBLE_EQ(w.view.zoom(), 14.0);
        } else {
            EXPECT_EQ(w.view.cameraState(), before);
        }
        w.settleMap();
        // zelvi starts on the cycling filter with the cycling map and style, and fetches nothing.
        const bool zelvi = QByteArray(c.flavour) == "zelvi";
        EXPECT_EQ(w.view.styleUri().toString().endsWith(zelvi ? "cycling-light.json"
                                                              : "public-transport-light.json"),
                  true)
            << w.view.styleUri().toString().toStdString();
        EXPECT_EQ(w.store->filterActive.get(),
                  zelvi ? FilterPOIType::cycling : FilterPOIType::public_transport);
        EXPECT_EQ(w.store->mapType.get(), zelvi ? MapStoreType::cycling : MapStoreType::publicTransport);
        if (zelvi) {
            EXPECT_TRUE(w.data.stops.empty());
            EXPECT_TRUE(w.data.parking.empty());
        }
    }
}

// A map store that notes every map the filter asks it for.
class ActiveMapRecordingStore final : public MapStore {
public:
    using MapStore::MapStore;
    // Notes the request first and then lets the base class handle it, so the store's own rule
    // still decides mapType and the test sees real behaviour along with the record.
    void setActiveMap(FilterPOIType filter) override {
        asked.push_back(filter);
        MapStore::setActiveMap(filter);
    }
    std::vector<FilterPOIType> asked;
};

// Each filter asks the store for its map (the store's rule picks it), clears the selections the
// filter hides and loads the map's style.
TEST(MapViewControllerFilter, EachFilterAsksTheStoreForItsMapAndClearsWhatItHides) {
    MapViewWorld w;
    // The controller lets go of the fixture's store before w.store is replaced below; otherwise it
    // would go on pointing at a store that the assignment releases.
    w.controller->setStore(nullptr);
    auto made = std::make_unique<ActiveMapRecordingStore>(
        w.data, w.location, *w.configuration, MapStoreType::publicTransport, w.parkingTime, w.offers,
        w.favourites, w.defaults, w.scheduler, w.clock, QStringLiteral("orvel"),
        QTimeZone("Australia/Melbourne"));
    // Taken before the pointer is moved into w.store. Moving the owner does not move the object,
    // so the reference stays good for the rest of the test.
    ActiveMapRecordingStore& store = *made;
    w.store = std::move(made);
    w.controller->setStore(&store);
    w.load();
    // Loading the view asks for the map once, for the filter that is active at the start, before
    // any filter change.
    EXPECT_EQ(store.asked, std::vector<FilterPOIType>{FilterPOIType::public_transport});

    struct Case {
        FilterPOIType filter;
        MapStoreType map;
        bool keepsStop;
        bool keepsParking;
    };
    // The order of the rows matters: each filter differs from the one before it, and the first
    // differs from the public_transport that loading leaves active, so each row is a real change.
    // Cycling stands between filters that use the public transport map, which makes the style
    // switch in both directions.
    const Case cases[] = {{FilterPOIType::cycling, MapStoreType::cycling, false, false},
                          {FilterPOIType::parking, MapStoreType::publicTransport, false, true},
                          {FilterPOIType::cycling, MapStoreType::cycling, false, false},
                          {FilterPOIType::petrol, MapStoreType::publicTransport, true, false},
                          {FilterPOIType::none, MapStoreType::publicTransport, true, false},
                          {FilterPOIType::public_transport, MapStoreType::publicTransport, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.filter).toStdString());
        // The record is emptied and both selections are made again for each row, since the row
        // before has cleared at least one of them. They are set before the filter changes, so it
        // is the change that has to clear them.
        store.asked.clear();
        store.selectedAnnotation = stopAt(PointOfInterestType::bus_stop, "s", -37.81, 144.96);
        store.selectedParkingAnnotation =
            std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, "p");
        store.filterActive = c.filter;
        w.settleMap();
        EXPECT_EQ(store.asked, std::vector<FilterPOIType>{c.filter});
        EXPECT_EQ(store.mapType.get(), c.map);
        // Cycling clears both selections, parking keeps the parking selection alone, and petrol,
        // none and public_transport keep the stop alone.
        EXPECT_EQ(store.selectedAnnotation.get() != nullptr, c.keepsStop);
        EXPECT_EQ(store.selectedParkingAnnotation.get() != nullptr, c.keepsParking);
        EXPECT_TRUE(w.view.styleUri().toString().endsWith(
            c.map == MapStoreType::cycling ? "cycling-light.json" : "public-transport-light.json"));
    }
}

TEST(MapViewControllerSetUp, WithoutAStoreTheMapKeepsItsInitialCameraAndIgnoresTouches) {
    MapViewWorld w;
    // Detached before viewDidLoad, so the whole set-up runs with a null store. The calls that
    // follow take the controller through its entry points for free space, taps, long presses and
    // the foreground notification in that state.
    w.controller->setStore(nullptr);
    w.controller->viewDidLoad(w.view);
    w.settleMap();
    EXPECT_TRUE(w.view.styleUri().isEmpty()); // no store, no style choice
    EXPECT_NEAR(w.centre().latitude, -37.8124517, 1e-9);
    w.controller->setAvailableTopSpace(400);
    w.view.setCamera({.zoom = 16});
    w.controller->handleMapTapped({200, 200});
    // Began and Ended together make one whole long press, so the check below covers a finished
    // gesture and not just its start.
    w.controller->handleMapLongPressed(map::LongPressState::Began, {200, 200});
    w.controller->handleMapLongPressed(map::LongPressState::Ended, {200, 200});
    w.notifications.post(QString(NotificationName::willEnterForegroundNotification));
    w.settleMap();
    EXPECT_TRUE(w.sentParking.empty());
    EXPECT_TRUE(w.sentStops.empty());
    EXPECT_GT(w.regionChanges, 0); // the map still reports its moves
}

TEST(MapViewControllerSetUp, MakesTheFiveManagersAndPlacesTheOrnaments) {
    MapViewWorld w;
    w.load();
    // These compare pointers: the store has to hold the very managers the map knows under these
    // identifiers, or annotations set through the store would go to objects the map does not draw.
    EXPECT_EQ(w.store->pinOnMapAnnotationManager, w.view.annotationManager("pinOnMap"));
    EXPECT_EQ(w.store->pointAnnotationManager, w.view.annotationManager("POIShapeSourceIdentifier"));
    EXPECT_EQ(w.store->searchDestinationResultAnnotationManager,
              w.view.annotationManager("searchDestinationResult"));
    EXPECT_EQ(w.store->journeyRouteAnnotationManager, w.view.annotationManager("journeyRoute"));
    EXPECT_EQ(w.store->favouriteItemAnnotationManager, w.view.annotationManager("favouriteItem"));
    // Setting up the view leaves this manager unset; it is not one of the five made here.
    EXPECT_EQ(w.store->poiParkingAnnotationManager, nullptr);

    const map::Ornaments& o = w.view.ornaments();
    EXPECT_FALSE(o.compass.visible);
    EXPECT_EQ(o.scaleBar.position, map::OrnamentPosition::BottomLeading);
    EXPECT_EQ(o.logo.position, map::OrnamentPosition::BottomLeading);
    EXPECT_EQ(o.logo.margins, QPointF(8, 164));
    EXPECT_EQ(w.view.location().options().puckType, map::PuckType::Puck2D);
    EXPECT_EQ(w.view.location().options().activityType, map::ActivityType::AutomotiveNavigation);

    // The overlay's measured height sets the compass margin.
    w.store->overlayControlsViewSize = QSizeF(300, 72);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.view.ornaments().compass.margins, QPointF(8, 72));
}

// The map's mark is the flavour's own and every pixel of it lies above the docked home card,
// whose top edge is its least visible height above the map's bottom.
TEST(MapViewControllerSetUp, TheMarkNamesTheFlavourAndClearsTheDockedHomeCard) {
    for (const QString& flavour :
         {QStringLiteral("orvel"), QStringLiteral("zelvi"), QStringLiteral("pell")}) {
        SCOPED_TRACE(flavour.toStdString());
        MapViewWorld w(flavour);
        w.load();
        map::Ornaments ornaments = w.view.ornaments();
        EXPECT_EQ(ornaments.logoText, flavour + QStringLiteral(" map"));
        // With the scale bar and attribution hidden in both pictures, the two renders differ in
        // the logo's visibility alone, and any pixel that changes belongs to the mark.
        ornaments.scaleBar.visible = false;
        ornaments.attribution.visible = false;
        w.view.setOrnaments(ornaments);
        const QImage with = w.view.renderStatic();
        ornaments.logo.visible = false;
        w.view.setOrnaments(ornaments);
        const QImage without = w.view.renderStatic();
        // One pixel has to match one point of the 400 by 800 view, because the row found below is
        // compared with a card height given in points.
        ASSERT_EQ(with.size(), QSize(400, 800));
        // Rows count downwards from the top, so the last row with a differing pixel is the mark's
        // lowest. The value stays at -1 when the two pictures are the same.
        int lowest = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    lowest = y;
        // Without this guard a mark that was not drawn at all would leave -1, which passes the
        // next check.
        ASSERT_GE(lowest, 0) << "the mark is drawn";
        // If the card's top edge is at row E, the mark may reach row E - 3 at the lowest, which
        // leaves rows E - 2 and E - 1 clear above the card.
        EXPECT_LT(lowest, 800 - kMinDashboardVisibleHeight - 2)
            << "the card's top edge hides part of the mark";
    }
}

TEST(MapViewControllerSetUp, EveryMapLoadClearsTheErrorRegistersImagesAndPublishesTheRegion) {
    MapViewWorld w;
    w.load();
    EXPECT_FALSE(w.controller->isRegionChanging);
    // Exactly one event, with the value false: the load clears the error once and does not report
    // one first.
    EXPECT_EQ(w.loadingErrorEvents, std::vector<bool>{false});
    // Asserted because a region has to be there after loading alone, without any camera move by
    // the test.
    ASSERT_TRUE(w.store->mapRegion.get());
    const map::Style& style = w.view.style();
    QStringList images;
    for (const char* base :
         {"train_station", "tram_stop", "bus_stop", "ferry_stop", "night_bus_stop", "tarni_station"})
        images << base << QLatin1String(base) + "_selected" << QLatin1String(base) + "_favourited"
               << QLatin1String(base) + "_selected_favourited";
    for (const char* base : {"availabilityLikely", "busy", "notprovidedOnStreet", "rate", "rateAndVacancies",
                             "notprovided", "closed"})
        images << base << QLatin1String(base) + "_selected";
    // Six stop kinds with four variants each give 24 names, and seven parking states with two each
    // give 14, together 38. This guards the lists above: a name dropped from them would otherwise
    // go unchecked without notice.
    EXPECT_EQ(images.size(), 38);
    for (const QString& image : images)
        EXPECT_TRUE(style.imageExists(image)) << image.toStdString();
    EXPECT_TRUE(w.printed.lines().contains("Map style data loaded Finished"));
}

// The catalogue assets of every pin the map registers.
QStringList registeredPinAssets() {
    using kit::OrvelImages;
    QStringList assets;
    // Each stop type gives four assets: plain and selected, each with and without the favourite
    // mark. The list starts with the plain pin of the first type, which the test of pins drawn
    // ahead takes by itself through first().
    for (PointOfInterestType type : allPointOfInterestTypes())
        for (bool favourite : {false, true})
            assets << OrvelImages::mapImage(type, favourite)
                   << OrvelImages::mapImageSelected(type, favourite);
    // On-street states take their unselected pin from the parking legend icon, while the
    // off-street states below use a map image for both forms.
    for (OnStreetParking s :
         {OnStreetParking::availabilityLikely, OnStreetParking::busy, OnStreetParking::notprovidedOnStreet})
        assets << OrvelImages::parkingLegendIcon(s) << OrvelImages::mapImageSelected(s);
    for (OffStreetParking s : {OffStreetParking::rate, OffStreetParking::rateAndVacancies,
                               OffStreetParking::notprovided, OffStreetParking::closed})
        assets << OrvelImages::mapImage(s) << OrvelImages::mapImageSelected(s);
    return assets;
}

TEST(MapViewControllerSetUp, EveryRegisteredPinHasArtInTheCatalogue) {
    for (const QString& asset : registeredPinAssets()) {
        EXPECT_TRUE(kit::OrvelImages::hasArt(asset)) << asset.toStdString();
        // Having art in the catalogue is not enough; the asset must also render to a real picture.
        // This is checked in the light look.
        EXPECT_FALSE(mapPinImage(asset, false).isNull());
    }
}

// Pins drawn ahead on a worker (at start-up) are taken by the first registrations and are the pins
// a registration draws itself: the same names and the same pixels (the worker paints the
// catalogue's glyphs with the app's fonts too).
TEST(MapViewControllerSetUp, PinsDrawnAheadAreThePinsDrawnOnTheSpot) {
    // The argument selects the dark look. Nothing in this test waits for the worker, so taking a
    // pin straight afterwards has to return it even if drawing has only just begun.
    drawPinImagesAhead(true);
    // The worker drew this appearance's pins, with the pixels drawn on the spot; none in the other.
    const QStringList assets = registeredPinAssets();
    EXPECT_FALSE(takePinImageDrawnAhead(assets.first(), false)) << "drawn in the other appearance";
    // Taking removes the image from the store of drawn pins, so the second take of the same asset
    // below gets nothing. It also means that the first style registered later has to draw this one
    // pin itself.
    const auto taken = takePinImageDrawnAhead(assets.first(), true);
    ASSERT_TRUE(taken) << "the worker drew no pin";
    EXPECT_EQ(*taken, mapPinImage(assets.first(), true));
    EXPECT_FALSE(takePinImageDrawnAhead(assets.first(), true)) << "an image is taken once";

    map::Style ahead;
    map::Style onTheSpot;
    // The order decides what is compared: the first style uses up the pins the worker drew, and
    // the second finds none left and draws its own. Both register in the dark look, the one drawn
    // ahead.
    for (map::Style* style : {&ahead, &onTheSpot}) {
        registerPointImages(*style, true);
        registerFavouriteStopImages(*style, true);
    }
    // The first registrations took every other pin the worker drew: none is left over.
    for (const QString& asset : assets)
        EXPECT_FALSE(takePinImageDrawnAhead(asset, true)) << "left untaken: " << asset.toStdString();
    const auto aheadImages = ahead.snapshot().images;
    const auto spotImages = onTheSpot.snapshot().images;
    ASSERT_EQ(aheadImages.size(), 38u);
    // Equal sizes, together with finding each name of the first style in the second, prove that
    // both hold the same set of names.
    ASSERT_EQ(aheadImages.size(), spotImages.size());
    for (const auto& [name, image] : aheadImages) {
        const auto spot = spotImages.find(name);
        ASSERT_NE(spot, spotImages.end()) << name.toStdString();
        EXPECT_EQ(image->image, spot->second->image) << name.toStdString();
    }
}

TEST(MapViewControllerRegion, TheRegionIsThePartAboveTheCardsAndBesideTheCardColumn) {
    MapViewWorld w;
    w.load();
    const auto region = [&] { return *w.store->mapRegion.get(); };
    const auto expectUnder = [&](const Coordinate& c, QPointF p) {
        // The expected coordinate comes from the map's own projection at the current camera, so
        // the test fixes which screen points the region is built from and not particular
        // coordinates.
        const map::LatLng expected = w.view.pointToCoordinate(p);
        EXPECT_NEAR(c.latitude, expected.latitude, 1e-9);
        EXPECT_NEAR(c.longitude, expected.longitude, 1e-9);
    };
    // No cards measured: the top 800 - 200 points.
    w.view.setCamera({.zoom = 15});
    // In the 400 by 800 view the top 600 points count, so the centre is (200, 300), the north-east
    // corner (400, 0) and the south-west corner (0, 600).
    expectUnder(region().centerCoordinate, {200, 300});
    expectUnder(region().visibleCoordinateBounds.ne, {400, 0});
    expectUnder(region().visibleCoordinateBounds.sw, {0, 600});
    // More room above the cards than 800 - 200.
    w.controller->setAvailableTopSpace(700);
    // The zoom is the same as before; setting the camera again is what gets a region published
    // with the new free space. With 700 points the centre moves down to y = 350.
    w.view.setCamera({.zoom = 15});
    expectUnder(region().centerCoordinate, {200, 350});
    // A card column of 160 at the left: the region starts beside it.
    w.controller->setCardColumnWidth(160);
    w.view.setCamera({.zoom = 15});
    // The region now spans x from 160 to 400, so its centre lies at (160 + 400) / 2 = 280, while
    // the height of 700 is unchanged.
    expectUnder(region().centerCoordinate, {280, 350});
    expectUnder(region().visibleCoordinateBounds.sw, {160, 700});
    EXPECT_EQ(region().visiblePolygon.size(), 4u);
    // The camera's left inset is the column's width plus a margin of 20: 160 + 20 = 180.
    EXPECT_DOUBLE_EQ(w.controller->currentEdgeInset().left, 180);
}

TEST(MapViewControllerRegion, TheEnlargedBoxGrowsOnlyForSmallViews) {
    MapViewWorld w;
    w.load();
    // Gives the enlarged box's width in longitude divided by the visible box's width: 1.0 means no
    // growth, and 1.6 means that a box 100 m wide becomes 160 m wide. The region is read directly
    // after the camera is set, so it has to be published within that call.
    const auto ratio = [&](double zoom) {
        w.view.setCamera({.zoom = zoom});
        const MapRegion& r = *w.store->mapRegion.get();
        return (r.enLargeVisibleCoordinateBounds.ne.longitude -
                r.enLargeVisibleCoordinateBounds.sw.longitude) /
               (r.visibleCoordinateBounds.ne.longitude - r.visibleCoordinateBounds.sw.longitude);
    };
    EXPECT_NEAR(ratio(12), 1.0, 1e-9); // corners kilometres away: no enlargement
    EXPECT_NEAR(ratio(19), 1.6, 1e-9); // corners a few dozen metres away: the limit
    // A zoom between the two ends must give a value strictly between the limits, which shows that
    // the growth is gradual and not a switch from one to the other.
    const double middle = ratio(14.3); // corners about 600 m away
    EXPECT_GT(middle, 1.0);
    EXPECT_LT(middle, 1.6);
}

TEST(MapViewControllerRegion, EveryCameraChangePublishesARegionAndTheNorthFlag) {
    MapViewWorld w;
    w.load();
    int regions = 0;
    auto counting = w.store->mapRegion.publisher().sink([&](const auto&) { ++regions; });
    // Drops anything the subscription itself delivered, so the count covers the animation alone.
    // The counter of region changes gets its own starting value for the same reason.
    regions = 0;
    const int changesBefore = w.regionChanges;
    w.view.ease({.zoom = 15}, 500ms, map::AnimationCurve::Linear);
    w.scheduler.advanceBy(1s);
    EXPECT_GT(regions, 10); // one per animation frame, no throttling
    // Each published region is matched by one region change report, so neither of the two may skip
    // or double a frame.
    EXPECT_EQ(w.regionChanges - changesBefore, regions);

    // The limit of one degree is included: 1.0 still counts as north and 1.5 does not. The bearing
    // is compared as it stands, without wrapping round, so 359.5 is not north.
    for (const auto& [bearing, north] :
         {std::pair{0.5, true}, std::pair{1.0, true}, std::pair{1.5, false}, std::pair{359.5, false}}) {
        w.view.setCamera({.bearing = bearing});
        EXPECT_EQ(w.store->isMapOnNorth.get(), north) << bearing;
    }
}

TEST(MapViewControllerCamera, EveryFreeSpaceAssignmentRecentresOnASelectedStop) {
    MapViewWorld w;
    w.load();
    auto stop = stopAt(PointOfInterestType::bus_stop, "s1", -37.80, 144.97);
    w.store->selectedAnnotation = stop;
    // Lets the work started by the selection finish first, so the camera position checked below
    // comes from the free space assignment.
    w.settleMap();
    // With 400 points free in the 800 point view, the insets are 20 at the top and 420 at the
    // bottom. The focal point then lies at y = (20 + 380) / 2 = 200, the middle of the free space.
    w.controller->setAvailableTopSpace(400);
    w.settleMap();
    // The coordinate under the focal point, which is the centre of the padded area. With uneven
    // insets it differs from the middle of the view, so the stop has to be looked for here.
    const auto focalCoordinate = [&] { return w.view.pointToCoordinate(w.view.transform().focalPoint()); };
    EXPECT_NEAR(focalCoordinate().latitude, -37.80, 1e-6);
    EXPECT_NEAR(focalCoordinate().longitude, 144.97, 1e-6);
    const double zoom = w.view.zoom();
    // The traveller pans away; the same value again brings the stop back.
    w.view.setCamera({.center = map::LatLng{-37.81, 144.95}});
    w.controller->setAvailableTopSpace(400);
    w.settleMap();
    EXPECT_NEAR(focalCoordinate().latitude, -37.80, 1e-6);
    // Re-centring moves the map without changing the zoom the traveller had.
    EXPECT_DOUBLE_EQ(w.view.zoom(), zoom);
    // The padding keeps the stop in the middle of the space above the cards.
    EXPECT_NEAR(w.view.transform().focalPoint().y(), (20 + (800 - 420)) / 2.0, 1e-6);
}

TEST(MapViewControllerCamera, ASearchResultIsRecentredOnlyWhenTheFreeSpaceChanged) {
    MapViewWorld w;
    w.load();
    w.store->selectedSearchResult = place("r1", -37.83, 144.98);
    w.controller->setAvailableTopSpace(400);
    w.settleMap();
    w.view.setCamera({.center = map::LatLng{-37.81, 144.95}});
    // The same 400 again has to leave the panned camera alone, unlike with a selected stop; the
    // change to 500 below is what brings the search result back.
    w.controller->setAvailableTopSpace(400);
    w.settleMap();
    EXPECT_NEAR(w.centre().latitude, -37.81, 1e-9);
    w.controller->setAvailableTopSpace(500);
    w.settleMap();
    const map::LatLng focal = w.view.pointToCoordinate(w.view.transform().focalPoint());
    EXPECT_NEAR(focal.latitude, -37.83, 1e-6);
    EXPECT_NEAR(focal.longitude, 144.98, 1e-6);
}

TEST(MapViewControllerStyle, AnAppearanceChangeReloadsOnlyADifferentStyleAndRebuildsItsContent) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.settleMap();
    const map::CameraState camera = w.view.cameraState();
    // Counted from here because loading has already sent events of its own; the checks below look
    // at the increase.
    const auto errorsBefore = w.loadingErrorEvents.size();

    w.controller->setDarkAppearance(true);
    EXPECT_EQ(w.controller->userInterfaceStyleIdentifier, "_dark");
    w.settleMap();
    EXPECT_TRUE(w.view.styleUri().toString().endsWith("public-transport-dark.json"));
    EXPECT_EQ(w.view.style().name(), "public-transport-dark");
    // The reload and the map load each say the map is fine; images come back, the camera stays.
    EXPECT_EQ(w.loadingErrorEvents.size(), errorsBefore + 2);
    EXPECT_TRUE(w.view.style().imageExists("bus_stop_selected_favourited"));
    EXPECT_TRUE(w.view.style().imageExists("closed_selected"));
    EXPECT_EQ(w.view.cameraState(), camera);

    // Asking for the style that is loaded does nothing.
    w.store->filterActive = FilterPOIType::public_transport;
    w.settleMap();
    EXPECT_EQ(w.loadingErrorEvents.size(), errorsBefore + 2);
}

TEST(MapViewControllerCamera, ReturningToTheForegroundRepositionsUnlessSomethingIsSelected) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.setUser(-37.79, 144.93);
    // Moves the camera away in centre, zoom and bearing at once, so the return to the foreground
    // has to restore all three: the user's position, zoom 14 and bearing 0.
    w.view.setCamera({.center = map::LatLng{-37.70, 144.80}, .zoom = 12, .bearing = 30});
    w.notifications.post(QString(NotificationName::willEnterForegroundNotification));
    w.settleMap();
    const map::LatLng focal = w.view.pointToCoordinate(w.view.transform().focalPoint());
    EXPECT_NEAR(focal.latitude, -37.79, 1e-6);
    EXPECT_NEAR(focal.longitude, 144.93, 1e-6);
    EXPECT_DOUBLE_EQ(w.view.zoom(), 14.0);
    EXPECT_DOUBLE_EQ(w.view.bearing(), 0.0);

    // A stop is selected: the camera stays.
    w.store->selectedAnnotation = stopAt(PointOfInterestType::tram_stop, "t1", -37.80, 144.96);
    // Settling first lets any camera move caused by the selection end; still running, it could
    // undo the pan below and blur what the notification did.
    w.settleMap();
    w.view.setCamera({.center = map::LatLng{-37.70, 144.80}});
    w.notifications.post(QString(NotificationName::willEnterForegroundNotification));
    w.settleMap();
    EXPECT_NEAR(w.centre().latitude, -37.70, 1e-9);
}

TEST(MapViewControllerCamera, ARepositionWithPointsFramesThemAllNorthUp) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.view.setCamera({.bearing = 40});
    // The request carries one coordinate and a list of two more, and all three have to end up in
    // view.
    w.store->repositionMapForUsersLocationPublisher.send(RepositionRequest{
        Coordinate{-37.80, 144.95}, {Coordinate{-37.82, 144.99}, Coordinate{-37.78, 144.97}}});
    // Starts the waiting work and then stops 250 ms in, so the bearing can be read during the
    // animation. A jump would already show 0 at that moment.
    w.scheduler.runPending();
    w.scheduler.advanceBy(250ms);
    const double halfway = w.view.bearing();
    w.settleMap();
    EXPECT_DOUBLE_EQ(w.view.bearing(), 0.0);
    EXPECT_GT(halfway, 0.0); // eased, not set
    for (const map::LatLng& p :
         {map::LatLng{-37.80, 144.95}, map::LatLng{-37.82, 144.99}, map::LatLng{-37.78, 144.97}}) {
        const QPointF s = w.view.coordinateToPoint(p);
        // The limits are the insets with one point of tolerance. Left and right are 20 in a width
        // of 400, giving 19 to 381. At the bottom the inset is 800 - 500 + 20 = 320, so y may
        // reach 480 plus 1.
        EXPECT_GE(s.x(), 19.0);
        EXPECT_LE(s.x(), 381.0);
        EXPECT_GE(s.y(), 19.0);
        EXPECT_LE(s.y(), 801.0 - 320.0);
    }
}

} // namespace
} // namespace orvel::test

namespace orvel::test {
namespace {

TEST(MapViewRepresentable, MakesItsMapOnceAndReframesOnEveryHostUpdate) {
    MapViewWorld w;
    QObject notAViewState; // the card view state lives in the card layer; anything else is refused
    // Setting the default store returns the previous one, and the destructor puts that back even
    // when an ASSERT leaves the test early. As it is declared after the world, it runs before the
    // world's favourites are destroyed, so the default never points at a dead object.
    struct RestoreFavourites {
        FavouriteManager* previous;
        ~RestoreFavourites() { FavouriteManager::setDefaultStoreForTesting(previous); }
    } restore{FavouriteManager::setDefaultStoreForTesting(&w.favourites)};
    MapViewRepresentable host;
    host.setScheduler(w.scheduler);
    host.setLocationManager(w.locationManager);
    host.setSize({400, 800});
    host.setAvailableTopSpace(400);
    host.setProperty("accessibilityElementsHidden", false);
    host.setViewState(&notAViewState);
    host.setStore(w.store.get());
    EXPECT_EQ(host.controller(), nullptr); // made once the item is complete
    // The QML engine makes these two calls for an item declared in QML. This host is created
    // directly, so the test makes them, after the properties are set, and the second one builds
    // the controller and the map.
    auto* status = static_cast<QQmlParserStatus*>(&host);
    status->classBegin();
    status->componentComplete();
    ASSERT_NE(host.controller(), nullptr);
    ASSERT_NE(host.mapView(), nullptr);
    EXPECT_EQ(host.mapView()->size(), QSizeF(400, 800));
    w.settleMap();
    // The property was set to false above, and the host overrides it with one warning while being
    // made. The later count of 2 shows that a host update overrides it again.
    EXPECT_EQ(w.printed.lines().count("WARNING: Overriding mapView.accessibilityElementsHidden to true"), 1);

    EXPECT_TRUE(w.printed.lines().contains("MapViewRepresentable: viewState sends no map events"));

    auto stop = stopAt(PointOfInterestType::tram_stop, "t1", -37.80, 144.97);
    // With a stop selected, each host update re-centres on it, also with an unchanged value.
    w.store->selectedAnnotation = stop;
    w.settleMap();
    // Pans away from the stop so that hostUpdated has something to correct; the free space is
    // still the 400 set at the start.
    host.mapView()->setCamera({.center = map::LatLng{-37.70, 144.80}});
    host.hostUpdated();
    w.settleMap();
    const map::LatLng focal = host.mapView()->pointToCoordinate(host.mapView()->transform().focalPoint());
    EXPECT_NEAR(focal.latitude, -37.80, 1e-6);
    EXPECT_EQ(w.printed.lines().count("WARNING: Overriding mapView.accessibilityElementsHidden to true"), 2);

    // A later store does not reach the controller it was made with.
    MapStoreWorld other;
    host.setStore(other.store.get());
    // The controller keeps the store from its creation, so changing the host's store afterwards
    // does not redirect a map that already exists.
    EXPECT_EQ(host.controller()->store(), w.store.get());
}

TEST(MapViewControllerStyle, TheNextTripAfterADarkSwitchUsesTheDarkStartPin) {
    MapViewWorld w;
    w.load();
    w.controller->setDarkAppearance(true);
    w.settleMap();
    // The trip is set after the switch to dark has settled, so its start pin is named for the look
    // in force when the pins are made. The first annotation is the start and the second the end.
    w.store->fromToCoordinates =
        FromToCoordinates{place("from", -37.80, 144.95), place("to", -37.83, 144.97)};
    w.settleMap();
    const auto& ends = w.manager("journeyRoute").annotations();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].imageName, "from_dark");
}

// A trip on screen while the look changes, dark and back twice: its start pin takes each look's
// name and picture at once, its end pin the picture, and the trip keeps its framing.
TEST(MapViewControllerStyle, ATripOnScreenTakesEachNewLookForItsEndPins) {
    MapViewWorld w;
    w.load();
    w.store->fromToCoordinates =
        FromToCoordinates{place("from", -37.80, 144.95), place("to", -37.83, 144.97)};
    w.settleMap();
    ASSERT_EQ(w.manager("journeyRoute").annotations().size(), 2u);
    const map::CameraState camera = w.view.cameraState();
    // The second round returns to looks already shown, so a name or picture left over from an
    // earlier switch would be noticed.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        for (const bool dark : {true, false}) {
            w.controller->setDarkAppearance(dark);
            w.settleMap();
            const auto& ends = w.manager("journeyRoute").annotations();
            ASSERT_EQ(ends.size(), 2u);
            EXPECT_EQ(ends[0].imageName.toStdString(), dark ? "from_dark" : "from_light");
            // Both pictures have to be present before the start pin's is dereferenced below.
            ASSERT_TRUE(ends[0].image && ends[1].image);
            EXPECT_TRUE(*ends[0].image == mapPinImage(QStringLiteral("Journey_From_Map_Icon"), dark))
                << "the start pin is drawn in the other look";
            // Shows that the two looks really differ in pixels; if they were alike, the comparison
            // above would pass with either picture.
            EXPECT_FALSE(*ends[0].image == mapPinImage(QStringLiteral("Journey_From_Map_Icon"), !dark));
            // The end pin keeps one name in both looks, so a change of look cannot be recognised
            // by its name.
            EXPECT_EQ(ends[1].imageName.toStdString(), "SearchDestinationResultAnnotationIndentifier");
            // Switching the look loads another style, so the start pin's image has to be
            // registered in the new one or the annotation would name an image the style lacks.
            EXPECT_TRUE(w.view.style().imageExists(ends[0].imageName));
            EXPECT_EQ(w.view.cameraState(), camera);
        }
    }
}

} // namespace
} // namespace orvel::test
