// Map markers: parking markers and the feature properties the parking layers read, route ids,
// journey-end markers and the map region.
#include "ModelTestSupport.h"

#include "app/model/MapRegion.h"
#include "app/model/POIParkingAnnotation.h"

using namespace orvel;

namespace {

// Splices the two JSON texts in as they stand and checks neither, so a test can pass a malformed
// geometry or a wrongly typed property straight through to the reader.
QByteArray parkingFeature(const QByteArray& geometry, const QByteArray& properties) {
    return R"({"type":"Feature","geometry":)" + geometry + R"(,"properties":)" + properties + "}";
}

// GeoJSON puts the longitude first, so this is latitude -37.81, longitude 144.96. The visible
// polygons below are written the other way round.
const QByteArray kPoint = R"({"type":"Point","coordinates":[144.96,-37.81]})";

// Wraps the features in a collection and runs the real reader over it. The default empty polygon
// filters nothing, so tests that are not about the visible area can leave it out.
std::vector<std::shared_ptr<POIParkingAnnotation>> readParking(const QList<QByteArray>& features,
                                                               std::vector<QPointF> polygon = {}) {
    // 12 March 2024 is a Tuesday, so the window of 10:00 to 11:00 falls within the "tue" hours of
    // 07:00 to 19:00 used further down. The zone is fixed, so the result does not depend on the
    // zone of the machine running the test.
    const QDateTime start(QDate(2024, 3, 12), QTime(10, 0), QTimeZone("Australia/Melbourne"));
    return POIParkingAnnotation::pOIParkingFromData(R"({"type":"FeatureCollection","features":[)" +
                                                        features.join(',') + "]}",
                                                    polygon, start, start.addSecs(3600), start.addDays(-7));
}

// Of seven features three survive. The second repeats both type and id and is dropped. The third
// repeats only the plain id 42 under another type, which is logged but still gives a marker. An
// unknown type, an empty id and an unknown availability each lose their own feature.
TEST(ParkingMarkers, IdsDuplicatesAndStops) {
    // Must exist before the reader runs, because the messages it prints are checked at the end.
    ScopedPrintCapture log;
    const auto markers = readParking({
        parkingFeature(kPoint,
                       R"({"type":"off_street","id":"42","parking-availability":"full","name":"Central"})"),
        parkingFeature(kPoint, R"({"type":"off_street","id":"42","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"42","parking-availability":"vacancies"})"),
        parkingFeature(kPoint, R"({"type":"garage","id":"7","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"9","parking-availability":"limited"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"10","parking-availability":"full"})"),
    });
    // An ASSERT, since the lines below index up to markers[2] and would read past the end of a
    // shorter list.
    ASSERT_EQ(markers.size(), 3u); // the feature after the malformed one is still read
    EXPECT_EQ(markers[2]->pointID, QStringLiteral("on_street_10"));
    EXPECT_EQ(markers[0]->pointID, QStringLiteral("off_street_42"));
    EXPECT_EQ(markers[0]->pointAnnotation.id, QStringLiteral("off_street_42"));
    // The feature's own name follows a "Car Park, " prefix for an off-street place. The on-street
    // one below has no name and gets a fixed text.
    EXPECT_EQ(markers[0]->pointAnnotation.userInfo->value("name"), QStringLiteral("Car Park, Central"));
    EXPECT_EQ(markers[1]->pointID, QStringLiteral("on_street_42"));
    EXPECT_EQ(markers[1]->pointAnnotation.userInfo->value("name"), QStringLiteral("On-street Parking"));
    // The messages follow the order of the features, and features[5] counts from zero, so it is
    // the sixth one, with "limited". The line "duplicate id: 42" does not mean a drop: its feature
    // is markers[1].
    EXPECT_EQ(log.lines(), (QStringList{"pOIParkingFromData duplicate composedId: off_street_42",
                                        "pOIParkingFromData duplicate id: 42",
                                        "Unsupported Type : garage - 7", "pOIParkingFromData invalid id",
                                        "parse pOIParkingFromData error features[5].properties: bad response "
                                        "(bad parking-availability)"}));
}

