// The map store: its start state, the region pipeline and its gate, the stop and parking fetches,
// the parking sort, the parking filter and time window, reposition, favourite markers, styles and
// reset.
#include "MapStoreFixtures.h"
#include "app/parking/ParkingWindowScenarios.h"

#include "app/model/Favourites.h"
#include "platform/foundation/GeoCoordinate.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

// The coordinates are longitude first, so s1 lies at latitude -37.81. One bus stop and one tram
// stop give a list of two, which the tests can tell from both an unset list and an empty one.
const QByteArray kTwoStops = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","geometry":{"type":"Point","coordinates":[144.96,-37.81]},
     "properties":{"type":"bus_stop","id":"s1","name":"Elm St"}},
    {"type":"Feature","geometry":{"type":"Point","coordinates":[144.97,-37.82]},
     "properties":{"type":"tram_stop","id":"s2","name":"Oak St"}}]})";

// Moves a position `metres` north.
MapRegion movedNorth(const MapRegion& region, double metres) {
    // Takes 111,000 m as one degree of latitude, so 60 m is about 0.00054 degrees. Longitude is
    // left alone, which avoids a correction for latitude. The result has the default span and the
    // old zoom, whatever span the given region had.
    const double latitude = region.centerCoordinate.latitude + metres / 111'000.0;
    return regionAt(latitude, region.centerCoordinate.longitude, region.zoomLevel);
}

// Reduces a parking list to its ids so that order can be compared in one line. An unset list and
// an empty one both give an empty result, so a test that must tell them apart has to look at the
// list itself.
std::vector<QString> ids(const std::optional<MapStore::ParkingList>& list) {
    std::vector<QString> out;
    if (list) {
        for (const auto& place : *list)
            out.push_back(place->pointID);
    }
    return out;
}

// A picked place with a chosen position. Its id doubles as its name, and it has no address.
class SearchPlace final : public LocationSearchResult {
public:
    SearchPlace(QString id, double latitude, double longitude)
        : m_id(std::move(id))
        , m_geometry(Geometry::fromPosition(latitude, longitude)) {}
    QString id() const override { return m_id; }
    Geometry geometry() const override { return m_geometry; }
    QString name() const override { return m_id; }
    std::optional<QString> address() const override { return std::nullopt; }

private:
    QString m_id;
    Geometry m_geometry;
};

} // namespace

// ---- start state ---------------------------------------------------------------------------------

TEST(MapStoreStart, FiltersByFlavourAndInitialState) {
    struct Case {
        const char* flavour;
        FilterPOIType filter;
    };
    for (const Case& c :
         {Case{"orvel", FilterPOIType::public_transport}, Case{"pell", FilterPOIType::public_transport},
          Case{"zelvi", FilterPOIType::cycling}}) {
        SCOPED_TRACE(c.flavour);
        // The flavour is handed over at construction and decides the starting filter, so each case
        // needs a world of its own.
        MapStoreWorld world(true, QString::fromLatin1(c.flavour));
        MapStore& store = *world.store;
        EXPECT_EQ(store.filterActive.get(), c.filter);
        EXPECT_EQ(store.lastFilterActive.get(), c.filter);
        EXPECT_TRUE(store.isMapOnNorth.get());
        EXPECT_EQ(store.loadingState.get(), LoadingState::loading);
        EXPECT_TRUE(store.overlayControlsViewSize.get().isEmpty());
        EXPECT_FALSE(store.hasUserLocation.get());
        EXPECT_EQ(store.poiParkingAnnotationManager, nullptr);
        EXPECT_DOUBLE_EQ(store.defaultZoomLevel(), 14.0);

        // Only zelvi, which starts on cycling, never fetches as the map moves.
        world.settle(regionAt(-37.81, 144.96, 14));
        EXPECT_EQ(world.data.stops.size(), c.filter == FilterPOIType::cycling ? 0u : 1u);
        EXPECT_TRUE(world.data.parking.empty());
    }
}

// The store keeps following the source: a lost position has to turn the flag off again, as
// searches and repositioning depend on whether a position is known.
TEST(MapStoreStart, HasUserLocationFollowsTheLocationSource) {
    MapStoreWorld world;
    world.location.location.send(Coordinate{-37.8, 144.9});
    EXPECT_TRUE(world.store->hasUserLocation.get());
    world.location.location.send(std::nullopt);
    EXPECT_FALSE(world.store->hasUserLocation.get());

    // A store made while a position is known knows it from the start.
    world.location.location.send(Coordinate{-37.8, 144.9});
    // This store is created after the position was sent, so no later change tells it about the
    // traveller. It has to take the source's current value while it is being built.
    MapStore second(world.data, world.location, *world.configuration, MapStoreType::cycling,
                    world.parkingTime, world.offers, world.favourites, world.defaults, world.scheduler,
                    world.clock, QStringLiteral("orvel"));
    EXPECT_TRUE(second.hasUserLocation.get());
    EXPECT_TRUE(second.isCyclingMap());
}

// ---- region pipeline -----------------------------------------------------------------------------

TEST(MapStoreRegions, OneDebouncedRequestWithPaddedRadiusAndClampedZoom) {
    // Covers the way from a region change to the shown stops: wait for the map to rest, ask once,
    // deliver the answer, and then ignore a region that was already queried.
    MapStoreWorld world;
    MapStore& store = *world.store;
    // Distinct regions 150 ms apart for two seconds: nothing until 200 ms after the last one.
    MapRegion last = regionAt(-37.81, 144.96, 9.0);
    // Each new region restarts the 200 ms wait. After the last of the 14 steps only 150 ms have
    // passed since the final write, so nothing has gone out although 2.1 s are over. The 50 ms
    // that follow complete the wait.
    for (int i = 0; i < 14; ++i) {
        last = regionAt(-37.81 + i * 0.001, 144.96, 9.0);
        store.mapRegion = last;
        world.scheduler.advanceBy(150ms);
    }
    EXPECT_TRUE(world.data.stops.empty());
    world.scheduler.advanceBy(50ms);
    ASSERT_EQ(world.data.stops.size(), 1u);
    const StopRequest& request = world.data.stops[0];
    EXPECT_EQ(request.type, QStringLiteral("public_transport"));
    EXPECT_DOUBLE_EQ(request.latitude, last.centerCoordinate.latitude);
    // The padding is cut to whole metres before it is added: a radius of 1001 m gives 700.7, cut
    // to 700, and so 1701 m. The expected value repeats the cast, because rounding could differ by
    // a metre.
    EXPECT_EQ(request.radius, last.searchRadius + static_cast<qint64>(last.searchRadius * 0.7));
    EXPECT_DOUBLE_EQ(request.zoom, 10.5); // zoomed out below 10.5: asked at 10.5
    EXPECT_EQ(store.loadingState.get(), LoadingState::loading);

    // The answer is handled on the scheduler. Without running the pending work the state would
    // still be loading and the list unset.
    ManualMapDataSource::answer(request.answer, kTwoStops);
    world.scheduler.runPending();
    ASSERT_TRUE(store.pointAnnotations.get().has_value());
    EXPECT_EQ(store.pointAnnotations.get()->size(), 2u);
    EXPECT_EQ(store.loadingState.get(), LoadingState::loaded);

    // The same region under another fetching filter is a duplicate: no request.
    store.filterActive = FilterPOIType::parking;
    world.scheduler.advanceBy(200ms);
    EXPECT_EQ(world.data.stops.size(), 1u);
    EXPECT_TRUE(world.data.parking.empty());
}

