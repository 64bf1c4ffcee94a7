/*
 * Gives a map store services that stay silent until a test acts, so the test decides when an
 * answer arrives and how much time passes. The manual sources keep a subject for a request and
 * hand back its publisher. MapStoreWorld ties them to one virtual scheduler, loads the launch
 * configuration first and builds the store last. A test then writes a region, advances the
 * scheduler, answers the recorded request and runs the pending work so that the store sees the
 * answer. The free functions build the regions, the start time and the GeoJSON bodies for this.
 */
#pragma once
// The map store on virtual time: a data source answered by hand, a location source set by hand,
// a configuration source answered by hand, a fake clock and user defaults in a temporary folder.
#include "NoFavouritesBackend.h"
#include "app/backend/FavouritesDataSource.h"
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/MapDataSource.h"
#include "app/common/UserLocationDataSource.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/MapStore.h"
#include "app/map/OfferDiscountStore.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace orvel::test {

struct StopRequest {
    std::optional<QString> type;
    double latitude = 0;
    double longitude = 0;
    qint64 radius = 0;
    double zoom = 0;
    // The publisher given to the store and this subject have to stay linked when the record moves
    // inside its vector, because tests answer older requests after newer ones were added.
    rx::PassthroughSubject<QByteArray, AnyError> answer;
};

struct ParkingRequest {
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    double latitude = 0;
    double longitude = 0;
    qint64 radius = 0;
    OrvelApi::Bounds bounds;
    double zoom = 0;
    double vehicleHeight = 0;
    rx::PassthroughSubject<QByteArray, AnyError> answer;
};

// Every request waits until the test answers or fails it.
class ManualMapDataSource final : public MapDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPointsOfInterest(const std::optional<QString>& type,
                                                                 double latitude, double longitude,
                                                                 qint64 radius, double zoom) override {
        // Requests are appended in call order, so stops[0] is the first fetch and the vector's
        // size is the number of fetches made. Tests use that size to prove that nothing was asked.
        stops.push_back(StopRequest{type, latitude, longitude, radius, zoom, {}});
        return stops.back().answer;
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParking(const std::optional<QString>& startTime,
                                                           const std::optional<QString>& endTime,
                                                           double latitude, double longitude, qint64 radius,
                                                           const OrvelApi::Bounds& bounds, double zoom,
                                                           double vehicleHeight) override {
        parking.push_back(
            ParkingRequest{startTime, endTime, latitude, longitude, radius, bounds, zoom, vehicleHeight, {}});
        return parking.back().answer;
    }

    // Sends the body and then the end of the stream, as a finished network request would. The
    // store's state changes only once the scheduler has run, so tests call runPending() before
    // looking at it.
    static void answer(const rx::PassthroughSubject<QByteArray, AnyError>& subject, const QByteArray& body) {
        subject.send(body);
        subject.complete(rx::Completion<AnyError>::finished());
    }
    static void fail(const rx::PassthroughSubject<QByteArray, AnyError>& subject, const AnyError& error) {
        subject.complete(rx::Completion<AnyError>::failed(error));
    }

    // A reference to an element holds only until the next request: push_back may move the records.
    // Read what is needed before triggering another fetch, or index again.
    std::vector<StopRequest> stops;
    std::vector<ParkingRequest> parking;
};

class ManualLocation final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return true; }
    // Starts without a position, which is the case where searches fall back to the map region. A
    // test sends a coordinate to make the traveller known and nullopt to lose them again.
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

class ManualConfigurationSource final : public LaunchConfigurationDataSource {
public:
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override {
        // A completed subject can deliver nothing more, so each fetch gets a new one. It replaces
        // the last, which means that only the newest fetch can be answered through `pending`.
        pending = rx::PassthroughSubject<LaunchConfiguration, AnyError>();
        return pending;
    }
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

class ManualFavouritesSource final : public FavouritesDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchFavourites() override {
        pending = rx::PassthroughSubject<QByteArray, AnyError>();
        return pending;
    }
    rx::AnyPublisher<QByteArray, AnyError> saveFavourites(const std::vector<Favouritable>&) override {
        // Saving succeeds at once with an empty body, so tests have to answer loads but not saves.
        return rx::Just<AnyError>(QByteArray());
    }
    rx::PassthroughSubject<QByteArray, AnyError> pending;
};

// A square region of `halfSpan` degrees each way around the centre (its search radius is half the
// box's diagonal, about 1400 m for 0.01 degrees at Melbourne's latitude).
inline MapRegion regionAt(double latitude, double longitude, double zoom, double halfSpan = 0.01) {
    // With the centre at -37.81, 144.96 and the default span, the visible box runs from -37.82,
    // 144.95 to -37.80, 144.97. The enlarged box doubles the span to 0.02 and runs from -37.83,
    // 144.94 to -37.79, 144.98.
    const Coordinate centre{latitude, longitude};
    const CoordinateBounds visible{{latitude + halfSpan, longitude + halfSpan},
                                   {latitude - halfSpan, longitude - halfSpan}};
    const double e = 2 * halfSpan;
    const CoordinateBounds enlarged{{latitude + e, longitude + e}, {latitude - e, longitude - e}};
    // Lists the corners north-west, south-west, south-east, north-east, with latitude in x and
    // longitude in y. The ring is left open: the first corner is not repeated.
    auto polygon = [&](double d) {
        return std::vector<QPointF>{{latitude + d, longitude - d},
                                    {latitude - d, longitude - d},
                                    {latitude - d, longitude + d},
                                    {latitude + d, longitude + d}};
    };
    return MapRegion(centre, visible, enlarged, zoom, polygon(halfSpan), polygon(e));
}