TEST(ParkingMarkers, PlainAndComposedIdsShareOneSet) {
    // A plain id that reads like another place's composed id counts as seen, both ways round.
    ScopedPrintCapture log;
    // The first feature records on_street_7 as a plain id, so the second, whose composed id is
    // on_street_7, is dropped. The third records on_street_8 as a composed id. The fourth has that
    // text as its plain id, which is logged, but its composed id off_street_on_street_8 is new and
    // it stays.
    const auto markers = readParking({
        parkingFeature(kPoint, R"({"type":"off_street","id":"on_street_7","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"7","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"8","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"off_street","id":"on_street_8","parking-availability":"full"})"),
        parkingFeature(kPoint, R"({"type":"on_street","id":"on_street_","parking-availability":"full"})"),
    });
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0]->pointID, QStringLiteral("off_street_on_street_7"));
    EXPECT_EQ(markers[1]->pointID, QStringLiteral("on_street_8"));
    EXPECT_EQ(markers[2]->pointID, QStringLiteral("off_street_on_street_8"));
    // The type is put in front even when the id already begins with it; nothing is stripped.
    EXPECT_EQ(markers[3]->pointID, QStringLiteral("on_street_on_street_"));
    EXPECT_EQ(log.lines(), (QStringList{"pOIParkingFromData duplicate composedId: on_street_7",
                                        "pOIParkingFromData duplicate id: on_street_8"}));
}

TEST(ParkingMarkers, ShapesMembersAndWindowState) {
    const std::vector<QPointF> visible{{-38, 144}, {-37, 144}, {-37, 145}, {-38, 145}};
    // Six features go in and the third is dropped, so from there on the marker index no longer
    // matches the feature: ids 1, 2, 4, 5 and 6 become markers 0 to 4.
    const auto markers = readParking(
        {parkingFeature(R"({"type":"LineString","coordinates":[[144.0,-37.0],[145.0,-38.0]]})",
                        R"({"type":"on_street","id":"1","parking-availability":"full",)"
                        R"("cost":"3","free-bays":3.9,"number-of-bays":1e30})"),
         parkingFeature(R"({"type":"MultiPolygon","coordinates":[[[[144,-37],[145,-37],[144,-37]]]]})",
                        R"({"type":"on_street","id":"2","parking-availability":"full"})"),
         parkingFeature(R"({"type":"Point","coordinates":[150,-37.5]})",
                        R"({"type":"off_street","id":"3","parking-availability":"full"})"),
         parkingFeature(kPoint,
                        R"({"type":"off_street","id":"4","parking-availability":"vacancies","cost":2.3,
             "opening-hours":{"tue":{"openTime":"07:00","closeTime":"19:00"},"wed":{"openTime":"07:00"}},
             "routes":[{"transportType":"teleport","arrivalTime":"soon","durationSec":300}],
             "distance":1234})"),
         parkingFeature(
             kPoint, R"({"type":"off_street","id":"5","parking-availability":"vacancies","opening-hours":{},
             "routes":[{"transportType":"walk","arrivalTime":"x","durationSec":"300"}],"distance":10})"),
         parkingFeature(R"({"type":"Polygon","coordinates":[]})",
                        R"({"type":"off_street","id":"6","parking-availability":"full"})")},
        visible);
    ASSERT_EQ(markers.size(), 5u);
    const auto& line = *markers[0];
    // The marker of a line sits at the mean of its vertices: (-37 + -38) / 2 = -37.5 and (144 +
    // 145) / 2 = 144.5. The last two values stay at -1.
    EXPECT_EQ(line.pointAnnotation.point, (Coordinate{-37.5, 144.5, -1, -1}));
    // The line keeps its points here and is not multiline; the MultiPolygon below is the reverse,
    // flagged multiline with no points in this member.
    EXPECT_EQ(line.multiPolygonPoints->size(), 1u);
    EXPECT_FALSE(line.isMultiline);
    // The cost came as the text "3", not as a number, so it counts as not given: -1. The 3.9 free
    // bays below are cut to 3, not rounded to 4.
    EXPECT_EQ(line.cost, -1.0f);
    EXPECT_EQ(line.freeBays, 3);
    EXPECT_EQ(line.numOfBays, -1); // does not fit a 64-bit integer
    const auto& area = *markers[1];
    EXPECT_TRUE(area.isMultiline);
    EXPECT_FALSE(area.multiPolygonPoints.has_value());
    EXPECT_DOUBLE_EQ(area.pointAnnotation.point.longitude, (144.0 + 145 + 144) / 3); // closing vertex counted
    const auto& carPark = *markers[2]; // the point outside the visible polygon was dropped
    EXPECT_EQ(carPark.pointID, QStringLiteral("off_street_4"));
    // Only Tuesday counts; the Wednesday entry has no closeTime and is left out without losing the
    // feature.
    EXPECT_EQ(carPark.openingHours.size(), 1u);
    EXPECT_EQ(carPark.parkingAvailabilityTypeV2, OffStreetParking::rate);
    ASSERT_TRUE(carPark.eta.has_value());
    // An unknown transport type falls back to drive, and an unreadable arrival time is left empty;
    // neither costs the marker its estimate.
    EXPECT_EQ(carPark.eta->transportType, JourneyLegType::drive);
    EXPECT_FALSE(carPark.eta->arrivalTime.has_value());
    EXPECT_EQ(carPark.eta->distance, 1234.0f);
    // An opening-hours object that is present but empty reads as closed, although the feature says
    // vacancies.
    EXPECT_EQ(markers[3]->parkingAvailabilityTypeV2, OffStreetParking::closed);
    // The arrival time is unreadable here as well, which marker 2 survived. This route gives its
    // durationSec as the text "300" instead of a number, and there is no estimate.
    EXPECT_FALSE(markers[3]->eta.has_value());
    // A polygon without rings has no vertices to average and lands at 0,0. That is outside the
    // visible square, yet the marker is kept, unlike the Point with id 3.
    EXPECT_EQ(markers[4]->pointAnnotation.point, (Coordinate{0, 0, -1, -1}));
}

