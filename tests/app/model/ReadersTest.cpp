// The decoding rules of each reader: required, optional, null and wrongly typed members, lenient
// lists and the whole-document failures.
#include "ModelTestSupport.h"

#include "app/common/DebugLog.h"
#include "app/model/Departures.h"
#include "app/model/Favourites.h"
#include "app/model/GeoJSONDecoder.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/PointAnnotations.h"
#include "app/model/WireDate.h"
#include "platform/json/Document.h"

#include <QJsonObject>

#include <gmock/gmock.h>

using namespace orvel;
using ::testing::ElementsAre;

namespace {

// Joins the names in list order, so one string comparison checks the order, the count and any
// duplicates together.
QString names(const std::vector<Route>& routes) {
    QStringList list;
    for (const auto& r : routes)
        list << r.name;
    return list.join(QLatin1Char(','));
}

// Builds a collection of one stop. `details` is the value of point-of-interest-details; `extra` is
// raw text spliced in behind it, still inside "properties", so it has to begin with a comma. A
// "geometry" passed in `extra` is therefore the stop's own and sits beside the feature's, which is
// fixed at 144.9, -37.8.
QByteArray stopCollection(const QByteArray& details, const QByteArray& extra = "") {
    return R"({"features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[144.9,-37.8]},
             "properties":{"property-identifier":"point_of_interest",
                           "id":"s1","name":"Central","type":"train_station",
             "point-of-interest-details":)" +
           details + "" + extra + "}}]}";
}

TEST(StopDetails, RoutesAreUniqueAndOrderedAndDisruptionsLenient) {
    auto feature = GeoJSONDecoder::decodePointOfInterest(stopCollection(R"({"address":null,
        "routes":[{"id":"a","name":"10","color":"#1","nightService":false},
                  {"id":"b","name":"2","color":"#1","nightService":false},
                  {"id":"c","name":"T1","color":"#1","nightService":false},
                  {"id":"d","name":"t1x","color":"#1","nightService":false},
                  {"id":"e","name":"333","color":"#1","nightService":false},
                  {"id":"b","name":"2","color":"#1","nightService":false},
                  {"id":"b","name":"2","color":"#2","nightService":false}],
        "disruptions":[{"id":"d1","title":"A","description":null,"url":""},
                       {"title":"no id","description":null},
                       {"id":"d3","title":null,"description":"x","url":"https://example.org/x"}]})"));
    ASSERT_TRUE(feature.ok()) << feature.error().toString().toStdString();
    const PointOfInterest& stop = feature.value().properties;
    // Seven routes go in and six come out: the second "b" with colour #1 is an exact repeat and is
    // dropped, while the one with colour #2 differs and stays, hence "2,2". Numbers sort by value
    // (2, 10, 333) and come before the names that are text.
    EXPECT_EQ(names(stop.routes), QStringLiteral("2,2,10,333,T1,t1x"));
    EXPECT_FALSE(stop.address.has_value());
    // The entry without an id is left out without failing the stop. A null title is no reason to
    // drop one, so d1 and d3 remain.
    ASSERT_EQ(stop.disruptions.size(), 2u);
    // An empty url text reads as no url at all.
    EXPECT_FALSE(stop.disruptions[0].url.has_value());
    EXPECT_EQ(stop.disruptions[1].url->toString(), QStringLiteral("https://example.org/x"));
    EXPECT_FALSE(stop.isFavourite);
    EXPECT_EQ(feature.value().geometry.latitude, -37.8);
}