// Asks the gate directly for a yes or no, after one real query has given it something to compare
// with. Parking refetches after a short fixed distance, between 40 and 60 m here; stops refetch
// after a share of the search radius.
TEST(MapStoreRegions, GateByDistanceZoomAndFilter) {
    struct Case {
        const char* name;
        FilterPOIType lastFilter;
        double metres; // moved north from the last queried region
        double zoom;   // of the new region; the last queried one is at 14
        bool proceeds;
    };
    const MapRegion queried = regionAt(-37.81, 144.96, 14);
    // The share 0.49 is 0.7 of the padding, which is itself 0.7 of the radius. For a radius of
    // 1400 m the limit is 686 m. The case that stays below it moves 0.4 of the radius, 560 m, and
    // the one that passes moves 716 m. The 30 m margin absorbs the rough metres-to-degrees
    // conversion.
    const double stopThreshold = 0.49 * queried.searchRadius;
    const Case cases[] = {
        {"parking, 40 m", FilterPOIType::parking, 40, 14, false},
        {"parking, 60 m", FilterPOIType::parking, 60, 14, true},
        {"stops, 0.4 of the threshold", FilterPOIType::public_transport, 0.4 * stopThreshold / 0.49, 14,
         false},
        {"stops, past the threshold", FilterPOIType::public_transport, stopThreshold + 30, 14, true},
        {"stops, still but a tiny zoom change", FilterPOIType::public_transport, 0, 14.0001, true},
        {"cycling, any move", FilterPOIType::cycling, 5000, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStoreWorld world;
        MapStore& store = *world.store;
        // With no earlier query there is nothing to measure from, so the first region has to pass
        // or the map would stay empty.
        EXPECT_TRUE(store.shouldProceedWithPOIQueryOnMapRegionUpdate(queried)); // nothing queried yet
        world.settle(queried);
        ASSERT_EQ(world.data.stops.size(), 1u);
        // Changed after the query and without touching `filterActive`, which still reads
        // public_transport. The differing results therefore come from the last chosen filter, and
        // that is the one the gate goes by.
        store.lastFilterActive = c.lastFilter;
        MapRegion next = movedNorth(queried, c.metres);
        // movedNorth() keeps the old zoom, so the region is built again with the zoom of the case.
        // With 0 m and 14.0001 the centre is unchanged and the zoom alone lets the query through.
        // Under cycling neither 5000 m nor a new zoom does.
        next = regionAt(next.centerCoordinate.latitude, next.centerCoordinate.longitude, c.zoom);
        EXPECT_EQ(store.shouldProceedWithPOIQueryOnMapRegionUpdate(next), c.proceeds);
    }
}

TEST(MapStoreRegions, DispatchFollowsTheLastChosenFilterAndIgnoresInvalidCentres) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    // Both filters are set before the map moves. The active one lets the region through the
    // pipeline and the last chosen one picks the fetch, so changing just one of them would test a
    // mixed state.
    store.lastFilterActive = FilterPOIType::parking;
    store.filterActive = FilterPOIType::parking;
    world.settle(regionAt(-37.81, 144.96, 14));
    EXPECT_TRUE(world.data.stops.empty());
    ASSERT_EQ(world.data.parking.size(), 1u);

    // A centre beyond the ranges passes the gate (zoom changed) but fetches nothing.
    world.settle(regionAt(95.0, 144.96, 13));
    EXPECT_EQ(world.data.parking.size(), 1u);

    // Under a filter that shows no stops or parking nothing reaches the pipeline's end.
    store.filterActive = FilterPOIType::petrol;
    world.settle(regionAt(-37.7, 144.96, 12));
    EXPECT_EQ(world.data.parking.size(), 1u);
}

TEST(MapStoreStops, FailureKeepsStopsAndOnlyTheNewestFetchDelivers) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    std::vector<std::optional<AnyError>> alerts;
    // The token keeps the subscription alive for the whole test. Recording each value, empty ones
    // included, shows both that an error was raised and that it was taken back.
    auto token =
        store.presentErrorAlertPublisher.sink([&](const std::optional<AnyError>& e) { alerts.push_back(e); });

    // Before the map reports a region the retries have nothing to fetch.
    store.retryFetchPointsOfInterest();
    store.retryFetchPOIParking(false, true);
    EXPECT_TRUE(world.data.stops.empty());
    EXPECT_TRUE(world.data.parking.empty());

    world.settle(regionAt(-37.81, 144.96, 14));
    ManualMapDataSource::answer(world.data.stops[0].answer, kTwoStops);
    world.scheduler.runPending();

    // A failure: the stops stay, the state is error, the error goes to the host.
    store.retryFetchPointsOfInterest();
    ASSERT_EQ(world.data.stops.size(), 2u);
    ManualMapDataSource::fail(world.data.stops[1].answer, AnyError(APIError::badResponse()));
    world.scheduler.runPending();
    EXPECT_EQ(store.loadingState.get(), LoadingState::error);
    EXPECT_EQ(store.pointAnnotations.get()->size(), 2u);
    ASSERT_TRUE(alerts.back().has_value());

    // A new fetch withdraws the error; a fetch replaced by a newer one never delivers.
    store.retryFetchPointsOfInterest();
    EXPECT_FALSE(alerts.back().has_value());
    EXPECT_EQ(store.loadingState.get(), LoadingState::loading);
    store.retryFetchPointsOfInterest();
    ASSERT_EQ(world.data.stops.size(), 4u);
    // Request 2 was replaced by request 3 and fails first, which would show as an error state if
    // it were still listened to. Request 3 answers with an empty collection, so the stops going
    // from two to none proves that this answer, and no older one, was taken.
    ManualMapDataSource::fail(world.data.stops[2].answer, AnyError(APIError::badResponse()));
    ManualMapDataSource::answer(world.data.stops[3].answer, R"({"type":"FeatureCollection","features":[]})");
    world.scheduler.runPending();
    EXPECT_EQ(store.loadingState.get(), LoadingState::loaded);
    EXPECT_TRUE(store.pointAnnotations.get()->empty());
    EXPECT_FALSE(alerts.back().has_value());
}

