// The sample backend's answers, across the whole region of each flavour, decode without a single
// skipped element.
#include "ModelTestSupport.h"

#include "app/model/Departures.h"
#include "app/model/GeoJSONDecoder.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/POIParkingAnnotation.h"
#include "platform/json/Document.h"

#include "PinnedProcessClock.h"
#include "SampleBackendProcess.h"

using namespace orvel;

namespace {

// The sample backend of one flavour, read with plain GET requests.
class Backend : public orvel::test::SampleBackendProcess {
public:
    explicit Backend(const QString& flavour)
        : SampleBackendProcess(flavour) {}

    // A status other than 200 is recorded as a failure naming the path, but the body is still
    // returned, so the caller's own decoding check runs on it as well.
    QByteArray get(const QString& pathAndQuery) {
        const auto [status, body] = send("GET", pathAndQuery);
        EXPECT_EQ(status, 200) << pathAndQuery.toStdString();
        return body;
    }
};

// Counts the elements straight from the JSON, independently of the decoders under test. A body
// that doesn't parse or has no "features" member counts as 0, which can't match a list already
// asserted to be non-empty.
std::size_t featureCount(const QByteArray& body) {
    auto document = json::Document::parse(body);
    if (!document.ok())
        return 0;
    auto features = document.value().root().member("features");
    return features ? features->size() : 0;
}

// One test parameter: the name starts the matching backend and labels the test, and the
// coordinates are the point that the searches, parking box and journeys are built around.
struct Flavour {
    const char* name;
    double lat;
    double lon;
};

class SampleBackendDecoding : public ::testing::TestWithParam<Flavour> {};

TEST_P(SampleBackendDecoding, EveryAnswerDecodesWithoutSkippedElements) {
    const Flavour flavour = GetParam();
    // Departures are those still to come: the runs decoded are a weekday morning's, whatever the hour.
    const orvel::test::PinnedProcessClock pinned;
    // Constructed after the clock is pinned and, as locals are destroyed in reverse order, gone
    // before the pin is released.
    Backend backend(QString::fromLatin1(flavour.name));
    ASSERT_TRUE(backend.started());
    // Capturing starts once the backend is up, so the check at the end of the test covers what is
    // printed while fetching and decoding.
    ScopedPrintCapture log;
    // Fixed notation with five decimals, latitude first: -37.8124517 and 144.9595111 become
    // "-37.81245,144.95951".
    const QString at = QStringLiteral("%1,%2").arg(flavour.lat, 0, 'f', 5).arg(flavour.lon, 0, 'f', 5);

    // Every stop of the region.
    const QByteArray stops =
        backend.get("/api/points-of-interest?type=all&location=" + at + "&radius=60000&zoom=15.0");
    const auto markers = PointOfInterestAnnotation::pointAnnotationsFromData(stops);
    // Without this, an empty answer would satisfy the equality below with 0 on both sides.
    ASSERT_GT(markers.size(), 0u);
    EXPECT_EQ(markers.size(), featureCount(stops));
    int timetables = 0;
    for (const auto& marker : markers) {
        SCOPED_TRACE(marker->pointID.toStdString());
        auto details =
            GeoJSONDecoder::decodePointOfInterest(backend.get("/api/points-of-interest/" + marker->pointID));
        ASSERT_TRUE(details.ok()) << details.error().toString().toStdString();
        auto departures = decodeScheduledDepartures(
            backend.get("/api/points-of-interest/" + marker->pointID + "/departures?limit=20"));
        ASSERT_TRUE(departures.ok()) << departures.error().toString().toStdString();
        // At most ten timetables are fetched for each flavour. The list must be non-empty and its
        // first run link present before the link is dereferenced below.
        if (timetables < 10 && !departures.value().departures.empty() &&
            departures.value().departures[0].runUri) {
            auto timetable =
                decodeDepartureTimetable(backend.get("/api" + *departures.value().departures[0].runUri));
            ASSERT_TRUE(timetable.ok()) << timetable.error().toString().toStdString();
            ++timetables;
        }
    }

    // Every parking place of the region, and the details of each.
    const QString box = QStringLiteral("&bound.north=%1&bound.east=%2&bound.south=%3&bound.west=%4")
                            .arg(flavour.lat + 0.5)
                            .arg(flavour.lon + 0.5)
                            .arg(flavour.lat - 0.5)
                            .arg(flavour.lon - 0.5);
    const QByteArray parkingBody =
        backend.get("/api/parking/locations?type=parking&location=" + at + box +
                    "&zoom=15&arriveBy=2024-06-03T10:00:00%2B10:00&departAt=2024-06-03T12:00:00%2B10:00");
    // Melbourne is at +10:00 in June, so this start and the end 7200 seconds later are the same
    // instants as arriveBy and departAt in the request.
    const QDateTime start(QDate(2024, 6, 3), QTime(10, 0), QTimeZone("Australia/Melbourne"));
    const auto parking =
        POIParkingAnnotation::pOIParkingFromData(parkingBody, {}, start, start.addSecs(7200), start);
    ASSERT_GT(parking.size(), 0u);
    EXPECT_EQ(parking.size(), featureCount(parkingBody));
    for (const auto& place : parking) {
        // The pointID is the raw type, one separator character and the id. A type of 6 characters
        // therefore drops the first 7, and the two parts become separate path segments below.
        const QString id = place->pointID.mid(toRaw(place->type).size() + 1);
        auto details =
            decodePOIParking(backend.get("/api/parking/locations/" + toRaw(place->type) + "/" + id +
                                         "?arriveBy=2024-06-03T10:00:00%2B10:00&location=" + at));
        ASSERT_TRUE(details.ok()) << place->pointID.toStdString() << ": "
                                  << details.error().toString().toStdString();
    }

    // Places and journeys.
    for (const char* query : {"station", "street", "park"}) {
        auto places = GeoJSONDecoder::decodeSearchDestinationResults(
            backend.get("/api/places/search?location=" + at + "&query=" + query));
        // Only decoding is required here; an empty result list would pass.
        ASSERT_TRUE(places.ok());
    }
    auto reverse =
        GeoJSONDecoder::decodeSearchDestinationResults(backend.get("/api/places/at?location=" + at));
    ASSERT_TRUE(reverse.ok());
    const QString to =
        QStringLiteral("%1,%2").arg(flavour.lat + 0.02, 0, 'f', 5).arg(flavour.lon + 0.02, 0, 'f', 5);
    for (const char* types : {"public_transport", "walk", "bicycle", "road", "public_transport,bicycle"}) {
        const QByteArray body = backend.get("/api/journeys?from=" + at + "&to=" + to +
                                            "&departAt=2024-06-03T08:30:00%2B10:00&transportTypes=" + types);
        auto answer = decodeJourneyRoutes(body);
        ASSERT_TRUE(answer.ok()) << types << ": " << answer.error().toString().toStdString();
        // Directions fall back to an empty list on any bad element: compare with the answer's own count.
        auto raw = json::Document::parse(body);
        // Pairs each raw journey with the decoded one by position, so the decoded list must keep
        // the order and length of the answer's array.
        std::size_t index = 0;
        raw.value().root().member("journeys")->forEachElement([&](const json::Value& journey) {
            const auto directions = journey.member("directions");
            EXPECT_EQ(answer.value().journeys[index++].directions.size(),
                      directions ? directions->size() : 0u)
                << types;
            return true;
        });
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// Two flavours share the same coordinates but run against their own backends. The generator puts
// the flavour name in the test name, so it must be unique and valid there.
INSTANTIATE_TEST_SUITE_P(Flavours, SampleBackendDecoding,
                         ::testing::Values(Flavour{"orvel", -37.8124517, 144.9595111},
                                           Flavour{"zelvi", -33.8688, 151.2093},
                                           Flavour{"pell", -37.8124517, 144.9595111}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
