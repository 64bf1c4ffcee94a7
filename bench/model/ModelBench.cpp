// The model's readers on big answers, against the same reading done with QJsonDocument in the
// same run, and the opening-hours status of many car parks for one window.
#include "app/model/OpeningHoursStatus.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/model/PointAnnotations.h"
#include "QtJsonStops.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace orvel;
using namespace orvel::bench;

namespace {

// Times two JSON readers and an opening-hours calculation on input generated in memory. The two
// collection functions each build one large GeoJSON text on first use and hand back the same bytes
// afterwards, so both readers parse identical input. main first runs each pair of readers once and
// compares their markers field by field; only when they agree does it start the registered
// benchmarks. The parking readers also share kStart and kEnd, because part of a marker depends on
// the time window and not on the JSON alone.
const char* const kStopTypes[] = {"bus_stop", "tram_stop", "train_station"};

// The function-local static runs the lambda once, on the first call; later calls return a
// reference to the same bytes, so building the text costs nothing inside a timed loop that comes
// after that first call.
const QByteArray& stopCollection() {
    static const QByteArray text = [] {
        QByteArray t = R"({"type":"FeatureCollection","features":[)";
        for (int i = 0; i < 20000; ++i) {
            if (i)
                t += ',';
            // Stops fill a grid 200 to a column: i / 200 is integer division and moves the
            // longitude, i % 200 moves the latitude. Stop 401 lands at 144.902, -37.799 with type
            // train_station, since 401 % 3 is 2. The single arg(i) fills both places marked %4, so
            // the id and the name carry the same number.
            t += QStringLiteral(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[%1,%2]},)"
                                R"("properties":{"type":"%3","id":"stop-%4","name":"Stop %4"}})")
                     .arg(144.9 + (i / 200) * 0.001, 0, 'f', 6)
                     .arg(-37.8 + (i % 200) * 0.001, 0, 'f', 6)
                     .arg(QLatin1String(kStopTypes[i % 3]))
                     .arg(i)
                     .toUtf8();
        }
        return t + "]}";
    }();
    return text;
}

// Ids must stay distinct here, because the readers drop duplicates and the benchmarks expect
// exactly 5000 markers back.
const QByteArray& parkingCollection() {
    static const QByteArray text = [] {
        QByteArray t = R"({"type":"FeatureCollection","features":[)";
        for (int i = 0; i < 5000; ++i) {
            if (i)
                t += ',';
            // One car park in four is a two-point line and the others are points, which makes the
            // readers go through both geometry branches. No MultiPolygon is generated, so that
            // branch is neither timed nor compared.
            const bool street = i % 4 == 0;
            const double lon = 144.9 + (i / 100) * 0.001;
            const double lat = -37.8 + (i % 100) * 0.001;
            const QString geometry =
                street ? QStringLiteral(R"({"type":"LineString","coordinates":[[%1,%2],[%3,%4]]})")
                             .arg(lon, 0, 'f', 6)
                             .arg(lat, 0, 'f', 6)
                             .arg(lon + 0.0005, 0, 'f', 6)
                             .arg(lat, 0, 'f', 6)
                       : QStringLiteral(R"({"type":"Point","coordinates":[%1,%2]})")
                             .arg(lon, 0, 'f', 6)
                             .arg(lat, 0, 'f', 6);
            // The geometry is formatted completely beforehand and goes in together with the type,
            // so its own markers cannot mix with these. Each later arg fills the lowest number
            // left, so the order of the calls matters. For i = 18 the result is an off_street
            // point with id p18, cost 2.5, 18 free bays and distance 318.
            t += QStringLiteral(
                     R"({"type":"Feature","geometry":%1,"properties":{"type":"%2","id":"p%3",)"
                     R"("parking-availability":"vacancies","address":"%3 Main St","cost":%4,)"
                     R"("free-bays":%5,"name":"Car park %3","number-of-bays":200,)"
                     R"("property-identifier":"point_of_interest_parking",)"
                     R"("suburb":"Centre","detail-url":"/p/%3",)"
                     R"("opening-hours":{"mon":{"openTime":"07:00","closeTime":"19:00"},)"
                     R"("tue":{"openTime":"07:00","closeTime":"19:00"},)"
                     R"("sat":{"openTime":"00:00","closeTime":"00:00"}},)"
                     R"("routes":[{"transportType":"road","arrivalTime":"2024-03-05T10:30:00.0+1100",)"
                     R"("durationSec":600}],"distance":%6}})")
                     .arg(geometry, QLatin1String(street ? "on_street" : "off_street"))
                     .arg(i)
                     .arg(2 + (i % 17) * 0.5)
                     .arg(i % 50)
                     .arg(300 + i)
                     .toUtf8();
        }
        return t + "]}";
    }();
    return text;
}