TEST(MapStoreStops, AnAnswerThatIsNoCollectionIsAnErrorAndKeepsWhatIsShown) {
    // Stops first, then parking: both keep their markers when the next answer is unreadable.
    for (const QByteArray& unreadable : {QByteArray("<html>busy</html>"), QByteArray(R"({"type":"Feature"})"),
                                         QByteArray(R"({"features":{}})")}) {
        SCOPED_TRACE(unreadable.toStdString());
        MapStoreWorld world;
        MapStore& store = *world.store;
        world.settle(regionAt(-37.81, 144.96, 14));
        ManualMapDataSource::answer(world.data.stops[0].answer, kTwoStops);
        world.scheduler.runPending();
        store.retryFetchPointsOfInterest();
        ManualMapDataSource::answer(world.data.stops[1].answer, unreadable);
        world.scheduler.runPending();
        EXPECT_EQ(store.loadingState.get(), LoadingState::error);
        EXPECT_EQ(store.pointAnnotations.get()->size(), 2u);
        EXPECT_TRUE(store.presentErrorAlertPublisher.value().has_value());

        world.location.location.send(Coordinate{-37.80, 144.95});
        // The region is written but the time is not advanced, so the pipeline does not fetch stops
        // for it. The explicit parking fetch below reads it straight away.
        store.mapRegion = regionAt(-37.81, 144.96, 15);
        store.retryFetchPOIParking(true, true);
        ManualMapDataSource::answer(world.data.parking.back().answer,
                                    featureCollection({parkingFeature("off_street", "1", -37.81, 144.96)}));
        world.scheduler.runPending();
        ASSERT_EQ(store.pOIParkingAnnotations.get()->size(), 1u);
        store.retryFetchPOIParking(true, true);
        ManualMapDataSource::answer(world.data.parking.back().answer, unreadable);
        world.scheduler.runPending();
        EXPECT_EQ(store.loadingState.get(), LoadingState::error);
        // The places stay on the map; the off-street list was emptied when the fetch started.
        EXPECT_EQ(store.pOIParkingAnnotations.get()->size(), 1u);
        // An unreadable answer must not count as an empty area: the traveller would be told that
        // there is no parking when nothing is known.
        EXPECT_FALSE(store.showNoParkingThisArea.get());
    }
}

// ---- parking fetch -------------------------------------------------------------------------------

TEST(MapStoreParking, AroundTheTravellerUsesRadiusEnlargedBoundsAndEncodedTimes) {
    // A zone eleven hours ahead of UTC; the window starts at 09:30:45 local time.
    MapStoreWorld world(true, QStringLiteral("orvel"), QTimeZone(11 * 3600));
    MapStore& store = *world.store;
    const QTimeZone zone(11 * 3600);
    // The zone is a fixed offset of 39,600 s and not a named place, so no daylight saving rule can
    // alter the expected strings.
    world.parkingTime.startDate = QDateTime(QDate(2024, 1, 10), QTime(9, 30, 45), zone);
    world.parkingTime.endDate = QDateTime(QDate(2024, 1, 10), QTime(11, 0), zone);
    world.location.location.send(Coordinate{-37.80, 144.95});
    const MapRegion region = regionAt(-37.81, 144.96, 15);
    store.mapRegion = region;

    store.retryFetchPOIParking(true, false);
    ASSERT_EQ(world.data.parking.size(), 1u);
    const ParkingRequest& request = world.data.parking[0];
    // The seconds are dropped, so 09:30:45 is sent as 09:30:00. The plus sign of the offset goes
    // out as %2b, because a bare plus in a query string can be read as a space and would spoil the
    // time.
    EXPECT_EQ(request.startTime, QStringLiteral("2024-01-10T09:30:00%2b11:00"));
    EXPECT_EQ(request.endTime, QStringLiteral("2024-01-10T11:00:00%2b11:00"));
    // With a known position and a search around the traveller, the request has a fixed radius of
    // 800 and the enlarged box, whose north-east corner is at -37.79, 144.98. The map's own centre
    // and its search radius play no part.
    EXPECT_EQ(request.radius, 800);
    EXPECT_EQ(request.bounds.ne, region.enLargeVisibleCoordinateBounds.ne);
    EXPECT_EQ(request.bounds.sw, region.enLargeVisibleCoordinateBounds.sw);
    EXPECT_DOUBLE_EQ(request.latitude, -37.80); // the traveller, no place picked
    EXPECT_DOUBLE_EQ(request.zoom, 15);

    ManualMapDataSource::answer(request.answer,
                                featureCollection({parkingFeature("off_street", "1", -37.811, 144.961),
                                                   parkingFeature("on_street", "2", -37.812, 144.962)}));
    world.scheduler.runPending();
    // Nearest parking is framed because three things meet: the call asked for the traveller's
    // surroundings, a position is known and an off-street car park came back. The on-street place
    // is in the full list but not in the off-street one.
    EXPECT_TRUE(store.makeNearestParkingVisible.get());
    EXPECT_EQ(ids(store.pOIAreaOffstreetParkingAnnotations.get()), std::vector<QString>{"off_street_1"});
    EXPECT_EQ(store.pOIParkingAnnotations.get()->size(), 2u);
    EXPECT_EQ(store.loadingState.get(), LoadingState::loaded);
    // Answered: the next fetch that does not ask for the traveller's surroundings searches the view.
    store.retryFetchPOIParking(false, false);
    ASSERT_EQ(world.data.parking.size(), 2u);
    // A radius of -1 marks a search by the visible box. The wish for the traveller's surroundings
    // belongs to one fetch and must not carry over, or panning the map would go on searching
    // around the traveller.
    EXPECT_EQ(world.data.parking[1].radius, -1);
}

