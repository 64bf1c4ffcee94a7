#pragma once

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/FavouritesDataSource.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LocationBatch.h"
#include "app/backend/MapDataSource.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/backend/SearchDestinationDataSource.h"
#include "app/backend/TBTFeedbackDataSource.h"
#include "platform/net/HttpRequest.h"

#include <memory>
#include <optional>

namespace orvel {

class Clock;
class IdentityProviding;
class NetworkRequestManager;
class UserStore;
namespace net {
class HttpClient;
}
namespace rx {
class Scheduler;
}

// The app's one client of its backend. Every request carries the common headers; the favourites
// calls carry a bearer token obtained by exchanging the identity service's ID token. Every
// operation answers a deferred publisher (nothing is sent until it is subscribed, each
// subscription sends again), except the breadcrumb and feedback posts, which are sent once when
// called and replay their outcome to every subscriber. Main thread only.
class NetworkManager final : public MapDataSource,
                             public PointOfInterestDetailsDataSource,
                             public POIParkingDetailsDataSource,
                             public ScheduledDeparturesDataSource,
                             public DepartureTimetableDataSource,
                             public SearchDestinationDataSource,
                             public JourneySearchDataSource,
                             public TBTFeedbackDataSource,
                             public FavouritesDataSource,
                             public LaunchConfigurationDataSource {
public:
    // What the headers say about this device: an id per app maker and device (none when the
    // device has no stable id), and the device model.
    struct Device {
        std::optional<QString> vendorId; // upper-case UUID text
        QString model;
        static Device current();
    };

    // `runner` sends the requests; `scheduler` is the main loop (token results and the
    // signed-out subscription are received there); `clock` stamps "recordedTimestamp".
    NetworkManager(std::shared_ptr<NetworkRequestManager> runner, UserStore& userStore,
                   IdentityProviding& identity, Clock& clock, rx::Scheduler& scheduler,
                   std::optional<net::HttpHeaders> additionalHeaders = {}, Device device = Device::current());
    ~NetworkManager() override;
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // The shared client on the shared HTTP client (pinned to the backend's key), the shared
    // session store and the shared identity provider.
    static NetworkManager& sharedInstance();
    static void setSharedInstanceForTesting(NetworkManager* manager);

    // The header set of every request, built afresh on each call.
    net::HttpHeaders headers() const;
    // The breadcrumb and feedback variant: real seconds in "recordedTimestamp", and the device,
    // session, user and route ids written last.
    net::HttpHeaders makeHeaderForRouteTracking() const;

    // The bearer token for the signed-in user: the one remembered for the current ID token, or a
    // new exchange. Fails with unauthorized at once when nobody is signed in. The signed-in check
    // and the ID-token request happen now, at the call.
    rx::AnyPublisher<QString, AnyError> establishUserAuthentication();
    // `request` with "Authorization: Bearer <token>" added, delivered on the main loop.
    rx::AnyPublisher<net::HttpRequest, AnyError> establishUserAuthentication(const net::HttpRequest& request);

    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override;
    rx::AnyPublisher<QByteArray, AnyError> fetchPointsOfInterest(const std::optional<QString>& type,
                                                                 double latitude, double longitude,
                                                                 qint64 radius, double zoom) override;
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParking(const std::optional<QString>& startTime,
                                                           const std::optional<QString>& endTime,
                                                           double latitude, double longitude, qint64 radius,
                                                           const OrvelApi::Bounds& bounds, double zoom,
                                                           double vehicleHeight) override;
    rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString& id) override;
    rx::AnyPublisher<QByteArray, AnyError>
    fetchPOIParkingDetails(const QString& parkingId, const QString& type,
                           const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                           std::optional<double> latitude, std::optional<double> longitude) override;
    rx::AnyPublisher<ScheduledDepartures, AnyError> fetchScheduledDepartures(const QString& pointOfInterestId,
                                                                             const QStringList& routeIds,
                                                                             qint64 limit) override;
    rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString& path) override;
    rx::AnyPublisher<QByteArray, AnyError>
    searchDestinationsData(const QString& searchText,
                           const std::optional<Coordinate>& proximityCoordinate) override;
    rx::AnyPublisher<QByteArray, AnyError> searchPlaceData(const Coordinate& coordinate);
    rx::AnyPublisher<JourneyRoutes, AnyError>
    searchJourneyPlanner(const Coordinate& fromCoordinate, const Coordinate& toCoordinate,
                         const QString& transportTypes, const std::optional<QDateTime>& departingAt,
                         const std::optional<QDateTime>& arrivingBy, SortType sortType) override;
    // Sent now; the returned publisher replays the outcome of that one request.
    rx::AnyPublisher<QByteArray, AnyError> trackUserLocation(const LocationBatch& locationBatch);
    // Sent now for the trip in progress; without one it fails with invalidURL and sends nothing.
    rx::AnyPublisher<QByteArray, AnyError> feedback(int score, const QString& code,
                                                    const QString& comment) override;
    rx::AnyPublisher<QByteArray, AnyError> fetchFavourites() override;
    rx::AnyPublisher<QByteArray, AnyError>
    saveFavourites(const std::vector<Favouritable>& favourites) override;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace orvel