TEST(StopDetails, FailuresOfTheCollectionAndOfTheStop) {
    // With badData set, just the class of the error is checked and `error` stays empty; otherwise
    // the full text has to match, including the path to the member.
    struct Case {
        QByteArray body;
        bool badData;
        QString error;
    };
    // An array at the top is bad data, while a bare number is a type error with its own text. The
    // last two cases show the order of reading: with isFavourite true a missing favouritedRoutes
    // is reported before the null geometry is looked at, and once favouritedRoutes is there, even
    // as null, the geometry's type is what fails.
    const Case cases[] = {
        {"{\"features\":[]}", true, {}},
        {"[1]", true, {}},
        {"12", false, "expected an object or an array, found number"},
        {R"({"features":[{"properties":{"property-identifier":"parking"}},)"
         R"({"properties":{"property-identifier":"point_of_interest"}}]})",
         true,
         {}},
        {stopCollection(R"({"routes":[]})"), false,
         "features[0].properties.point-of-interest-details.address: missing"},
        {stopCollection(R"({"address":"x","routes":[]})", R"(,"isFavourite":true,"geometry":null)"), false,
         "features[0].properties.favouritedRoutes: missing"},
        {stopCollection(R"({"address":"x","routes":[]})",
                        R"(,"isFavourite":true,"favouritedRoutes":null,)"
                        R"("geometry":{"type":"LineString","coordinates":[]})"),
         false, "features[0].properties.geometry.type: invalid type LineString"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        auto result = GeoJSONDecoder::decodePointOfInterest(c.body);
        ASSERT_FALSE(result.ok());
        if (c.badData)
            EXPECT_TRUE(isBadData(result.error())) << result.error().toString().toStdString();
        else
            EXPECT_EQ(result.error().toString(), c.error);
    }
}

TEST(StopDetails, ARefusedPointCarriesWhatWasReceivedThroughTheStopReader) {
    using E = Geometry::GeometryError;
    // A point is refused with what was received, fails as any record does (`failure`, the stop
    // reader's text), or reads (neither).
    struct Case {
        QByteArray point;
        std::optional<E> error;
        QString failure;
    };
    // The type is judged before the coordinates, so "point" with a single number is an invalid
    // type and not an invalid coordinate list. A Point needs at least two numbers; four are
    // accepted, the third being the altitude.
    const Case cases[] = {
        {R"({"type":"Point","coordinates":[151.2]})", E::invalidCoordinates({151.2}), {}},
        {R"({"type":"Point","coordinates":[]})", E::invalidCoordinates({}), {}},
        {R"({"type":"LineString","coordinates":[1,2]})", E::invalidType("LineString"), {}},
        {R"({"type":"point","coordinates":[1]})", E::invalidType("point"), {}}, // coordinates not read
        {R"({"type":"Point"})", std::nullopt, "features[0].properties.geometry.coordinates: missing"},
        {R"({"type":"Point","coordinates":[151.2,-33.8,12.0,7.0]})", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.toStdString());
        auto document = json::Document::parse(c.point);
        ASSERT_TRUE(document.ok());
        // Each point is read twice, directly and as the geometry of a stop, and both ways have to
        // agree. This guards against the stop reader wrapping a refusal so that its received
        // values are lost.
        auto point = decodeGeometry(document.value().root());
        auto stop = GeoJSONDecoder::decodePointOfInterest(
            stopCollection(R"({"address":"x","routes":[]})",
                           R"(,"isFavourite":true,"favouritedRoutes":null,"geometry":)" + c.point));
        if (c.error) {
            ASSERT_FALSE(point.ok());
            // geometryError picks the refusal out of a general decoding error and gives nullopt
            // when the error is of another sort, as the next branch expects for missing
            // coordinates.
            EXPECT_EQ(geometryError(point.error()), c.error);
            ASSERT_FALSE(stop.ok());
            EXPECT_EQ(geometryError(stop.error()), c.error) << stop.error().toString().toStdString();
        } else if (!c.failure.isEmpty()) {
            ASSERT_FALSE(point.ok());
            EXPECT_EQ(geometryError(point.error()), std::nullopt);
            ASSERT_FALSE(stop.ok());
            EXPECT_EQ(geometryError(stop.error()), std::nullopt);
            EXPECT_EQ(stop.error().toString(), c.failure);
        } else {
            ASSERT_TRUE(point.ok()) << point.error().toString().toStdString();
            EXPECT_EQ(point.value().longitude, 151.2);
            EXPECT_EQ(point.value().latitude, -33.8);
            EXPECT_EQ(point.value().altitude, 12.0);
            ASSERT_TRUE(stop.ok()) << stop.error().toString().toStdString();
            // Compares the whole coordinate list, so the two readers also have to treat the fourth
            // number alike.
            EXPECT_EQ(stop.value().properties.geometry.coordinates, point.value().coordinates);
        }
    }
}

TEST(StopDetails, FavouriteMembersAreReadOnlyWithIsFavourite) {
    // isFavourite is present but null, which reads as false. The favourited routes and the
    // geometry next to it are read all the same.
    auto stop = GeoJSONDecoder::decodePointOfInterest(
        stopCollection(R"({"address":"x","routes":[]})",
                       R"(,"isFavourite":null,)"
                       R"("favouritedRoutes":[{"id":"z","name":"9","color":"#1","nightService":true},)"
                       R"({"id":"a","name":"1","color":"#1","nightService":true}],)"
                       R"("geometry":{"type":"Point","coordinates":[1,2,3,4]})"));
    ASSERT_TRUE(stop.ok()) << stop.error().toString().toStdString();
    EXPECT_FALSE(stop.value().properties.isFavourite);
    EXPECT_EQ(names(stop.value().properties.favouritedRoutes), QStringLiteral("9,1")); // as given, not sorted
    // Positions are longitude, latitude, altitude, so the third number is the altitude and the
    // fourth does not count towards it.
    EXPECT_EQ(stop.value().properties.geometry.altitude, 3.0);
    const FavouriteTransport compact = toCompactFavourite(stop.value().properties);
    // The compact form keeps just the id of each route, in the order given, and takes its label
    // from the stop's name.
    EXPECT_EQ(compact.toJson(),
              (QJsonObject{{"stopId", "s1"},
                           {"label", "Central"},
                           {"type", "public-transport"},
                           {"routes", QJsonArray{QJsonObject{{"id", "z"}}, QJsonObject{{"id", "a"}}}},
                           {"order", 1}}));
}

TEST(RouteOrder, MixedNamesNeverBreakTheSort) {
    // 9 < 10 numerically, 10 < "1a" and "1a" < 9 as text: no consistent order exists.
    std::vector<Route> routes;
    // The names mix plain, signed and zero-padded numbers, text, an empty name and
    // 9223372036854775808, which is one more than a signed 64-bit integer holds. Each route uses
    // its name as its id too, so none is a duplicate of another.
    for (const char* name : {"10", "1a", "9", "-3", "+4", "07", "7", "", "ÄB", "ab", "9223372036854775808"})
        routes.push_back(Route{QString::fromUtf8(name), QString::fromUtf8(name), "#1", false});
    const auto sorted = uniqueSortedRoutes(routes);
    // With contradictory comparisons there is no one right order to expect, so the check is that
    // the sort finishes and loses no route.
    EXPECT_EQ(sorted.size(), routes.size());
    EXPECT_TRUE(routeOrderedBefore(routes[4], routes[0]));  // "+4" is the number 4
    // Both have the value 7, so neither comes before the other; the check is made in both
    // directions because a comparison that is true both ways would break a sort.
    EXPECT_FALSE(routeOrderedBefore(routes[5], routes[6])); // "07" and "7" tie
    EXPECT_FALSE(routeOrderedBefore(routes[6], routes[5]));
}

TEST(PlaceResults, BadFeaturesAreSkippedAndLogged) {
    // Has to exist before the decoding starts, since the lines printed during it are counted
    // below.
    ScopedPrintCapture log;
    auto results = GeoJSONDecoder::decodeSearchDestinationResults(R"({"features":[
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},
         "properties":{"id":5,"name":"A","address":null}},
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},"properties":{"id":"b","name":""}},
        {"geometry":{"type":"Point","coordinates":[144.9]},"properties":{"id":"c","name":"C"}},
        7,
        {"geometry":{"type":"Point","coordinates":[145,-38]},
         "properties":{"id":"d","name":"D","type":"station"}}]})");
    ASSERT_TRUE(results.ok());
    // Of five features the first and the last are kept. The empty name, the single coordinate and
    // the bare 7 are each skipped with one log line, which makes three.
    ASSERT_EQ(results.value().size(), 2u);
    EXPECT_EQ(results.value()[0].id(), QStringLiteral("5")); // a numeric id keeps its number
    // Qt treats a null and an empty QString as equal, so this accepts either form for the null
    // address.
    EXPECT_EQ(results.value()[0].address(), QString());
    EXPECT_EQ(results.value()[1].type(), QStringLiteral("station"));
    EXPECT_EQ(log.lines().size(), 3);
    // The lines follow the order of the features, so the third is about the 7. value(2) gives an
    // empty string when there are fewer lines, so a short log fails the check instead of reading
    // out of range.
    EXPECT_TRUE(log.lines().value(2).startsWith(QStringLiteral("Failed to decode feature : 7")));
    EXPECT_TRUE(GeoJSONDecoder::decodeSearchDestinationResults(R"({"features":[]})").value().empty());
    // The stored form reads back, with "" for absent texts.
    const auto stored = DestinationResult::mapJson(results.value()[1].toJson());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->geometry(), results.value()[1].geometry());
    // A geometry without type and coordinates gives no result, not a place at a default position.
    EXPECT_FALSE(
        DestinationResult::mapJson(QJsonObject{{"name", "x"}, {"geometry", QJsonObject{}}}).has_value());
}