// Each parking search brings the window up to date: after the picker's Done, a window that still
// starts at the present minute for the default half hour goes on following the clock; one the
// traveller moved is kept.
TEST(MapStoreParking, AfterDoneTheSearchedWindowFollowsTheClockUnlessTheTravellerMovedIt) {
    for (const parkingtest::WindowScenario& scenario : parkingtest::windowScenarios()) {
        MapStoreWorld world;
        MapStore& store = *world.store;
        // The picker is owned out here because playToDone() opens and closes it through the two
        // callbacks. The scenario decides when it exists, and the second callback destroys it.
        std::unique_ptr<ParkingSearchTimePickerState> picker;
        const parkingtest::ExpectedWindow expected = parkingtest::playToDone(
            scenario, world.parkingTime, world.clock,
            [&]() -> ParkingSearchTimePickerState& {
                picker = parkingtest::pickerOn(world.parkingTime);
                return *picker;
            },
            [&] { picker.reset(); });
        // The window is compared after the search and not after Done, since it is the search that
        // may move it on to the present minute.
        store.mapRegion = regionAt(-37.81, 144.96, 15);
        store.retryFetchPOIParking(true, false);
        ASSERT_EQ(world.data.parking.size(), 1u) << scenario.name;
        EXPECT_EQ(world.parkingTime.startDate.get(), expected.start) << scenario.name;
        EXPECT_EQ(world.parkingTime.endDate.get(), expected.end) << scenario.name;
        // Compares down to the minute in the store's own zone. The seconds and the offset that
        // follow in the sent string are left out, which is why this looks for a prefix and not for
        // equality.
        const QString minute = expected.start.toTimeZone(QTimeZone("Australia/Melbourne"))
                                   .toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
        // A missing start time becomes an empty string, so the check below fails with the
        // scenario's name instead of reading an unset value.
        const QString sent = world.data.parking[0].startTime.value_or(QString());
        EXPECT_TRUE(sent.startsWith(minute)) << scenario.name << ": " << sent.toStdString();
    }
}

TEST(MapStoreParking, WithoutAPositionFallsBackToTheVisibleBoxAndNoNearestFraming) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    const MapRegion region = regionAt(-37.81, 144.96, 15);
    store.mapRegion = region;
    // Asks for the traveller's surroundings although no position is known. The search must still
    // go out, so it takes the visible box and the region's centre instead of giving up.
    store.retryFetchPOIParking(true, false);
    ASSERT_EQ(world.data.parking.size(), 1u);
    const ParkingRequest& request = world.data.parking[0];
    EXPECT_EQ(request.radius, -1);
    EXPECT_EQ(request.bounds.ne, region.visibleCoordinateBounds.ne);
    EXPECT_DOUBLE_EQ(request.latitude, -37.81); // the region's centre
    EXPECT_EQ(request.startTime, QStringLiteral("2024-03-12T10:00:00%2b11:00"));
    ManualMapDataSource::answer(request.answer,
                                featureCollection({parkingFeature("off_street", "1", -37.811, 144.961)}));
    world.scheduler.runPending();
    // An off-street car park did arrive, and the call asked for the nearest one. Without a
    // position there is nothing to be near to, so the map is not reframed.
    EXPECT_FALSE(store.makeNearestParkingVisible.get());
}

TEST(MapStoreParking, ResultShapes) {
    struct Case {
        const char* name;
        QList<QByteArray> features;
        bool noParking;
        std::size_t all;
        std::size_t offStreet;
    };
    // The numbers are the full list and then its off-street part. Street parking alone is enough
    // to withhold the "no parking" notice, yet it leaves the off-street list empty.
    const Case cases[] = {
        {"nothing", {}, true, 0, 0},
        {"on-street only", {parkingFeature("on_street", "2", -37.812, 144.962)}, false, 1, 0},
        {"both",
         {parkingFeature("on_street", "2", -37.812, 144.962),
          parkingFeature("off_street", "1", -37.81, 144.96)},
         false,
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStoreWorld world;
        MapStore& store = *world.store;
        world.location.location.send(Coordinate{-37.80, 144.95});
        store.mapRegion = regionAt(-37.81, 144.96, 15);
        store.retryFetchPOIParking(true, false);
        ManualMapDataSource::answer(world.data.parking[0].answer, featureCollection(c.features));
        world.scheduler.runPending();
        EXPECT_EQ(store.showNoParkingThisArea.get(), c.noParking);
        EXPECT_EQ(store.pOIParkingAnnotations.get()->size(), c.all);
        EXPECT_EQ(store.pOIAreaOffstreetParkingAnnotations.get()->size(), c.offStreet);
        // The position is known and the surroundings were asked for in each case, so framing
        // depends on the off-street count alone: 0, 0 and 1 give false, false and true.
        EXPECT_EQ(store.makeNearestParkingVisible.get(), c.offStreet > 0);
    }
}

TEST(MapStoreParking, FeatureOffSendsNothingAndFailureRaisesTheError) {
    {
        MapStoreWorld world(false);
        MapStore& store = *world.store;
        // The list and the notice are set by hand so that the call has something to clear. With
        // the feature off it still takes the notice down, then sends no request and leaves the
        // loading state as it was at the start.
        store.pOIAreaOffstreetParkingAnnotations = MapStore::ParkingList{};
        store.showNoParkingThisArea = true;
        store.mapRegion = regionAt(-37.81, 144.96, 15);
        store.retryFetchPOIParking(false, false);
        EXPECT_TRUE(world.data.parking.empty());
        EXPECT_FALSE(store.showNoParkingThisArea.get());
        EXPECT_EQ(store.loadingState.get(), LoadingState::loading); // untouched
    }
    MapStoreWorld world;
    MapStore& store = *world.store;
    world.location.location.send(Coordinate{-37.80, 144.95});
    store.mapRegion = regionAt(-37.81, 144.96, 15);
    store.retryFetchPOIParking(true, false);
    ManualMapDataSource::fail(world.data.parking[0].answer, AnyError(APIError::badResponse()));
    world.scheduler.runPending();
    EXPECT_EQ(store.loadingState.get(), LoadingState::error);
    EXPECT_TRUE(store.presentErrorAlertPublisher.value().has_value());
    // Failed: the next fetch searches the view, not the traveller's surroundings.
    store.retryFetchPOIParking(false, false);
    // The position is still known, so the -1 below comes from the argument and not from a missing
    // traveller. A failed fetch has to end the wish for the surroundings just as an answered one
    // does.
    ASSERT_EQ(world.data.parking.size(), 2u);
    EXPECT_EQ(world.data.parking[1].radius, -1);
}

TEST(MapStoreParking, ASelectedCarParkBlocksAreaFetchesUntilForcedThenFollowsTheFreshCopy) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    store.lastFilterActive = FilterPOIType::parking;
    store.filterActive = FilterPOIType::parking;
    world.settle(regionAt(-37.81, 144.96, 15));
    ASSERT_EQ(world.data.parking.size(), 1u);
    ManualMapDataSource::answer(
        world.data.parking[0].answer,
        featureCollection({parkingFeature("off_street", "7", -37.811, 144.961, R"("cost":4)")}));
    world.scheduler.runPending();
    // Holding the old object keeps it alive, so the later pointer comparison cannot be fooled by a
    // new object at the same address.
    const auto selected = store.pOIParkingAnnotations.get()->front();
    store.selectedParkingAnnotation = selected;

    // Region moves and a changed filter fetch nothing and leave the lists alone.
    world.settle(regionAt(-37.81, 144.96, 14));
    // The filter is changed on a copy. Changing the stored object in place would leave nothing to
    // compare with, and the new height would not be seen as a change.
    auto filter = store.filterParkingState.get()->copy();
    filter->heightValue = 2.1;
    store.updateParkingFilter(filter);
    EXPECT_EQ(world.data.parking.size(), 1u);
    EXPECT_EQ(store.pOIAreaOffstreetParkingAnnotations.get()->size(), 1u);
    EXPECT_EQ(store.filterParkingState.get(), filter); // stored, though not fetched

    // A forced refetch (a new parking window) goes out and re-points the selection.
    store.retryFetchPOIParking(false, true);
    ASSERT_EQ(world.data.parking.size(), 2u);
    EXPECT_DOUBLE_EQ(world.data.parking[1].vehicleHeight, 2.1);
    ManualMapDataSource::answer(
        world.data.parking[1].answer,
        featureCollection({parkingFeature("off_street", "7", -37.811, 144.961, R"("cost":6)")}));
    world.scheduler.runPending();
    // The selection is matched by point id, not by object: the fresh answer holds a new object
    // with the same id, off_street_7. Its cost of 6 instead of 4 shows that the card reads current
    // data.
    ASSERT_NE(store.selectedParkingAnnotation.get(), nullptr);
    EXPECT_NE(store.selectedParkingAnnotation.get(), selected);
    EXPECT_EQ(store.selectedParkingAnnotation.get()->pointID, QStringLiteral("off_street_7"));
    EXPECT_FLOAT_EQ(store.selectedParkingAnnotation.get()->cost, 6.0f);
}