TEST(ParkingMarkers, OnlyPointsInsideOrOnTheVisiblePolygonAreKept) {
    // x is the latitude and y the longitude.
    const std::vector<QPointF> visible{{-38, 144}, {-37, 144}, {-37, 145}, {-38, 145}};
    struct Case {
        const char* coordinates; // [longitude, latitude]
        bool kept;
    };
    // The square spans latitudes -38 to -37 and longitudes 144 to 145. The first case is inside,
    // the second and fourth lie on edges and the third on a corner. The fifth is 5 degrees too far
    // east, the last 0.01 degrees too far north.
    const Case cases[] = {
        {"[144.5,-37.5]", true}, {"[144.5,-37]", true},  {"[145,-37]", true},
        {"[144,-37.5]", true},   {"[150,-37.5]", false}, {"[144.5,-36.99]", false},
    };
    for (const Case& c : cases) {
        const auto markers =
            readParking({parkingFeature(R"({"type":"Point","coordinates":)" + QByteArray(c.coordinates) + "}",
                                        R"({"type":"off_street","id":"1","parking-availability":"full"})")},
                        visible);
        EXPECT_EQ(markers.size(), c.kept ? 1u : 0u) << c.coordinates;
        // A polygon of three points or fewer filters nothing.
        EXPECT_EQ(
            readParking({parkingFeature(R"({"type":"Point","coordinates":)" + QByteArray(c.coordinates) + "}",
                                        R"({"type":"off_street","id":"1","parking-availability":"full"})")},
                        {{-38, 144}, {-37, 144}, {-37, 145}})
                .size(),
            1u);
    }
}

