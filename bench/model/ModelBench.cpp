// The model's readers on big answers, against the same reading done with QJsonDocument in the
// same run, and the opening-hours status of many car parks for one window.
#include "app/model/OpeningHoursStatus.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/model/PointAnnotations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace orvel;

namespace {

const char* const kStopTypes[] = {"bus_stop", "tram_stop", "train_station"};

const QByteArray& stopCollection() {
    static const QByteArray text = [] {
        QByteArray t = R"({"type":"FeatureCollection","features":[)";
        for (int i = 0; i < 20000; ++i) {
            if (i)
                t += ',';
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

const QByteArray& parkingCollection() {
    static const QByteArray text = [] {
        QByteArray t = R"({"type":"FeatureCollection","features":[)";
        for (int i = 0; i < 5000; ++i) {
            if (i)
                t += ',';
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
            t +=
                QStringLiteral(
                    R"({"type":"Feature","geometry":%1,"properties":{"type":"%2","id":"p%3",)"
                    R"("parking-availability":"vacancies","address":"%3 Main St","cost":%4,"free-bays":%5,)"
                    R"("name":"Car park %3","number-of-bays":200,"property-identifier":"point_of_interest_parking",)"
                    R"("suburb":"Centre","detail-url":"/p/%3","opening-hours":{"mon":{"openTime":"07:00","closeTime":"19:00"},)"
                    R"("tue":{"openTime":"07:00","closeTime":"19:00"},"sat":{"openTime":"00:00","closeTime":"00:00"}},)"
                    R"("routes":[{"transportType":"road","arrivalTime":"2024-03-05T10:30:00.0+1100","durationSec":600}],"distance":%6}})")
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

const QDateTime kStart(QDate(2024, 3, 5), QTime(10, 0), QTimeZone("Australia/Melbourne"));

// ---- stops ----

void BM_Stops_ModelReader(benchmark::State& state) {
    for (auto _ : state) {
        auto markers = PointOfInterestAnnotation::pointAnnotationsFromData(stopCollection());
        if (markers.size() != 20000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Stops_ModelReader)->Unit(benchmark::kMillisecond);

// The same markers read with Qt's JSON classes, with the same checks on kinds.
void BM_Stops_QJsonDocument(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::shared_ptr<PointOfInterestAnnotation>> markers;
        const QJsonArray features =
            QJsonDocument::fromJson(stopCollection()).object().value("features").toArray();
        for (const QJsonValue& f : features) {
            const QJsonObject feature = f.toObject();
            const QJsonObject properties = feature.value("properties").toObject();
            const QJsonValue type = properties.value("type");
            const QJsonValue id = properties.value("id");
            const QJsonObject geometry = feature.value("geometry").toObject();
            const QJsonArray coordinates = geometry.value("coordinates").toArray();
            if (!type.isString() || !id.isString() ||
                geometry.value("type").toString() != QLatin1String("Point") || coordinates.size() < 2)
                break;
            const auto kind = pointOfInterestTypeFromRaw(type.toString());
            if (!kind)
                continue;
            auto marker = std::make_shared<PointOfInterestAnnotation>(*kind, id.toString());
            marker->pointAnnotation.point =
                Coordinate{coordinates[1].toDouble(), coordinates[0].toDouble(), -1, -1};
            if (const QJsonValue name = properties.value("name"); name.isString())
                marker->pointAnnotation.userInfo = QVariantMap{{QStringLiteral("name"), name.toString()}};
            marker->pointAnnotation.iconImage = type.toString();
            markers.push_back(std::move(marker));
        }
        if (markers.size() != 20000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Stops_QJsonDocument)->Unit(benchmark::kMillisecond);

// ---- parking ----

void BM_Parking_ModelReader(benchmark::State& state) {
    for (auto _ : state) {
        auto markers = POIParkingAnnotation::pOIParkingFromData(parkingCollection(), {}, kStart,
                                                                kStart.addSecs(3600), kStart);
        if (markers.size() != 5000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Parking_ModelReader)->Unit(benchmark::kMillisecond);

void BM_Parking_QJsonDocument(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::shared_ptr<POIParkingAnnotation>> markers;
        const QJsonArray features =
            QJsonDocument::fromJson(parkingCollection()).object().value("features").toArray();
        for (const QJsonValue& f : features) {
            const QJsonObject feature = f.toObject();
            const QJsonObject p = feature.value("properties").toObject();
            const auto kind = poiParkingTypeFromRaw(p.value("type").toString());
            const auto availability =
                parkingAvailabilityTypeFromRaw(p.value("parking-availability").toString());
            if (!kind || !availability)
                break;
            auto marker = std::make_shared<POIParkingAnnotation>(*kind, p.value("type").toString() + '_' +
                                                                            p.value("id").toString());
            const QJsonObject geometry = feature.value("geometry").toObject();
            const QJsonArray coordinates = geometry.value("coordinates").toArray();
            if (geometry.value("type").toString() == QLatin1String("Point")) {
                marker->pointAnnotation.point =
                    Coordinate{coordinates[1].toDouble(), coordinates[0].toDouble(), -1, -1};
            } else {
                std::vector<Coordinate> line;
                for (const QJsonValue& c : coordinates)
                    line.push_back(Coordinate{c.toArray()[1].toDouble(), c.toArray()[0].toDouble(), -1, -1});
                marker->multiPolygonPoints = std::vector<std::vector<Coordinate>>{line};
            }
            marker->parkingAvailabilityType = *availability;
            marker->address = p.value("address").toString();
            marker->cost = static_cast<float>(p.value("cost").toDouble(-1));
            marker->detailUrl = p.value("detail-url").toString();
            marker->freeBays = static_cast<qint64>(p.value("free-bays").toDouble(-1));
            marker->name = p.value("name").toString();
            marker->pointAnnotation.userInfo = QVariantMap{{QStringLiteral("name"), marker->name}};
            marker->numOfBays = static_cast<qint64>(p.value("number-of-bays").toDouble(-1));
            marker->propertyIdentifier = p.value("property-identifier").toString();
            marker->suburb = p.value("suburb").toString();
            const QJsonObject hours = p.value("opening-hours").toObject();
            for (OpeningHourType day : allOpeningHourTypes()) {
                const QJsonObject entry = hours.value(toRaw(day)).toObject();
                if (entry.value("openTime").isString() && entry.value("closeTime").isString())
                    marker->openingHours.push_back(OpeningHour{
                        day, Hour{entry.value("openTime").toString(), entry.value("closeTime").toString()}});
            }
            marker->parkingAvailabilityTypeV2 = POIParkingAnnotation::parseIconType(
                marker->openingHours, marker->cost, kStart, kStart.addSecs(3600), kStart);
            const QJsonObject route = p.value("routes").toArray().first().toObject();
            marker->eta =
                ETAModel(journeyLegTypeFromRaw(route.value("transportType").toString())
                             .value_or(JourneyLegType::drive),
                         route.value("arrivalTime").toString(), route.value("durationSec").toDouble());
            marker->eta->distance = static_cast<float>(p.value("distance").toDouble());
            markers.push_back(std::move(marker));
        }
        if (markers.size() != 5000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(markers.data());
    }
}
BENCHMARK(BM_Parking_QJsonDocument)->Unit(benchmark::kMillisecond);

// ---- opening hours ----

void BM_OpeningHoursStatus_10000CarParks(benchmark::State& state) {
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
    const QDateTime now = kStart.addSecs(-3600);
    for (auto _ : state) {
        int open = 0;
        for (const auto& hours : carParks)
            open += openTimeStatus(kStart, kStart.addSecs(5400), hours, now) == OpenTimeStatus::open;
        benchmark::DoNotOptimize(open);
    }
}
BENCHMARK(BM_OpeningHoursStatus_10000CarParks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As in the JSON benchmark: keep freed memory so both peers measure work, not page faults.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