TEST(MapStoreParking, ARefetchForANewlyPickedPlaceSearchesAroundThatPlace) {
    // The card layer refetches while the new place is being assigned (before it is stored); handing
    // the new place over makes the request use it instead of the one it replaces.
    MapStoreWorld world;
    MapStore& store = *world.store;
    store.mapRegion = regionAt(-37.81, 144.96, 15);
    store.selectedSearchResult = std::make_shared<SearchPlace>(QStringLiteral("old"), -37.70, 144.80);
    // dropFirst() skips the value delivered on subscribing, which is the old place. Without it a
    // request for that place would come first and the index 0 used below would be wrong.
    auto token = store.selectedSearchResult.publisher().dropFirst().sink(
        [&](const std::shared_ptr<const LocationSearchResult>& picked) {
            // The third argument matters because this runs in the middle of the assignment:
            // reading the store's own value here would still give the place at -37.70.
            store.retryFetchPOIParking(false, true, picked);
        });
    store.selectedSearchResult = std::make_shared<SearchPlace>(QStringLiteral("new"), -37.90, 145.10);
    ASSERT_EQ(world.data.parking.size(), 1u);
    EXPECT_DOUBLE_EQ(world.data.parking[0].latitude, -37.90);
    EXPECT_DOUBLE_EQ(world.data.parking[0].longitude, 145.10);

    // Clearing the place falls back to the region's centre (no position known).
    store.selectedSearchResult = nullptr;
    ASSERT_EQ(world.data.parking.size(), 2u);
    EXPECT_DOUBLE_EQ(world.data.parking[1].latitude, -37.81);
}

TEST(MapStoreParking, FilterThatDiffersOnlyInSortKeyIsNotApplied) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    store.mapRegion = regionAt(-37.81, 144.96, 15);
    const auto applied = store.filterParkingState.get();
    auto sortOnly = applied->copy();
    sortOnly->isSortBy = ParkingSortType::distance;
    // The sort key changes the order of places already loaded and not which ones are found, so a
    // request would bring nothing new. The stored filter stays the same object.
    store.updateParkingFilter(sortOnly);
    EXPECT_EQ(store.filterParkingState.get(), applied);
    EXPECT_TRUE(world.data.parking.empty());

    auto onStreetOnly = applied->copy();
    onStreetOnly->parkingTypeSelect = QList<int>{1};
    // Choosing street parking alone changes the result, so the filter is stored and the fetch goes
    // out at once, with no separate retry.
    store.updateParkingFilter(onStreetOnly);
    EXPECT_EQ(store.filterParkingState.get(), onStreetOnly);
    EXPECT_EQ(world.data.parking.size(), 1u);
}