TEST(PlaceResults, NumericIdsKeepPlacesApart) {
    auto results = GeoJSONDecoder::decodeSearchDestinationResults(R"({"features":[
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},"properties":{"id":41,"name":"A"}},
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},"properties":{"id":42,"name":"B"}},
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},"properties":{"id":12.5,"name":"C"}},
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},"properties":{"id":true,"name":"D"}},
        {"geometry":{"type":"Point","coordinates":[144.9,-37.8]},"properties":{"id":null,"name":"E"}}]})");
    ASSERT_TRUE(results.ok());
    ASSERT_EQ(results.value().size(), 5u);
    const QStringList ids{results.value()[0].id(), results.value()[1].id(), results.value()[2].id(),
                          results.value()[3].id(), results.value()[4].id()};
    // Whole numbers become text without a decimal point and 12.5 keeps its fraction. An id that is
    // neither text nor number becomes "", and the feature is still kept, unlike one with an empty
    // name.
    EXPECT_EQ(ids, (QStringList{"41", "42", "12.5", "", ""}));
    // Both lie at the same position, so the coordinates cannot tell them apart.
    EXPECT_FALSE(results.value()[0] == results.value()[1]);
    // The stored form keeps the text id.
    EXPECT_EQ(DestinationResult::mapJson(results.value()[1].toJson())->id(), QStringLiteral("42"));
}