// A Tuesday, one of the days given hours in the generated parking data, so 10:00 falls inside that
// day's 07:00 to 19:00. Daylight saving applies in Melbourne on this date, which matches the +1100
// offset of the generated arrival times.
const QDateTime kStart(QDate(2024, 3, 5), QTime(10, 0), QTimeZone("Australia/Melbourne"));

// ---- stops ----

using StopMarkers = std::vector<std::shared_ptr<PointOfInterestAnnotation>>;

void BM_Stops_ModelReader(benchmark::State& state) {
    for (auto _ : state) {
        // The markers live only for one pass of the loop, so the measured time includes destroying
        // them as well as reading them. The QJsonDocument loops have the same shape, which keeps
        // the figures comparable.
        auto markers = PointOfInterestAnnotation::pointAnnotationsFromData(stopCollection());
        if (markers.size() != 20000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Stops_ModelReader)->Unit(benchmark::kMillisecond);

void BM_Stops_QJsonDocument(benchmark::State& state) {
    for (auto _ : state) {
        auto markers = qtStopMarkers(stopCollection());
        if (markers.size() != 20000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Stops_QJsonDocument)->Unit(benchmark::kMillisecond);

// ---- parking ----

using ParkingMarkers = std::vector<std::shared_ptr<POIParkingAnnotation>>;

// Must stay below kStart: globals in one source file are initialised in the order they are
// defined, and this one reads the other. The window runs from 10:00 to 11:00.
const QDateTime kEnd = kStart.addSecs(3600);

void BM_Parking_ModelReader(benchmark::State& state) {
    for (auto _ : state) {
        auto markers =
            POIParkingAnnotation::pOIParkingFromData(parkingCollection(), {}, kStart, kEnd, kStart);
        if (markers.size() != 5000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Parking_ModelReader)->Unit(benchmark::kMillisecond);

// A number member read as the reader does: -1 unless a number that fits.
qint64 qtCount(const QJsonValue& value) {
    const double number = value.toDouble();
    // The upper bound is 2^63, the first double too large for qint64. Casting such a value would
    // be undefined behaviour, so the range has to be tested before the cast.
    if (!value.isDouble() || !std::isfinite(number) || number >= 9223372036854775808.0 ||
        number <= -9223372036854775809.0)
        return -1;
    // Fractions are cut towards zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<qint64>(std::trunc(number));
}

std::optional<float> qtFloat(const QJsonValue& value) {
    // Numbers beyond the float range, such as 1e39, are refused instead of converted, because that
    // conversion is undefined when the value can't be represented. The caller then leaves the
    // field at its default.
    if (!value.isDouble() ||
        std::abs(value.toDouble()) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value.toDouble());
}

// The same markers read with Qt's JSON classes: the same checks, the same values, and the model's
// own code for what is not reading (duplicate ids, the window's status, dates, names).
ParkingMarkers qtParkingMarkers(const QByteArray& body, const QDateTime& start, const QDateTime& end,
                                const QDateTime& now) {
    ParkingMarkers markers;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const QJsonValue featureList = document.object().value(QLatin1String("features"));
    // An unreadable body, a top level that isn't an object, or features that isn't an array all
    // give an empty list. The lookup above may run before this test because Qt returns empty or
    // undefined values for absent members.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !featureList.isArray())
        return markers;
    const QJsonArray features = featureList.toArray();
    markers.reserve(features.size());
    QSet<QString> seen;
    // Twice the feature count, since each accepted feature adds two strings.
    seen.reserve(2 * features.size());
    // Keeps the accessible name per kind so it is looked up at most once per kind in a call. The
    // kind's enum value is used as the index, so values other than 0 and 1 would need a larger
    // array.
    std::optional<QString> kindNames[2];
    // Built once for the whole answer and shared by the features, so the work of preparing the
    // window isn't repeated for each car park.
    const OpeningHoursWindow window(start, end, now);
    for (const QJsonValue& f : features) {
        const QJsonObject feature = f.toObject();
        // The geometry: none, a Point, a LineString or a MultiPolygon of well-formed positions.
        const QJsonValue geometryValue = feature.value(QLatin1String("geometry"));
        const QJsonObject geometry = geometryValue.toObject();
        const QJsonValue geometryType = geometry.value(QLatin1String("type"));
        const QJsonValue coordinates = geometry.value(QLatin1String("coordinates"));
        // A missing or null geometry is accepted and yields a marker whose point is not set here.
        // A geometry that is present must be an object with a string type, or the feature is
        // skipped.
        if (!f.isObject() || (!geometryValue.isNull() && !geometryValue.isUndefined() &&
                              (!geometryValue.isObject() || !geometryType.isString())))
            continue;
        std::optional<Coordinate> point;
        std::optional<std::vector<Coordinate>> line;
        std::optional<std::vector<std::vector<std::vector<Coordinate>>>> polygons;
        bool wellFormed = true;
        // Reports failure through the shared wellFormed flag, not through its result, which may be
        // a partial list. The flag is only ever lowered here, so one bad ring in a MultiPolygon
        // still rejects the feature after good rings follow it.
        auto positions = [&](const QJsonValue& list) {
            std::vector<Coordinate> result;
            wellFormed = wellFormed && list.isArray();
            for (const QJsonValue& position : list.toArray()) {
                const auto c = qtPosition(position);
                if (!c) {
                    wellFormed = false;
                    break;
                }
                result.push_back(*c);
            }
            return result;
        };
        const QString geometryKind = geometryType.toString();
        // A kind that matches none of these branches leaves wellFormed true and all three geometry
        // variables empty, so the feature goes on without a position.
        if (geometryKind == QLatin1String("Point")) {
            point = qtPosition(coordinates);
            wellFormed = point.has_value();
        } else if (geometryKind == QLatin1String("LineString")) {
            line = positions(coordinates);
        } else if (geometryKind == QLatin1String("MultiPolygon")) {
            polygons.emplace();
            wellFormed = coordinates.isArray();
            for (const QJsonValue& polygon : coordinates.toArray()) {
                wellFormed = wellFormed && polygon.isArray();
                auto& rings = polygons->emplace_back();
                for (const QJsonValue& ring : polygon.toArray())
                    rings.push_back(positions(ring));
            }
        }
        const QJsonObject p = feature.value(QLatin1String("properties")).toObject();
        const QJsonValue typeValue = p.value(QLatin1String("type"));
        const QJsonValue idValue = p.value(QLatin1String("id"));
        // Properties that are missing or not an object became an empty object above, so isEmpty
        // covers those cases too.
        if (!wellFormed || p.isEmpty() || !typeValue.isString() || !idValue.isString())
            continue;
        const QString type = typeValue.toString();
        const QString id = idValue.toString();
        const auto kind = poiParkingTypeFromRaw(type);
        if (!kind || id.isEmpty())
            continue;
        // The marker id joins type and id, for example off_street_p1, so the same id under two
        // types gives two markers.
        const QString composed = type + QLatin1Char('_') + id;
        if (seen.contains(composed))
            continue;
        // Both forms are remembered, but only the composed one is looked up: a feature is also
        // dropped when its composed id equals the raw id of an earlier one. This happens before
        // the availability check, so a feature rejected there still blocks later duplicates.
        seen.insert(composed);
        seen.insert(id);
        auto marker = std::make_shared<POIParkingAnnotation>(*kind, composed);
        if (polygons) {
            std::vector<Coordinate> vertices;
            for (const auto& polygon : *polygons)
                for (const auto& ring : polygon)
                    vertices.insert(vertices.end(), ring.begin(), ring.end());
            // The mean has to be taken before the coordinates are moved into the marker on the
            // next line; the LineString branch depends on the same order within its two
            // statements.
            marker->pointAnnotation.point = POIParkingAnnotation::meanOf(vertices);
            marker->multiPolygonPoints3D = std::move(*polygons);
            marker->isMultiline = true;
        } else if (line) {
            marker->pointAnnotation.point = POIParkingAnnotation::meanOf(*line);
            marker->multiPolygonPoints = std::vector<std::vector<Coordinate>>{std::move(*line)};
        } else if (point) {
            marker->pointAnnotation.point = *point;
        }
        const QJsonValue availability = p.value(QLatin1String("parking-availability"));
        const auto availabilityType =
            availability.isString() ? parkingAvailabilityTypeFromRaw(availability.toString()) : std::nullopt;
        // An absent, non-string or unknown availability drops the whole marker, while most of the
        // members read after it merely fall back to a default.
        if (!availabilityType)
            continue;
        marker->parkingAvailabilityType = *availabilityType;
        marker->address = p.value(QLatin1String("address")).toString();
        if (const auto cost = qtFloat(p.value(QLatin1String("cost"))))
            marker->cost = *cost;
        marker->detailUrl = p.value(QLatin1String("detail-url")).toString();
        marker->freeBays = qtCount(p.value(QLatin1String("free-bays")));
        auto& kindName = kindNames[static_cast<int>(*kind)];
        if (!kindName)
            kindName = POIParkingAnnotation::accessibleKindName(*kind);
        const QJsonValue name = p.value(QLatin1String("name"));
        marker->name = name.toString();
        // Passing nullopt for a missing name keeps it distinct from a name that is present but
        // empty, which marker->name alone can't show.
        marker->pointAnnotation.userInfo = BasePointAnnotation::nameInfo(BasePointAnnotation::accessibleName(
            *kindName, name.isString() ? std::optional<QString>(marker->name) : std::nullopt));
        marker->numOfBays = qtCount(p.value(QLatin1String("number-of-bays")));
        marker->propertyIdentifier = p.value(QLatin1String("property-identifier")).toString();
        marker->suburb = p.value(QLatin1String("suburb")).toString();
        // Without an opening-hours object parkingAvailabilityTypeV2 keeps its default. With one,
        // the status also depends on the cost, so marker->cost must already be filled in.
        if (const QJsonValue hoursValue = p.value(QLatin1String("opening-hours")); hoursValue.isObject()) {
            const QJsonObject hours = hoursValue.toObject();
            for (OpeningHourType day : allOpeningHourTypes()) {
                // A day that is absent gives an empty object, fails the string test and is left
                // out. Entries follow the order of allOpeningHourTypes, not the order in the JSON,
                // and the comparison of the two peers is sensitive to that order.
                const QJsonObject entry = hours.value(toRaw(day)).toObject();
                const QJsonValue open = entry.value(QLatin1String("openTime"));
                const QJsonValue close = entry.value(QLatin1String("closeTime"));
                if (open.isString() && close.isString())
                    marker->openingHours.push_back(OpeningHour{day, Hour{open.toString(), close.toString()}});
            }
            marker->parkingAvailabilityTypeV2 =
                POIParkingAnnotation::parseIconType(marker->openingHours, marker->cost, window);
        }
        if (const QJsonArray routes = p.value(QLatin1String("routes")).toArray(); !routes.isEmpty()) {
            // Only the first route counts, and the estimate is set only if all three members have
            // the right type. An unknown transport type doesn't reject it but falls back to drive.
            const QJsonObject route = routes.first().toObject();
            const QJsonValue mode = route.value(QLatin1String("transportType"));
            const QJsonValue arrival = route.value(QLatin1String("arrivalTime"));
            const QJsonValue duration = route.value(QLatin1String("durationSec"));
            if (mode.isString() && arrival.isString() && duration.isDouble())
                marker->eta = ETAModel(journeyLegTypeFromRaw(mode.toString()).value_or(JourneyLegType::drive),
                                       arrival.toString(), duration.toDouble());
        }
        // The distance is stored inside the estimate, so it is read after the routes and ignored
        // when there is no estimate.
        if (const auto distance = qtFloat(p.value(QLatin1String("distance"))); distance && marker->eta)
            marker->eta->distance = *distance;
        markers.push_back(std::move(marker));
    }
    return markers;
}

void BM_Parking_QJsonDocument(benchmark::State& state) {
    for (auto _ : state) {
        auto markers = qtParkingMarkers(parkingCollection(), kStart, kEnd, kStart);
        if (markers.size() != 5000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Parking_QJsonDocument)->Unit(benchmark::kMillisecond);

// ---- opening hours ----

void BM_OpeningHoursStatus_10000CarParks(benchmark::State& state) {
    // Prepared outside the timed loop. Opening times cycle from 06:00 to 09:00, and each seventh
    // car park closes at 00:00 instead of 19:30; number 7, for instance, has 09:00 to 00:00 from
    // Monday to Friday.
    std::vector<std::vector<OpeningHour>> carParks;
    for (int i = 0; i < 10000; ++i) {
        std::vector<OpeningHour> hours;
        for (OpeningHourType day : {OpeningHourType::mon, OpeningHourType::tue, OpeningHourType::wed,
                                    OpeningHourType::thu, OpeningHourType::fri})
            hours.push_back(
                OpeningHour{day, Hour{QStringLiteral("%1:00").arg(6 + i % 4, 2, 10, QLatin1Char('0')),
                                      i % 7 == 0 ? QStringLiteral("00:00") : QStringLiteral("19:30")}});
        carParks.push_back(std::move(hours));
    }
    // An hour before the window, so now is 09:00 while the window covers 10:00 to 11:30 on the
    // Tuesday.
    const QDateTime now = kStart.addSecs(-3600);
    for (auto _ : state) {
        // One window for all of them, as a parking answer is judged.
        const OpeningHoursWindow window(kStart, kStart.addSecs(5400), now);
        int open = 0;
        for (const auto& hours : carParks)
            open += window.status(hours) == OpenTimeStatus::open;
        // Counting the open ones and handing the total over keeps the compiler from removing the
        // status calls as unused work.
        benchmark::DoNotOptimize(open);
    }
}
BENCHMARK(BM_OpeningHoursStatus_10000CarParks)->Unit(benchmark::kMillisecond);

// ---- both peers give the same markers ----

bool samePoint(const PointAnnotation& a, const PointAnnotation& b) {
    // Coordinates are compared exactly, with no tolerance: both readers start from the same digits
    // and must arrive at the same double.
    return a.id == b.id && a.point.latitude == b.point.latitude && a.point.longitude == b.point.longitude &&
           a.userInfo == b.userInfo && a.iconImage == b.iconImage;
}

bool sameStops(const StopMarkers& a, const StopMarkers& b) {
    // Given both end iterators, std::equal also returns false when the lengths differ. Markers are
    // compared by position, so the two readers must keep the same order too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return samePoint(x->pointAnnotation, y->pointAnnotation) && x->type == y->type &&
               x->pointID == y->pointID;
    });
}

bool sameEta(const std::optional<ETAModel>& a, const std::optional<ETAModel>& b) {
    // Two missing estimates count as equal and one missing as different; past this point both can
    // be dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->transportType == b->transportType && a->arrivalTime == b->arrivalTime &&
           a->durationSec == b->durationSec && a->distance == b->distance;
}

// A field added to the parking marker needs a comparison here as well, or a difference between the
// readers in that field would go unnoticed.
bool sameParking(const ParkingMarkers& a, const ParkingMarkers& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return samePoint(x->pointAnnotation, y->pointAnnotation) && x->type == y->type &&
               x->pointID == y->pointID && x->parkingAvailabilityType == y->parkingAvailabilityType &&
               x->parkingAvailabilityTypeV2 == y->parkingAvailabilityTypeV2 && x->address == y->address &&
               x->suburb == y->suburb && x->cost == y->cost && x->detailUrl == y->detailUrl &&
               x->freeBays == y->freeBays && x->name == y->name && x->numOfBays == y->numOfBays &&
               x->propertyIdentifier == y->propertyIdentifier && x->openingHours == y->openingHours &&
               x->isMultiline == y->isMultiline && x->multiPolygonPoints == y->multiPolygonPoints &&
               x->multiPolygonPoints3D == y->multiPolygonPoints3D && sameEta(x->eta, y->eta);
    });
}

} // namespace

// A mismatch ends the program with status 1 before any timing, whichever benchmarks were asked for
// on the command line.
int main(int argc, char** argv) {
    // As in the JSON benchmark: keep freed memory so both peers measure work, not page faults.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The inputs are built here, before timing starts, so that no peer's first iteration pays for them.
    // Both peers must read the same values, or the comparison means nothing.
    if (!sameStops(PointOfInterestAnnotation::pointAnnotationsFromData(stopCollection()),
                   qtStopMarkers(stopCollection())) ||
        !sameParking(POIParkingAnnotation::pOIParkingFromData(parkingCollection(), {}, kStart, kEnd, kStart),
                     qtParkingMarkers(parkingCollection(), kStart, kEnd, kStart))) {
        // The stops are compared first and a difference there skips the parking comparison, so
        // this message can't tell which of the two failed.
        std::fprintf(stderr, "the two peers read different markers\n");
        return 1;
    }
    // Takes the library's own options, such as a name filter, out of argc and argv, so it must
    // come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