// The answer holds every kind of parking; the map and the list keep the kinds the applied filter
// selects, so turning street parking off takes the street segments off the map.
TEST(MapStoreParking, AppliedParkingTypesNarrowTheAnswer) {
    struct Case {
        const char* name;
        QList<int> types;
        std::size_t places;
        std::size_t offStreet;
    };
    const Case cases[] = {
        {"car parks only", {0}, 1, 1},
        {"street parking only", {1}, 1, 0},
        {"both, picked again in the other order", {1, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStoreWorld world;
        MapStore& store = *world.store;
        store.mapRegion = regionAt(-37.81, 144.96, 15);
        auto filter = store.filterParkingState.get()->copy();
        filter->parkingTypeSelect = c.types;
        // Applying the filter sends the request by itself. The order {1, 0} has to count as a
        // change from the starting filter too, since each case expects exactly one request.
        store.updateParkingFilter(filter);
        ASSERT_EQ(world.data.parking.size(), 1u);
        ManualMapDataSource::answer(world.data.parking[0].answer,
                                    featureCollection({parkingFeature("on_street", "2", -37.812, 144.962),
                                                       parkingFeature("off_street", "1", -37.81, 144.96)}));
        world.scheduler.runPending();
        ASSERT_TRUE(store.pOIParkingAnnotations.get());
        EXPECT_EQ(store.pOIParkingAnnotations.get()->size(), c.places);
        EXPECT_EQ(store.pOIAreaOffstreetParkingAnnotations.get()->size(), c.offStreet);
        // Checks the kinds as well as the counts: in the first two cases one place remains either
        // way, so the count alone would not show that the wrong one was kept.
        for (const auto& place : *store.pOIParkingAnnotations.get())
            EXPECT_TRUE(filter->getListFilterType().contains(toRaw(place->type)));
    }
}

TEST(MapStoreParking, TimePresetRefetchesTheLastRegionOnlyUnderTheParkingFilter) {
    {
        // The preset current at creation is no change: a fetch started at once is not repeated.
        MapStoreWorld world;
        world.store->lastFilterActive = FilterPOIType::parking;
        world.store->mapRegion = regionAt(-37.81, 144.96, 15);
        world.store->retryFetchPOIParking(false, false);
        // A reaction to the starting preset would wait on the scheduler, so the pending work has
        // to run before the count proves that there was none.
        world.scheduler.runPending();
        EXPECT_EQ(world.data.parking.size(), 1u);
    }
    MapStoreWorld world;
    MapStore& store = *world.store;
    // Before any fetch a preset change does nothing.
    world.parkingTime.parkingTimeType = ParkingTimeType::twoHrsFromNow;
    world.scheduler.runPending();
    EXPECT_TRUE(world.data.parking.empty());

    // Looking at stops: a preset change costs no parking request.
    world.settle(regionAt(-37.81, 144.96, 15));
    ASSERT_EQ(world.data.stops.size(), 1u);
    // The value is the same as before, but it is assigned after a region was queried. What holds
    // the request back now is the filter and no longer the missing region.
    world.parkingTime.parkingTimeType = ParkingTimeType::twoHrsFromNow;
    world.scheduler.runPending();
    EXPECT_TRUE(world.data.parking.empty());

    // Under parking every assignment (an unchanged one too) refetches the last queried region, and
    // the pins are judged against the window of the moment the answer is read.
    store.lastFilterActive = FilterPOIType::parking;
    store.filterActive = FilterPOIType::parking;
    // The hours cover Tuesday, the day of the test clock, from 07:00 to 19:00. The same body
    // answers both fetches, so a different result can come only from the window.
    const QByteArray body = featureCollection(
        {parkingFeature("off_street", "1", -37.811, 144.961,
                        R"("cost":3,"opening-hours":{"tue":{"openTime":"07:00","closeTime":"19:00"}})")});
    // Time is not advanced after the filter change, so the debounced pipeline stays out of it and
    // the single request comes from the preset.
    world.parkingTime.parkingTimeType = ParkingTimeType::twoHrsFromNow;
    world.scheduler.runPending();
    ASSERT_EQ(world.data.parking.size(), 1u);
    EXPECT_DOUBLE_EQ(world.data.parking[0].latitude, -37.81);
    ManualMapDataSource::answer(world.data.parking[0].answer, body);
    world.scheduler.runPending();
    EXPECT_EQ(store.pOIParkingAnnotations.get()->front()->parkingAvailabilityTypeV2, OffStreetParking::rate);

    // An evening window: the same car park is now closed.
    world.parkingTime.startDate = tuesdayMorning().addSecs(10 * 3600);
    world.parkingTime.endDate = tuesdayMorning().addSecs(11 * 3600);
    world.parkingTime.parkingTimeType = ParkingTimeType::twoHrsFromNow;
    world.scheduler.runPending();
    ASSERT_EQ(world.data.parking.size(), 2u);
    ManualMapDataSource::answer(world.data.parking[1].answer, body);
    world.scheduler.runPending();
    EXPECT_EQ(store.pOIParkingAnnotations.get()->front()->parkingAvailabilityTypeV2,
              OffStreetParking::closed);
}

// ---- parking sort --------------------------------------------------------------------------------

namespace {

// Puts all car parks at the same position and gives the distance as a property, so the order comes
// from the given metres and not from geometry. A null cost leaves the property out, which makes an
// unknown price. Hours are given for Tuesday, to match the clock.
QByteArray carPark(const char* id, const char* hours, const char* cost, int metres) {
    QByteArray extra =
        QByteArray(R"("opening-hours":{"tue":)") + hours +
        R"(},"routes":[{"transportType":"drive","arrivalTime":"","durationSec":60}],"distance":)" +
        QByteArray::number(metres);
    if (cost)
        extra += QByteArray(R"(,"cost":)") + cost;
    return parkingFeature("off_street", id, -37.811, 144.961, extra);
}

const char* kAllDay = R"({"openTime":"07:00","closeTime":"19:00"})";
// Closing at 10:20 falls inside the default window of 10:00 to 10:30, so the car park is open on
// arrival but not for the whole stay.
const char* kClosesSoon = R"({"openTime":"07:00","closeTime":"10:20"})";

} // namespace

TEST(MapStoreSort, ByPriceThenByDistance) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    store.mapRegion = regionAt(-37.81, 144.96, 15);
    store.retryFetchPOIParking(false, false);
    // The answer lists A, B, C, D, which is neither of the expected orders. C is the cheapest at
    // 1.0 but closes soon, so it leaves the priced group: B (3.0) and A (5.0) lead, then C at 100
    // m and D at 200 m.
    ManualMapDataSource::answer(
        world.data.parking[0].answer,
        featureCollection({carPark("A", kAllDay, "5.0", 300), carPark("B", kAllDay, "3.0", 500),
                           carPark("C", kClosesSoon, "1.0", 100), carPark("D", kAllDay, nullptr, 200)}));
    world.scheduler.runPending();
    // Open with a known price, cheapest first; then the others (closing soon, unknown price) nearest first.
    EXPECT_EQ(ids(store.pOIAreaOffstreetParkingAnnotations.get()),
              (std::vector<QString>{"off_street_B", "off_street_A", "off_street_C", "off_street_D"}));

    // Changes the applied filter itself, then sorts the loaded list again without a request. By
    // distance the order is C 100, D 200, A 300, B 500, whatever the price or the hours.
    store.filterParkingState.get()->isSortBy = ParkingSortType::distance;
    store.resortParking();
    EXPECT_EQ(ids(store.pOIAreaOffstreetParkingAnnotations.get()),
              (std::vector<QString>{"off_street_C", "off_street_D", "off_street_A", "off_street_B"}));
}

TEST(MapStoreSort, DistanceTiesAndEqualPlacesKeepAStrictStableOrder) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    store.filterParkingState.get()->isSortBy = ParkingSortType::distance;
    // The distance sits on the travel estimate, so a place without one has no estimate at all. The
    // price is set directly, which allows -1 for unknown.
    auto place = [](const QString& id, float cost, std::optional<float> distance) {
        auto p = std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, id);
        p->cost = cost;
        if (distance) {
            p->eta.emplace(JourneyLegType::drive, std::optional<QDateTime>(), 60.0);
            p->eta->distance = *distance;
        }
        return p;
    };
    // No estimate counts as 0 m; at equal distance an unknown price (-1) comes before a known one.
    MapStore::ParkingList list{place("far", 1, 900), place("priced", 2, 100), place("unpriced", -1, 100),
                               place("none", 9, std::nullopt)};
    // By distance the list reads 0, 100, 100, 900. The tie at 100 m is settled by price, where -1
    // is less than 2 and puts "unpriced" before "priced".
    EXPECT_EQ(ids(store.sortParking(list)), (std::vector<QString>{"none", "unpriced", "priced", "far"}));

    // Many places equal on every key keep their order under both keys (a non-strict comparison
    // would shuffle them, or worse).
    MapStore::ParkingList equal;
    // A short list could keep its order by luck even in an unstable sort, so 64 places are used.
    // Comparing the pointers shows that the same objects come back in the same places.
    for (int i = 0; i < 64; ++i)
        equal.push_back(place(QString::number(i), 2, 100));
    for (ParkingSortType key : {ParkingSortType::distance, ParkingSortType::price}) {
        store.filterParkingState.get()->isSortBy = key;
        const auto sorted = store.sortParking(equal);
        ASSERT_EQ(sorted.size(), equal.size());
        for (std::size_t i = 0; i < equal.size(); ++i)
            EXPECT_EQ(sorted[i], equal[i]);
    }
}