TEST(Journeys, WholeAnswerFailures) {
    // A leg that reads without error, so that each failure below comes from the journey or from
    // the answer around it.
    const QByteArray leg = R"({"type":"walk","durationSec":1,"departure":null,"steps":[],"polyline":"",)"
                           R"("departureTime":"2023-06-01T08:30:00Z","arrivalTime":"2023-06-01T08:31:00Z"})";
    // Wraps the leg in a complete answer with one journey. `members` is added after the legs and
    // has to begin with a comma; it supplies the route id, the transport type and the two times.
    auto journey = [&](const QByteArray& members) {
        return R"({"journeys":[{"orderIndex":1,"durationSec":1,"distanceMeters":1,"legs":[)" + leg + "]" +
               members + R"(}],"routes":[],"disruptions":[]})";
    };
    struct Case {
        QByteArray body;
        QString error;
    };
    // One bad journey fails the whole answer. routeId may be null but its key has to be there. The
    // second case has both an unknown transport type and unreadable times, and the type is the one
    // reported, so it is read first. Journey times need a time of day and may not carry a fraction
    // of a second.
    const Case cases[] = {
        {journey(R"(,"transportType":"road",)"
                 R"("departureTime":"2023-06-01T08:30:00Z","arrivalTime":"2023-06-01T08:30:00Z")"),
         "journeys[0].routeId: missing"},
        {journey(R"(,"routeId":null,"transportType":"bus","departureTime":"x","arrivalTime":"x")"),
         "journeys[0].transportType: unknown value bus"},
        {journey(R"(,"routeId":null,"transportType":"road",)"
                 R"("departureTime":"2023-06-01","arrivalTime":"2023-06-01T08:30:00Z")"),
         "journeys[0].departureTime: bad data (date 2023-06-01 does not parse)"},
        {journey(R"(,"routeId":null,"transportType":"road",)"
                 R"("departureTime":"2023-06-01T08:30:00.5Z","arrivalTime":"2023-06-01T08:30:00Z")"),
         "journeys[0].departureTime: bad data (date 2023-06-01T08:30:00.5Z does not parse)"},
        {R"({"journeys":[],"disruptions":[]})", "routes: missing"},
        {R"({"journeys":[],"routes":[],"disruptions":[],)",
         "malformed JSON: TAPE_ERROR: Something is wrong with the tape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        auto answer = decodeJourneyRoutes(c.body);
        ASSERT_FALSE(answer.ok());
        // For malformed JSON the code is compared and not the text, so the wording of the parser's
        // message may change without failing the test.
        if (!c.error.startsWith(QStringLiteral("malformed")))
            EXPECT_EQ(answer.error().toString(), c.error);
        else
            EXPECT_EQ(answer.error().code, json::DecodeError::Code::Syntax);
    }
    // The order of the types in this text is fixed as well, since the whole string is compared.
    EXPECT_EQ(allTypesQueryParameter(), QStringLiteral("public_transport,walk,bicycle,road"));
}

TEST(Directions, DistanceTextUsesSinglePrecision) {
    struct Case {
        double meters;
        const char* text;
    };
    // 1065 m is 1.065 km. As a double that lies just below 1.065 and would print as 1.06; as a
    // float it is about 1.06500006 and prints as 1.07. The unit is chosen before rounding, so
    // 999.6 stays in metres and shows as "1000 m", while 1000 shows as "1.00 km".
    const Case cases[] = {{1065, "1.07 km"}, {999.6, "1000 m"}, {1000, "1.00 km"}, {0, "0 m"}};
    for (const Case& c : cases) {
        Direction direction;
        direction.setDistanceForward(c.meters);
        EXPECT_EQ(direction.distanceForwardString, QString::fromUtf8(c.text)) << c.meters;
    }
}

TEST(WireDates, AreReadWithoutLocaleOrCalendar) {
    // 08:30 at ten hours ahead of UTC is 22:30 on the day before, so the date moves back across
    // the end of a month.
    EXPECT_EQ(parseWireDateTime(u"2023-06-01T08:30:00+10:00"),
              QDateTime(QDate(2023, 5, 31), QTime(22, 30), Qt::UTC));
    // The offset may be written without its colon. 09:15 less 11 hours is 22:15 on the day before,
    // which is 29 February in a leap year.
    EXPECT_EQ(parseWireDateTime(u"2024-03-01T09:15:00+1100"),
              QDateTime(QDate(2024, 2, 29), QTime(22, 15), Qt::UTC));
    EXPECT_EQ(parseWireDateTime(u"2023-05-04T00:15:00Z"), parseWireDateTime(u"2023-05-04T10:15:00+10:00"));
    // Refused in turn: no offset, a day that does not exist, hour 24, digits that are not ASCII, a
    // trailing space, and a space in place of the T.
    for (const char16_t* bad : {u"2023-05-04T10:15:00", u"2023-02-30T10:15:00Z", u"2023-05-04T24:00:00Z",
                                u"٢٠٢٣-05-04T10:15:00Z", u"2023-05-04T10:15:00Z ", u"2023-05-04 10:15:00Z"})
        EXPECT_FALSE(parseWireDateTime(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    // The fraction counts as decimal places of a second, so .25 is 250 milliseconds and not 25.
    EXPECT_EQ(parseWireDateTimeWithFraction(u"2023-05-04T10:15:00.25+1000"),
              QDateTime(QDate(2023, 5, 4), QTime(0, 15, 0, 250), Qt::UTC));
    // 2 minutes of 60 seconds and 10 more make 130. A text without the hours is refused, not read
    // as minutes and seconds.
    EXPECT_EQ(parseClockSeconds(u"00:02:10"), 130);
    EXPECT_FALSE(parseClockSeconds(u"2:10").has_value());

    // No zone is more than 14 hours from UTC; a document's UTF-8 text reads like the same text.
    struct Case {
        const char* text;
        bool reads;
    };
    // The limit of 14 hours is inclusive both ways; one minute beyond it is refused. The fraction
    // may have more digits than milliseconds can hold, but a point with no digit after it does not
    // read. The last case has a full-width zero, several bytes in UTF-8 and one unit in UTF-16.
    for (const Case c : {Case{"2023-05-04T10:15:00.5+1400", true}, Case{"2023-05-04T10:15:00.5-14:00", true},
                         Case{"2023-05-04T10:15:00.5+1401", false}, Case{"2023-05-04T10:15:00.5-1500", false},
                         Case{"2023-05-04T10:15:00.123456Z", true}, Case{"2023-05-04T10:15:00.Z", false},
                         Case{"2023-05-04T10:15:00.5+10:00 ", false}, Case{"2023-05-04T1０:15:00.5Z", false}}) {
        const auto fromUtf16 = parseWireDateTimeWithFraction(QString::fromUtf8(c.text));
        // The two overloads are compared with each other first, and then with the expected
        // outcome, so a difference between the UTF-8 and the UTF-16 reader shows even where both
        // accept the text.
        EXPECT_EQ(parseWireDateTimeWithFraction(std::string_view(c.text)), fromUtf16) << c.text;
        EXPECT_EQ(fromUtf16.has_value(), c.reads) << c.text;
    }
    // 10:15 less 14 hours is 20:15 on the day before.
    EXPECT_EQ(parseWireDateTimeWithFraction(u"2023-05-04T10:15:00.5+1400"),
              QDateTime(QDate(2023, 5, 3), QTime(20, 15, 0, 500), Qt::UTC));
}

TEST(Departures, TimetableAndScheduledDepartureRules) {
    auto timetable =
        decodeDepartureTimetable(R"({"steps":[{"stopId":"a","stopName":"A","lat":-12.5,"long":45.25,
        "departureTime":"2024-03-01T09:15:00+11:00","departureTimeZone":"Asia/Tokyo"}]})");
    ASSERT_TRUE(timetable.ok()) << timetable.error().toString().toStdString();
    EXPECT_EQ(timetable.value().stops[0].departureTime.date,
              QDateTime(QDate(2024, 2, 29), QTime(22, 15), Qt::UTC));
    // The document says Asia/Tokyo, yet the zone expected here is the one the test environment
    // sets for the process. The instant checked above depends on the offset in the text alone.
    EXPECT_EQ(timetable.value().stops[0].departureTime.timeZone.id(), QByteArray("Europe/Berlin"));
    // The step gives lat and long as separate members; the geometry stores them longitude first.
    EXPECT_EQ(timetable.value().stops[0].geometry.coordinates, (std::vector<double>{45.25, -12.5}));
    EXPECT_FALSE(decodeDepartureTimetable("{}").ok());

    // The beginning of a departure, left open on purpose: what is appended supplies the remaining
    // members, starting with a comma, and the closing brace.
    const QByteArray base = R"({"routeId":"r","departureId":"d","departingInSec":-120,
        "scheduledDepartureTime":"2023-05-04T10:15:00+10:00",
        "estimatedDepartureTime":"2023-05-04T00:15:00Z")";
    auto document = [&](const QByteArray& members) {
        return R"({"routes":[],"disruptions":[],"departures":[)" + base + members + "}]}";
    };
    // disruptionIds and departureArea may be null. runUri is lenient: the number 5 is the wrong
    // type and reads as no value, where a number for departureArea makes the departure fail below.
    auto ok = decodeScheduledDepartures(
        document(R"(,"disruptionIds":null,"departureArea":null,"direction":"Central","runUri":5)"));
    ASSERT_TRUE(ok.ok()) << ok.error().toString().toStdString();
    const ScheduledDeparture& d = ok.value().departures[0];
    EXPECT_TRUE(d.disruptionIds.empty());
    // The description is filled from the member called "direction".
    EXPECT_EQ(d.routeDescription, QStringLiteral("Central"));
    EXPECT_FALSE(d.runUri.has_value());
    EXPECT_EQ(d.departingInSec, -120);
    // The two texts use different offsets but mean the same instant: 10:15 less 10 hours is 00:15
    // UTC. The negative departingInSec above is kept as it is, not raised to zero.
    EXPECT_EQ(d.scheduledDepartureTime.date, d.estimatedDepartureTime.date);

    // A departure that does not read is left out and logged; the others are kept. Without a list
    // of departures the answer fails.
    ScopedPrintCapture printed;
    // Three departures: the first lacks disruptionIds, the second has a number as its
    // departureArea, and the third is complete.
    auto mixed =
        decodeScheduledDepartures(R"({"routes":[],"disruptions":[],"departures":[)" + base +
                                  R"(,"departureArea":null,"direction":null},)" + base +
                                  R"(,"disruptionIds":[],"departureArea":1,"direction":null},)" + base +
                                  R"(,"disruptionIds":[],"departureArea":null,"direction":"Central"}]})");
    ASSERT_TRUE(mixed.ok()) << mixed.error().toString().toStdString();
    ASSERT_EQ(mixed.value().departures.size(), 1u);
    EXPECT_EQ(mixed.value().departures[0].routeDescription, QStringLiteral("Central"));
    // The index in each line is the position in the document, not in the list that is kept, so the
    // second failure is reported as departures[1].
    EXPECT_EQ(printed.lines(),
              (QStringList{QStringLiteral("Skipped a departure: departures[0].disruptionIds: missing"),
                           QStringLiteral("Skipped a departure: departures[1].departureArea: "
                                          "expected string, found number")}));
    // A list that is missing, null or an object fails the whole answer, so a broken answer cannot
    // pass for one without departures.
    for (const QByteArray& body : {QByteArray(R"({"routes":[],"disruptions":[]})"),
                                   QByteArray(R"({"routes":[],"disruptions":[],"departures":null})"),
                                   QByteArray(R"({"routes":[],"disruptions":[],"departures":{}})")})
        EXPECT_FALSE(decodeScheduledDepartures(body).ok()) << body.constData();
}

