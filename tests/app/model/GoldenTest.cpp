// Fixture documents decoded (and written back where the app writes them), compared with the
// expected output beside them.
#include "ModelTestSupport.h"

#include "app/model/Favourites.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/PointAnnotations.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace orvel;
using orvel::test::fixture;
using orvel::test::fixtureJson;

namespace {

::testing::Environment* const german = ::testing::AddGlobalTestEnvironment(new test::GermanLocaleEnvironment);

// Keeps absent and empty apart: no value becomes null, while an empty text stays "". The expected
// files rely on this difference.
QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Converting to UTC first makes the text independent of the zone the date carries: 10:00 on 12
// March 2024 in Melbourne, eleven hours ahead, is 2024-03-11T23:00:00Z. Milliseconds are not
// written.
QString isoUtc(const QDateTime& date) {
    return date.toUTC().toString(Qt::ISODate);
}

// Rows keep their own length: {{0, 12}, {5, 13}} becomes [[0,12],[5,13]], and a row with three
// numbers would show all three instead of being cut to a pair.
QJsonArray points(const std::vector<std::vector<double>>& list) {
    QJsonArray array;
    for (const auto& point : list) {
        QJsonArray numbers;
        for (double n : point)
            numbers.append(n);
        // Goes in as one nested element, which keeps the rows apart in the output.
        array.append(numbers);
    }
    return array;
}

QJsonObject dumpLeg(const JourneyLeg& leg) {
    QJsonArray steps;
    // Reads two numbers from each step without checking, so a decoded step must hold at least two
    // coordinates.
    for (const auto& step : leg.steps)
        steps.append(QJsonObject{
            {"name", step.name},
            {"coordinates", QJsonArray{step.geometry.coordinates[0], step.geometry.coordinates[1]}}});
    // A leg without a departure is dumped as null and not left out, so losing a departure while
    // decoding shows up as a difference.
    QJsonValue departure = QJsonValue::Null;
    if (leg.departure) {
        QJsonArray ids;
        for (const auto& id : leg.departure->disruptionIds)
            ids.append(id);
        departure = QJsonObject{{"routeId", leg.departure->routeId},
                                {"disruptionIds", ids},
                                {"departureArea", optionalText(leg.departure->departureArea)},
                                {"routeDescription", optionalText(leg.departure->routeDescription)},
                                {"departureDescription", leg.departure->departureDescription}};
    }
    return QJsonObject{{"type", toRaw(leg.type)},
                       {"durationSec", leg.durationSec},
                       {"departure", departure},
                       {"steps", steps},
                       {"polyline", leg.encodedPolyline},
                       {"departingTime", isoUtc(leg.departingTime.date)},
                       {"arrivingTime", isoUtc(leg.arrivingTime.date)}};
}

// Turns the decoded answer into plain JSON, lists in their decoded order, so one comparison covers
// every dumped member. A member that is not written here is not checked by the golden file.
QJsonObject dumpJourneys(const JourneyRoutes& answer) {
    QJsonArray journeys;
    for (const Journey& j : answer.journeys) {
        QJsonArray legs;
        for (const auto& leg : j.legs)
            legs.append(dumpLeg(leg));
        QJsonArray directions;
        // The directions go through the app's own writer instead of a dump made for the test, so
        // this part checks writing as well as reading.
        for (const auto& direction : j.directions)
            directions.append(direction.toJson()); // the breadcrumb form
        // The times are written in UTC, which hides their zone, so the zone of the departure time
        // is dumped separately. The two is... entries are calls that the model answers, so their
        // results are pinned along with the decoded data.
        journeys.append(QJsonObject{{"routeId", optionalText(j.routeId)},
                                    {"orderIndex", j.orderIndex},
                                    {"transportType", toRaw(j.transportType)},
                                    {"durationSec", j.durationSec},
                                    {"distanceMeters", j.distanceMeters},
                                    {"departingTime", isoUtc(j.departingTime.date)},
                                    {"arrivingTime", isoUtc(j.arrivingTime.date)},
                                    {"timeZone", QString::fromUtf8(j.departingTime.timeZone.id())},
                                    {"isOnlyCycle", j.isOnlyCycle()},
                                    {"isViewNativeMapOnly", j.isViewNativeMapOnly()},
                                    {"ascent", j.ascent},
                                    {"descent", j.descent},
                                    {"elevationFlatData", points(j.elevationFlatData)},
                                    {"legs", legs},
                                    {"directions", directions}});
    }
    // Routes and disruptions stay lists of their own beside the journeys; legs carry just the ids.
    QJsonArray routes;
    for (const auto& r : answer.routes)
        routes.append(QJsonObject{
            {"id", r.id}, {"name", r.name}, {"color", r.hexColor}, {"nightService", r.nightService}});
    QJsonArray disruptions;
    for (const auto& d : answer.disruptions)
        disruptions.append(
            QJsonObject{{"id", d.id},
                        {"title", optionalText(d.title)},
                        {"description", optionalText(d.description)},
                        {"url", d.url ? QJsonValue(d.url->toString()) : QJsonValue(QJsonValue::Null)}});
    return QJsonObject{{"journeys", journeys}, {"routes", routes}, {"disruptions", disruptions}};
}

QJsonObject dumpParking(const POIParking& p) {
    QJsonArray options;
    for (const auto& o : p.parkingOptions) {
        QJsonArray days;
        for (const auto& day : o.days)
            days.append(day);
        QJsonArray prices;
        // The price is a float, and widening it shows its exact value: 4.5 stays 4.5, but 2.3
        // becomes 2.299999952316284. The expected file has to hold the widened number, because
        // numbers are compared without tolerance. The same goes for cost below.
        for (const auto& price : o.prices)
            prices.append(QJsonObject{{"label", price.label}, {"price", static_cast<double>(price.price)}});
        // The displayTimes text is worked out by the option itself, so the way times are shown is
        // pinned here along with the decoded members.
        options.append(QJsonObject{{"name", o.name},
                                   {"notes", optionalText(o.notes)},
                                   {"startTime", optionalText(o.startTime)},
                                   {"endTime", optionalText(o.endTime)},
                                   {"days", days},
                                   {"prices", prices},
                                   {"displayTimes", o.displayTimes()}});
    }
    QJsonArray hours;
    for (const auto& h : p.openingHours)
        hours.append(QJsonObject{{"day", toRaw(h.openingHourType)},
                                 {"openTime", h.hour.openTime},
                                 {"closeTime", h.hour.closeTime}});
    QJsonArray goodToKnow;
    for (const auto& name : p.goodToKnow)
        goodToKnow.append(name);
    // Tells zero bays, written as 0, from an unknown number, written as null.
    auto optionalInt = [](const std::optional<qint64>& v) {
        return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
    };
    // Each key is written whether or not it has a value, with null for a missing one, so the
    // expected file must list them all.
    return QJsonObject{
        {"id", p.id},
        {"name", p.name},
        {"type", toRaw(p.type)},
        {"address", optionalText(p.address)},
        {"suburb", optionalText(p.suburb)},
        {"phoneNumber", optionalText(p.phoneNumber)},
        {"parkingAvailabilityType", toRaw(p.parkingAvailabilityType)},
        {"cost", p.cost ? QJsonValue(static_cast<double>(*p.cost)) : QJsonValue(QJsonValue::Null)},
        {"freeBays", optionalInt(p.freeBays)},
        {"numOfBays", optionalInt(p.numOfBays)},
        {"lat", p.lat},
        {"lng", p.lng},
        {"parkingOptions", options},
        {"openingHours", hours},
        {"clearance",
         p.clearance ? QJsonValue(QJsonObject{{"type", p.clearance->type}, {"height", p.clearance->height}})
                     : QJsonValue(QJsonValue::Null)},
        {"bookingUrl", optionalText(p.bookingUrl)},
        {"websiteUrl", optionalText(p.websiteUrl)},
        {"goodToKnow", goodToKnow},
    };
}

// Readable diff on failure: both sides as indented JSON.
void expectSameJson(const QJsonDocument& actual, const QJsonDocument& expected) {
    // Compares parsed documents, so spacing and the order of keys do not matter, while the order
    // of array elements does. The two texts are built only when the comparison fails.
    EXPECT_EQ(actual, expected) << "actual:\n"
                                << actual.toJson().toStdString() << "\nexpected:\n"
                                << expected.toJson().toStdString();
}

TEST(GoldenFiles, JourneyAnswerDecodesAndDirectionsWriteTheirBreadcrumbForm) {
    auto answer = decodeJourneyRoutes(fixture("journeys.json"));
    // Has to stop the test on a failed decode, since the next line takes the value out; the
    // decoder's own error is printed as the reason.
    ASSERT_TRUE(answer.ok()) << answer.error().toString().toStdString();
    expectSameJson(QJsonDocument(dumpJourneys(answer.value())), fixtureJson("journeys.expected.json"));
}

TEST(GoldenFiles, ParkingDetailsFollowTheNullAndAbsentRules) {
    auto parking = decodePOIParking(fixture("parking-details.json"));
    ASSERT_TRUE(parking.ok()) << parking.error().toString().toStdString();
    expectSameJson(QJsonDocument(dumpParking(parking.value())), fixtureJson("parking-details.expected.json"));
}

TEST(GoldenFiles, FavouritesDocumentReadsAndWritesBack) {
    auto records = decodeFavouritableResults(fixture("favourites.json"));
    ASSERT_TRUE(records.ok()) << records.error().toString().toStdString();
    QJsonArray written;
    // Writes from the decoded records and never copies the input, so whatever the decoder dropped
    // or normalised shows in the comparison.
    for (const auto& record : records.value())
        written.append(toJson(record));
    expectSameJson(QJsonDocument(written), fixtureJson("favourites.expected.json"));
    // Place ids come from the coordinates, in the shortest number text.
    ASSERT_EQ(records.value().size(), 5u);
    // The id is latitude, underscore, longitude. std::get throws if the record is of another kind,
    // so this also checks that the first three records are addresses.
    EXPECT_EQ(std::get<FavouriteAddress>(records.value()[0]).id, QStringLiteral("-37.8_144.9"));
    // Whole degrees keep one decimal, -38.0 and not -38.
    EXPECT_EQ(std::get<FavouriteAddress>(records.value()[1]).id, QStringLiteral("-38.0_145.0"));
    // A very small latitude switches to exponent form, and a negative zero keeps its sign. Ids are
    // compared as text, so a change in number formatting would give the same place another id.
    EXPECT_EQ(std::get<FavouriteAddress>(records.value()[2]).id, QStringLiteral("1e-05_-0.0"));
}

TEST(GoldenFiles, StopCollectionBecomesMarkersWithSpreadPositions) {
    ScopedPrintCapture log;
    const auto markers = PointOfInterestAnnotation::pointAnnotationsFromData(fixture("stops.json"));
    QJsonArray dumped;
    // A marker without userInfo is dumped as an empty object, so the golden file cannot tell
    // missing from empty here.
    for (const auto& marker : markers)
        dumped.append(QJsonObject{
            {"id", marker->pointAnnotation.id},
            {"icon", marker->pointAnnotation.iconImage},
            {"reuseIdentifier", marker->reuseIdentifier()},
            {"userInfo",
             QJsonObject::fromVariantMap(marker->pointAnnotation.userInfo.value_or(QVariantMap()))}});
    // The printed lines are part of the expected document, so a message that appears, vanishes or
    // moves fails the test just as a changed marker does.
    expectSameJson(
        QJsonDocument(QJsonObject{{"markers", dumped}, {"log", QJsonArray::fromStringList(log.lines())}}),
        fixtureJson("stops.expected.json"));
}

} // namespace