// ---- reposition, favourites, style, legend, reset -----------------------------------------------

TEST(MapStoreReposition, PointsByPrecedenceAndTheOffStreetList) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    std::vector<RepositionRequest> sent;
    auto token = store.repositionMapForUsersLocationPublisher.sink(
        [&](const RepositionRequest& r) { sent.push_back(r); });
    const auto from = std::make_shared<SearchPlace>(QStringLiteral("from"), -37.7, 144.7);
    const auto to = std::make_shared<SearchPlace>(QStringLiteral("to"), -37.9, 144.9);
    // The trip is set before there is a position, so the empty result below is due to the missing
    // traveller and not to missing points.
    store.fromToCoordinates = FromToCoordinates{from, to};
    auto carParks =
        MapStore::ParkingList{std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, "x")};

    // Without a position nothing is sent; the list stays unless a parking refetch follows.
    store.pOIAreaOffstreetParkingAnnotations = carParks;
    store.showNoParkingThisArea = true;
    store.repositionWithUsersLocation();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(store.showNoParkingThisArea.get());
    EXPECT_EQ(store.pOIAreaOffstreetParkingAnnotations.get()->size(), 1u);
    // The argument announces a parking refetch. The off-street list is then emptied even though no
    // position is known and no request to move the map is sent.
    store.repositionWithUsersLocation(true);
    EXPECT_TRUE(store.pOIAreaOffstreetParkingAnnotations.get()->empty());

    // A trip only: both ends, origin first.
    world.location.location.send(Coordinate{-37.8, 144.8});
    // The traveller's position travels in its own field and is not repeated among the points, so
    // code that frames the map has to take in both.
    store.repositionWithUsersLocation();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].user, (Coordinate{-37.8, 144.8}));
    EXPECT_EQ(sent[0].points, (std::vector<Coordinate>{{-37.7, 144.7}, {-37.9, 144.9}}));

    // A selected stop wins over the trip (and a selected car park is never framed).
    auto stop =
        std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::bus_stop, QStringLiteral("s1"));
    stop->pointAnnotation.point = Coordinate{-37.75, 144.75};
    // The trip and the car park are set along with the stop, so the single point that comes out
    // shows the stop winning over both.
    store.selectedAnnotation = stop;
    store.selectedParkingAnnotation = carParks.front();
    store.repositionWithUsersLocation();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].points, (std::vector<Coordinate>{{-37.75, 144.75}}));
}

TEST(MapStoreFavourites, RebuildMakesNewMarkersReloadRepublishesTheSameOnes) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    // Writes the favourites directly, without a load. One has an address and one has none, to
    // cover both ways into the marker.
    world.favourites.favouriteItems = std::vector<FavouriteItem>{
        FavouriteItem("-37.8_144.9", "Home", "Home", std::nullopt, -37.8, 144.9, FavouriteType::home,
                      Geometry::fromPosition(-37.8, 144.9)),
        FavouriteItem("-37.7_144.8", "Work", "Work", QStringLiteral("1 Main St"), -37.7, 144.8,
                      FavouriteType::work, Geometry::fromPosition(-37.7, 144.8))};
    store.rebuildFavouriteAnnotationsItem();
    const auto first = store.favouriteItemsAnnotations.get();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->pointId, QStringLiteral("-37.8_144.9"));
    // A missing address becomes an empty string, so code that reads the marker gets text in both
    // cases.
    EXPECT_EQ(first[0]->address, QString(""));
    EXPECT_EQ(first[1]->address, QStringLiteral("1 Main St"));
    EXPECT_EQ(first[1]->favType(), FavouriteType::work);
    EXPECT_EQ(first[1]->pointAnnotation.point, (Coordinate{-37.7, 144.8}));

    store.rebuildFavouriteAnnotationsItem();
    const auto second = store.favouriteItemsAnnotations.get();
    // A rebuild gives new ids even when the favourites are unchanged. Anything that remembers a
    // marker by its id has to look it up again afterwards.
    EXPECT_NE(second[0]->pointAnnotation.id, first[0]->pointAnnotation.id);

    int deliveries = 0;
    // dropFirst() removes the value delivered on subscribing, so the count covers the reload
    // alone. The list has to be published although it equals the current one; a publisher that
    // skipped equal values would leave this at 0.
    auto token = store.favouriteItemsAnnotations.publisher().dropFirst().sink([&](const auto& list) {
        ++deliveries;
        EXPECT_EQ(list, second);
    });
    store.reloadFavouriteAnnotations();
    EXPECT_EQ(deliveries, 1);
}

TEST(MapStoreStyle, StyleByMapTypePreferenceAndAppearance) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    // Asks the store anew on each call, so the changes to the preference and the map type below
    // show without building the store again.
    auto name = [&](InterfaceStyle style) { return store.styleURLFor(style).path(); };
    EXPECT_EQ(name(InterfaceStyle::light), QStringLiteral("/map/styles/public-transport-light.json"));
    EXPECT_EQ(name(InterfaceStyle::unspecified), QStringLiteral("/map/styles/public-transport-light.json"));
    EXPECT_EQ(name(InterfaceStyle::dark), QStringLiteral("/map/styles/public-transport-dark.json"));
    // The preference is enough to give the cycling style on a public transport map, and the map
    // type is enough without the preference. The appearance picks light or dark separately, with
    // an unspecified one counting as light.
    store.preferCycleStyle = true;
    EXPECT_EQ(name(InterfaceStyle::dark), QStringLiteral("/map/styles/cycling-dark.json"));
    store.preferCycleStyle = false;
    store.mapType = MapStoreType::cycling;
    EXPECT_EQ(name(InterfaceStyle::light), QStringLiteral("/map/styles/cycling-light.json"));
}