TEST(ParkingDetails, RequiredMembersAndBodyShape) {
    EXPECT_TRUE(isBadData(decodePOIParking(QByteArray("[]")).error()));
    EXPECT_EQ(
        decodePOIParking(QByteArray(R"({"id":"1","description":"x","type":"garage"})")).error().toString(),
        QStringLiteral("type: unknown parking type garage"));
    // A null is accepted for notes, startTime and endTime, but the keys themselves are required,
    // as the missing days here and the missing notes in the next body show.
    EXPECT_EQ(decodePOIParking(
                  QByteArray(R"({"id":"1","description":"x","type":"on_street","latitude":1,"longitude":2,
        "parkingOptions":[{"name":"a","notes":null,"startTime":null,"endTime":null}]})"))
                  .error()
                  .toString(),
              QStringLiteral("parkingOptions[0].days: missing"));
    EXPECT_EQ(decodePOIParking(
                  QByteArray(R"({"id":"1","description":"x","type":"on_street","latitude":1,"longitude":2,
        "parkingOptions":[{"name":"a","startTime":null,"endTime":null,"days":[]}]})"))
                  .error()
                  .toString(),
              QStringLiteral("parkingOptions[0].notes: missing"));
}

TEST(ParkingDetails, TravelEstimateText) {
    struct Case {
        JourneyLegType type;
        std::optional<float> distance;
        double duration;
        const char* text;
    };
    // Metres are cut off, not rounded: 999.9 gives "999m ". From 1000 on the text is in kilometres
    // with one decimal. Cycling and driving show the distance, and nothing when it is absent or
    // negative. Walking ignores the distance and shows the duration: 3900 seconds is 1 hour and 5
    // minutes, and 30 seconds still counts as 1 minute.
    const Case cases[] = {
        {JourneyLegType::cycle, 999.9f, 0, "999m "},   {JourneyLegType::cycle, 1000.0f, 0, "1.0km "},
        {JourneyLegType::cycle, 1234.0f, 0, "1.2km "}, {JourneyLegType::drive, std::nullopt, 0, ""},
        {JourneyLegType::drive, -1.0f, 0, ""},         {JourneyLegType::walk, 5000.0f, 3900, "1 hr 5 min "},
        {JourneyLegType::walk, -1.0f, 30, "1 min"},
    };
    for (const Case& c : cases) {
        // The model is built as a drive in each case, so the text has to follow the type passed to
        // etaText and not the one stored here.
        ETAModel eta(JourneyLegType::drive, QStringLiteral("2024-03-01T10:00:00.0+1100"), c.duration);
        EXPECT_TRUE(eta.arrivalTime.has_value());
        eta.distance = c.distance;
        EXPECT_EQ(eta.etaText(c.type), QString::fromUtf8(c.text));
    }
}