TEST(ParkingMarkers, FeatureProperties) {
    // The table is shared state that outlives this test, so it is cleared again on the last line.
    // It knows the single name "cost"; a name it does not know gives an empty colour text.
    setNamedColourTable([](const QString& name) -> std::optional<QColor> {
        return name == QLatin1String("cost") ? std::optional<QColor>(QColor::fromRgbF(1, 0.5, 0))
                                             : std::nullopt;
    });
    POIParkingAnnotation marker(POIParkingType::off_street, QStringLiteral("off_street_4"));
    const MapFeature short3 = marker.featureFromPointAnnotation(
        "point_of_interest_parking_offstreet", "rate", "off_street_4", "$12", "3 free", FeatureType::parking);
    // The font size depends on the length of the note: three characters in "$12" give 12, five in
    // "$12.5" give 8.
    EXPECT_EQ(short3.properties.value("noteFontSize"), 12);
    // The half green channel becomes 0x80, and the hex digits are upper case.
    EXPECT_EQ(short3.properties.value("noteColor"), QStringLiteral("#FF8000"));
    EXPECT_EQ(short3.properties.value("freebaysColor"), QString());
    // Four line breaks are added to a note that has text. An empty note stays empty, as the second
    // feature shows.
    EXPECT_EQ(short3.properties.value("freebaysNote"), QStringLiteral("3 free\n\n\n\n"));
    EXPECT_EQ(short3.properties.value("feature_type"), QStringLiteral("parking"));
    // Pins the whole set of properties: adding or removing one must change this count.
    EXPECT_EQ(short3.properties.size(), 11);
    const MapFeature long5 =
        marker.featureFromPointAnnotation("p", "rate", "id", "$12.5", "", FeatureType::poi);
    EXPECT_EQ(long5.properties.value("noteFontSize"), 8);
    EXPECT_EQ(long5.properties.value("freebaysNote"), QString());
    // The checks above are EXPECTs, so a failing one still gets here and the colours do not leak
    // into later tests.
    setNamedColourTable({});
}

TEST(Markers, IdentifiersUseTheShortestNumberText) {
    PointOfInterestAnnotation origin(PointOfInterestType::bus_stop, "s");
    // No coordinate was given, so both numbers are zero; a whole number still shows one decimal.
    EXPECT_EQ(origin.reuseIdentifier(), QStringLiteral("0.0,0.0"));
    PolylineRoute route{
        3, {{-12.5, 100}, {-12.6, 100.1}, {-12.75, 100.25}}, QColor(255, 0, 0), JourneyLegType::bus};
    // Only the first and last points enter the identifier, so two routes that differ just in the
    // middle, here at -12.6,100.1, share one.
    EXPECT_EQ(route.reuseIdentifier(), QStringLiteral("polyline-3_from-12.5,100.0_to-12.75,100.25_#FF0000"));
    route.coordinates.resize(1);
    // With a single point there is no "to" part, and with none, below, no "from" part either.
    EXPECT_EQ(route.reuseIdentifier(), QStringLiteral("polyline-3_from-12.5,100.0_#FF0000"));
    route.coordinates.clear();
    EXPECT_EQ(route.reuseIdentifier(), QStringLiteral("polyline-3_#FF0000"));
}

TEST(Markers, JourneyEndsChooseTheirPicture) {
    const DestinationResult place("p1", Geometry::fromPosition(-37.8, 144.9), "Cafe", QString(),
                                  std::nullopt);
    // Without a place there is nothing to mark, and the result is a null pointer, so callers have
    // to test for it.
    EXPECT_EQ(JourneyRouteAnnotation::create(nullptr, JourneyRouteAnnotation::PointType::to, "", {}, {}),
              nullptr);
    // The third argument is appended to the picture's name: "from" and "_dark" give "from_dark".
    const auto from =
        JourneyRouteAnnotation::create(&place, JourneyRouteAnnotation::PointType::from, "_dark", {}, {});
    EXPECT_EQ(from->pointAnnotation.image->name, QStringLiteral("from_dark"));
    EXPECT_EQ(from->pointAnnotation.iconAnchor, IconAnchor::center);
    // The place was made with a null second text, and the separator stays behind the name all the
    // same.
    EXPECT_EQ(from->pointAnnotation.userInfo->value("name"), QStringLiteral("Cafe, "));
    // Shares the id "p1" with the place and has nothing but its type besides, so the id is what
    // ties the two together.
    PointOfInterest stop;
    stop.id = "p1";
    stop.type = PointOfInterestType::tram_stop;
    const FavouriteItem home("p1", "Home", "Home", std::nullopt, -37.8, 144.9, FavouriteType::home,
                             Geometry{});
    auto to =
        JourneyRouteAnnotation::create(&place, JourneyRouteAnnotation::PointType::to, "", {home}, {stop});
    // Both a home favourite and a favourite stop match here, and the home pin wins. The calls
    // below take the matches away one at a time: the stop's picture comes next, then the general
    // pin. The end marker hangs from its bottom edge, the start marker from its centre.
    EXPECT_EQ(to->pointAnnotation.image->name, QStringLiteral("fav_pin_home_ic_highlighted"));
    EXPECT_EQ(to->pointAnnotation.iconAnchor, IconAnchor::bottom);
    to = JourneyRouteAnnotation::create(&place, JourneyRouteAnnotation::PointType::to, "", {}, {stop});
    EXPECT_EQ(to->pointAnnotation.image->name, QStringLiteral("tram_stop_selected_favourited"));
    // Drawn from the catalogue's art of the starred selected stop, wherever it is registered.
    EXPECT_EQ(to->pointAnnotation.image->asset, QStringLiteral("POI_Map_Icon_Tram_Selected_Favourited"));
    to = JourneyRouteAnnotation::create(&place, JourneyRouteAnnotation::PointType::to, "", {}, {});
    EXPECT_EQ(to->pointAnnotation.image->name,
              QStringLiteral("SearchDestinationResultAnnotationIndentifier"));
}