// The map reads its configuration only through the three configuration interfaces: a
// configuration of other values moves the default zoom, the stop query's padding, the re-query
// gate and the parking switch.
TEST(MapStoreConfiguration, AnotherConfigurationChangesWhatTheStoreDoes) {
    // One object serves as all three interfaces. Its numbers differ from the defaults used
    // elsewhere in these tests (zoom 14, shares 0.7 and 0.7), so a value fixed inside the store
    // would show up.
    struct FakeConfiguration final : FeaturesConfiguration,
                                     POIQueryToleranceConfiguration,
                                     ZoomLevelConfiguration {
        bool parking = false;
        bool isParkingEnabled() const override { return parking; }
        bool isFavouritesEnabled() const override { return false; }
        bool isOffersAndDiscountsEnabled() const override { return false; }
        bool isTurnByTurnEnabled() const override { return false; }
        std::optional<LaunchConfiguration::TurnByTurn> turnByTurn() const override { return std::nullopt; }
        double searchPaddingPercent() const override { return 0.2; }
        double requeryPaddingTolerancePercent() const override { return 0.1; }
        double defaultZoomLevel() const override { return 11.5; }
    } configuration;
    MapStoreWorld world; // its services; its own store reads the launch configuration's defaults
    MapStore store(world.data, world.location, configuration, MapStoreType::publicTransport,
                   world.parkingTime, world.offers, world.favourites, world.defaults, world.scheduler,
                   world.clock, QStringLiteral("orvel"), QTimeZone("Australia/Melbourne"));
    // Destroys the world's own store. It shares the data source, and its requests would otherwise
    // be mixed into the counts below.
    world.store.reset();
    EXPECT_DOUBLE_EQ(store.defaultZoomLevel(), 11.5);

    const MapRegion queried = regionAt(-37.81, 144.96, 14);
    store.mapRegion = queried;
    world.scheduler.advanceBy(200ms);
    ASSERT_EQ(world.data.stops.size(), 1u);
    // For a radius of 1001 m the padding is 200.2, cut to 200, which makes 1201 m.
    EXPECT_EQ(world.data.stops[0].radius,
              queried.searchRadius + static_cast<qint64>(queried.searchRadius * 0.2));
    // Re-query past 0.1 x 0.2 of the radius (the defaults would need 0.7 x 0.7 of it).
    EXPECT_FALSE(
        store.shouldProceedWithPOIQueryOnMapRegionUpdate(movedNorth(queried, 0.01 * queried.searchRadius)));
    EXPECT_TRUE(
        store.shouldProceedWithPOIQueryOnMapRegionUpdate(movedNorth(queried, 0.05 * queried.searchRadius)));

    // Parking switched off asks for nothing; switched on, the same call searches.
    store.retryFetchPOIParking(false, false);
    EXPECT_TRUE(world.data.parking.empty());
    // Switched on after the store was built, so the store has to ask at each fetch and may not
    // remember the answer from its construction.
    configuration.parking = true;
    store.retryFetchPOIParking(false, false);
    EXPECT_EQ(world.data.parking.size(), 1u);
}

TEST(MapStoreStyle, ActiveMapIsCyclingOnlyForTheCyclingFilter) {
    struct Case {
        FilterPOIType filter;
        MapStoreType map;
    };
    const Case cases[] = {{FilterPOIType::cycling, MapStoreType::cycling},
                          {FilterPOIType::parking, MapStoreType::publicTransport},
                          {FilterPOIType::public_transport, MapStoreType::publicTransport},
                          {FilterPOIType::petrol, MapStoreType::publicTransport},
                          {FilterPOIType::none, MapStoreType::publicTransport}};
    MapStoreWorld world;
    MapStore& store = *world.store;
    // Runs the cases from both starting types, because a call that changed nothing would pass
    // wherever the start already equals the expected type.
    for (const MapStoreType start : {MapStoreType::cycling, MapStoreType::publicTransport}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(toRaw(c.filter).toStdString());
            store.mapType = start;
            store.setActiveMap(c.filter);
            EXPECT_EQ(store.mapType.get(), c.map);
        }
    }
}

TEST(MapStoreLegend, FirstParkingChoiceShowsTheLegendOnce) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    int legends = 0;
    auto token = store.presentParkingLegendPublisher.sink([&](Unit) { ++legends; });
    // The stored number counts how often parking was chosen, so it goes on rising after the legend
    // has been shown. A value above zero is what keeps the legend away.
    const QString key = QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE");

    // The subscription above has to exist before parking is chosen, as the legend signal is a
    // passing event and is counted when it happens.
    store.lastFilterActive = FilterPOIType::parking;
    store.filterActive = FilterPOIType::parking;
    EXPECT_EQ(legends, 1);
    EXPECT_EQ(world.defaults.integer(key), 1);

    // Leaving parking does not add to the count. Coming back does and makes it 2, but the legend
    // count stays at 1.
    store.filterActive = FilterPOIType::public_transport;
    EXPECT_EQ(world.defaults.integer(key), 1);
    store.filterActive = FilterPOIType::parking;
    EXPECT_EQ(legends, 1);
    EXPECT_EQ(world.defaults.integer(key), 2);
}

TEST(MapStoreReset, StopsThePipelinesButNotExplicitFetches) {
    MapStoreWorld world;
    MapStore& store = *world.store;
    world.settle(regionAt(-37.81, 144.96, 14));
    ASSERT_EQ(world.data.stops.size(), 1u);
    store.showNoParkingThisArea = true;
    // This is the store's own reset(), which leaves the store usable. It differs from resetting
    // the world's pointer, which destroys it.
    store.reset();
    EXPECT_FALSE(store.showNoParkingThisArea.get());

    // The fetch in flight never lands; moving the map or the location changes nothing.
    ManualMapDataSource::answer(world.data.stops[0].answer, kTwoStops);
    world.scheduler.runPending();
    EXPECT_FALSE(store.pointAnnotations.get().has_value());
    // The new centre and zoom would pass the gate and the full debounce time goes by, so the
    // unchanged count shows that the pipeline itself has stopped.
    world.settle(regionAt(-37.5, 144.5, 12));
    EXPECT_EQ(world.data.stops.size(), 1u);
    world.location.location.send(Coordinate{-37.8, 144.9});
    EXPECT_FALSE(store.hasUserLocation.get());

    // The region is still known after the reset, so a direct fetch can go out even though the map
    // no longer causes one.
    store.retryFetchPointsOfInterest();
    EXPECT_EQ(world.data.stops.size(), 2u);
}

TEST(MapStoreLifetime, ReleasingTheStoreCancelsItsWork) {
    MapStoreWorld world;
    world.settle(regionAt(-37.81, 144.96, 14));
    // Leaves two kinds of work open when the store goes: a request waiting for its answer and a
    // region waiting for its 200 ms. Using settle() here would let the second one fire.
    world.store->mapRegion = regionAt(-37.5, 144.5, 12); // debounce pending
    world.store.reset();
    ManualMapDataSource::answer(world.data.stops[0].answer, kTwoStops);
    // One second is five times the debounce, so a timer left behind would have fired by now and
    // added a second stop request.
    world.scheduler.advanceBy(1s);
    // The parking time outlives the store. A subscription left on it would run into a destroyed
    // store here, so the test also guards against use after release.
    world.parkingTime.parkingTimeType = ParkingTimeType::allDay;
    world.scheduler.runPending();
    EXPECT_EQ(world.data.stops.size(), 1u);
    EXPECT_TRUE(world.data.parking.empty());
}