TEST(Favourites, BodiesThatReadAsNoFavouritesAndOnesThatFail) {
    // An empty body, a value of another shape and list entries that do not look like a favourite
    // all give an empty list and no error.
    for (const char* body : {"", "[]", "{}", R"({"favourites":[]})", R"({"favourites":null})",
                             R"({"other":1})", "[1,2]", R"([{"label":"x"}, 3])", "\"text\""}) {
        auto records = decodeFavouritableResults(QByteArray(body));
        ASSERT_TRUE(records.ok()) << body;
        EXPECT_TRUE(records.value().empty()) << body;
    }
    // An entry that is recognisable as a favourite but faulty fails the whole body instead of
    // being dropped: no order, an empty stopId, a latitude given as text, or an order that is not
    // a whole number. So does JSON that is cut short.
    for (const char* body :
         {"{", R"([{"label":"x","address":"y","coordinate":{"latitude":1,"longitude":2}}])",
          R"([{"stopId":"","label":"x","routes":[],"order":1}])",
          R"([{"label":"x","address":"y","coordinate":{"latitude":"1","longitude":2},"order":1}])",
          R"([{"label":"x","address":"y","coordinate":{"latitude":1,"longitude":2},"order":1.5}])"}) {
        auto records = decodeFavouritableResults(QByteArray(body));
        ASSERT_FALSE(records.ok()) << body;
        EXPECT_TRUE(isBadData(records.error())) << body;
    }
}