TEST(Markers, MapRegionDistanceRadiusAndEquality) {
    const Coordinate centre{-37.81, 144.96};
    // The corners are north-east first, then south-west.
    const CoordinateBounds box{{-37.80, 144.97}, {-37.82, 144.95}};
    const MapRegion region(centre, box, box, 14, {}, {});
    // About 2,220 m of latitude and 1,760 m of longitude apart at this latitude.
    EXPECT_NEAR(region.visibleDistance, 2834, 2);
    // The distance is cut to a whole number before the integer division: 2834.6 becomes 2834 and
    // then 1417.
    EXPECT_EQ(region.searchRadius, static_cast<int>(std::trunc(region.visibleDistance)) / 2);
    // Differs from region in the third and fifth arguments and still equals it, so those two take
    // no part in the comparison. The fourth does: 15 instead of 14 makes the regions unequal.
    const MapRegion otherEnlarged(centre, box, CoordinateBounds{{-37, 145}, {-38, 144}}, 14, {{1, 2}}, {});
    EXPECT_EQ(region, otherEnlarged);
    EXPECT_FALSE(region == MapRegion(centre, box, box, 15, {}, {}));
    // Both corners on the same spot must give exactly zero for the distance and the radius.
    const MapRegion point(centre, CoordinateBounds{centre, centre}, CoordinateBounds{centre, centre}, 14, {},
                          {});
    EXPECT_EQ(point.visibleDistance, 0);
    EXPECT_EQ(point.searchRadius, 0);
}

} // namespace

namespace {

TEST(ParkingMarkers, AMalformedGeometrySkipsOnlyItsFeature) {
    {
        // Lives in its own block so that this capture has ended before the next one begins.
        ScopedPrintCapture log;
        const auto markers = readParking({
            parkingFeature(R"({"type":"Point","coordinates":[1]})",
                           R"({"type":"off_street","id":"1","parking-availability":"full"})"),
            parkingFeature(kPoint, R"({"type":"off_street","id":"2","parking-availability":"full"})"),
        });
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0]->pointID, QStringLiteral("off_street_2"));
        // The message names the path to the failing member with a zero-based feature index, so a
        // bad entry can be found in a long answer.
        EXPECT_EQ(log.lines(),
                  QStringList{"parse pOIParkingFromData error features[0].geometry.coordinates: a "
                              "position needs two numbers"});
    }
    ScopedPrintCapture notACollection;
    // Here "features" is an object, not an array. There is no feature to skip, so the whole
    // document gives an empty list and one printed line.
    EXPECT_TRUE(POIParkingAnnotation::pOIParkingFromData("{\"features\":{}}", {}, {}, {}, {}).empty());
    EXPECT_EQ(notACollection.lines().size(), 1);
}

} // namespace