// Melbourne, Tuesday 12 March 2024, 10:00 local time.
inline QDateTime tuesdayMorning() {
    // Daylight saving is still on in Melbourne at this date, so the offset is +11:00 and the
    // instant is 23:00 UTC on Monday.
    return QDateTime(QDate(2024, 3, 12), QTime(10, 0), QTimeZone("Australia/Melbourne"));
}

struct MapStoreWorld {
    explicit MapStoreWorld(bool parkingEnabled = true, QString flavour = QStringLiteral("orvel"),
                           QTimeZone zone = QTimeZone("Australia/Melbourne")) {
        configuration = std::make_unique<LaunchConfigurationStore>(configurationSource, QStringLiteral("1.0"),
                                                                   QStringLiteral("1"), scheduler);
        LaunchConfiguration loaded;
        loaded.ios.minVersion = QStringLiteral("1.0");
        if (parkingEnabled) {
            // Without this block `features` stays unset, which is how a world with parking
            // switched off is made.
            loaded.features.emplace();
            loaded.features->parking.emplace();
        }
        // The subject is replaced when a fetch starts, so this reaches the configuration store
        // only because it has asked by now. The pending work must run before the map store is
        // built, or that store would start on a configuration not yet loaded.
        configurationSource.pending.send(loaded);
        configurationSource.pending.complete(rx::Completion<AnyError>::finished());
        scheduler.runPending();
        store = std::make_unique<MapStore>(data, location, *configuration, MapStoreType::publicTransport,
                                           parkingTime, offers, favourites, defaults, scheduler, clock,
                                           flavour, zone);
    }

    // A map store of the cycling kind over the same services, as the card coordinator makes for a
    // guided trip.
    std::shared_ptr<MapStore> cyclingStore() {
        // Takes the flavour "orvel" and the default time zone whatever the world was built with.
        // The result uses the world's services, so it has to go before the world does.
        return std::make_shared<MapStore>(data, location, *configuration, MapStoreType::cycling, parkingTime,
                                          offers, favourites, defaults, scheduler, clock,
                                          QStringLiteral("orvel"));
    }

    // Writes the region and lets the debounce pass.
    void settle(const MapRegion& region) {
        store->mapRegion = region;
        scheduler.advanceBy(std::chrono::milliseconds(200));
    }

    // Members are built from top to bottom and destroyed in reverse. The clock needs the
    // scheduler, the favourites need their two sources, and the store, being last, goes first
    // while its services still exist.
    QTemporaryDir dir;
    rx::VirtualScheduler scheduler;
    FakeClock clock{tuesdayMorning(), &scheduler};
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    ManualConfigurationSource configurationSource;
    std::unique_ptr<LaunchConfigurationStore> configuration;
    ManualMapDataSource data;
    ManualLocation location;
    ManualFavouritesSource favouritesSource;
    NoFavouritesBackend stopsSource; // saved stops' details and departures, never answered
    FavouriteManager favourites{favouritesSource, stopsSource.stops(), scheduler};
    ParkingTimeStore parkingTime{clock};
    OfferDiscountStore offers;
    std::unique_ptr<MapStore> store;
};

// One parking feature at the given position. `extra` is added to the properties.
inline QByteArray parkingFeature(const char* type, const char* id, double latitude, double longitude,
                                 const QByteArray& extra = {}) {
    // `extra` is a piece of JSON without a leading comma, such as "cost":4. Type "off_street" with
    // id "7" comes back from the store as the point id off_street_7.
    QByteArray properties =
        QByteArray(R"("type":")") + type + R"(","id":")" + id + R"(","parking-availability":"vacancies")";
    if (!extra.isEmpty())
        properties += ',' + extra;
    // GeoJSON puts longitude before latitude, the reverse of this function's arguments. Seventeen
    // digits bring a double back unchanged, so tests can compare positions exactly.
    return QByteArray(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[)") +
           QByteArray::number(longitude, 'g', 17) + ',' + QByteArray::number(latitude, 'g', 17) +
           R"(]},"properties":{)" + properties + "}}";
}

// An empty list gives "features":[], which is a valid answer with no results and not an unreadable
// one.
inline QByteArray featureCollection(const QList<QByteArray>& features) {
    return R"({"type":"FeatureCollection","features":[)" + features.join(',') + "]}";
}

} // namespace orvel::test