TEST(Favourites, PlaceIdentityIsStableAcrossARoundTrip) {
    const DestinationResult picked(QStringLiteral("place-77"), Geometry::fromPosition(-37.8, 144.9),
                                   QStringLiteral("Cafe"), std::nullopt, std::nullopt);
    const FavouriteItem draft = FavouriteItem::draftItem(picked, FavouriteType::work);
    // The id is made from latitude and longitude, not from the search result's "place-77". The
    // unique id adds the type, so one place can be told apart as work and as another favourite.
    EXPECT_EQ(draft.id(), QStringLiteral("-37.8_144.9"));
    EXPECT_EQ(draft.uniqueId(), QStringLiteral("-37.8_144.9_work"));
    EXPECT_EQ(draft.address(), QString());
    // The reader takes a list of favourites, so the single record is wrapped in an array.
    const QByteArray body = QJsonDocument(QJsonArray{FavouriteAddress::fromItem(draft).toJson()}).toJson();
    auto records = decodeFavouritableResults(body);
    ASSERT_TRUE(records.ok());
    // Each record is a variant. std::get throws if it was read as another kind of favourite, so
    // this line also checks that an address comes back as an address.
    EXPECT_EQ(std::get<FavouriteAddress>(records.value()[0]).toItem().id(), draft.id());

    FavouriteItem nicknamed = draft;
    nicknamed.setName(QStringLiteral("Work"));
    // Renaming a favourite leaves its original name alone, and a draft made from the renamed item
    // still carries "Cafe", not "Work".
    EXPECT_EQ(FavouriteItem::draftItem(nicknamed, FavouriteType::other).originName(), QStringLiteral("Cafe"));

    std::vector<FavouriteItem> items;
    for (auto [id, type] : std::vector<std::pair<const char*, FavouriteType>>{{"1_a", FavouriteType::other},
                                                                              {"2_b", FavouriteType::home},
                                                                              {"3_c", FavouriteType::other},
                                                                              {"4_d", FavouriteType::work}})
        items.emplace_back(id, id, id, std::nullopt, 0, 0, type, Geometry{});
    // Home moves to the front and work follows it. The remaining two keep their order relative to
    // each other, so 1, 2, 3, 4 becomes 2, 4, 1, 3.
    reOrderFavouriteItemsIfNeeded(items);
    QStringList order;
    for (const auto& item : items)
        order << item.id();
    EXPECT_EQ(order, (QStringList{"2_b", "4_d", "1_a", "3_c"}));
}

// Every text the model shows comes from the bundled string table: a key it lacks would show the
// "[LOC_ERR]" marker (capitalised as "[loc_err]").
TEST(Texts, EveryTextTheModelShowsResolvesInTheStringTable) {
    QStringList texts;
    for (JourneyLegType type :
         {JourneyLegType::walk, JourneyLegType::cycle, JourneyLegType::drive, JourneyLegType::train,
          JourneyLegType::tram, JourneyLegType::bus, JourneyLegType::ferry})
        texts << title(type);
    for (PointOfInterestType type : allPointOfInterestTypes())
        texts << titlePlural(type);
    for (OpeningHourType type : allOpeningHourTypes())
        texts << displayText(type);
    texts << parseTimeInterval(90061) << parseTimeInterval(0);
    texts << UserLocationResult::fromUsersLocation(Coordinate{-37.8, 144.9})->name();
    // Builds one stop for each type, without details, to collect the names the markers show. The
    // type's raw text serves as its id too.
    QByteArray stops = R"({"type":"FeatureCollection","features":[)";
    for (PointOfInterestType type : allPointOfInterestTypes())
        stops += R"({"type":"Feature","geometry":{"type":"Point","coordinates":[144.9,-37.8]},)"
                 R"("properties":{"type":")" +
                 toRaw(type).toLatin1() + R"(","id":")" + toRaw(type).toLatin1() + R"(","name":"N"}},)";
    // Each stop is followed by a comma; the last one has to go or the collection is not valid
    // JSON.
    stops.chop(1);
    stops += "]}";
    const auto markers = PointOfInterestAnnotation::pointAnnotationsFromData(stops);
    // One marker per type: a type whose stop did not read would be missing from the texts checked
    // below. It stops the test here because a marker is picked by its index further down.
    ASSERT_EQ(markers.size(), allPointOfInterestTypes().size());
    for (const auto& marker : markers)
        texts << marker->pointAnnotation.userInfo->value("name").toString();
    for (const QString& text : texts) {
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_FALSE(text.contains(QLatin1String("loc_err"), Qt::CaseInsensitive)) << text.toStdString();
    }
    // Title case is applied to the table's texts.
    EXPECT_EQ(titlePlural(PointOfInterestType::night_bus_stop), QStringLiteral("Buses"));
    // Index 5 relies on the order of allPointOfInterestTypes(), so a type inserted ahead of that
    // place changes the text to expect.
    EXPECT_EQ(markers[5]->pointAnnotation.userInfo->value("name"), QStringLiteral("Regional Coach Stop, N"));
    EXPECT_EQ(UserLocationResult::fromUsersLocation(Coordinate{0, 0})->name(),
              QStringLiteral("Your Location"));
    // 90061 seconds are 86400 + 3600 + 60 + 1: a day, an hour and a minute, with the odd second
    // left out. The trailing space is part of the text.
    EXPECT_EQ(parseTimeInterval(90061), QStringLiteral("1 d 1 hr 1 min "));
    EXPECT_FALSE(UserLocationResult::fromUsersLocation(std::nullopt).has_value());
}

} // namespace
