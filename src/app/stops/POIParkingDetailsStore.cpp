/*
 * Fetches the details of one parking place for the time span held in the shared parking time
 * store, then decodes and publishes them. A request starts on construction and again on each
 * fetchDetails call; it ends in parking or in error, with the loading flag around it.
 * updateParking lays newer search figures over details that are already loaded, without a request.
 */
#include "stops/POIParkingDetailsStore.h"

#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

POIParkingDetailsStore::POIParkingDetailsStore(
    QString id, POIParkingType type, QString url, ParkingTimeStore& parkingTimeStore,
    POIParkingDetailsDataSource& dataSource, const UserLocationDataSource& usersLocationDataSource,
    rx::Scheduler& scheduler, std::shared_ptr<const LocationSearchResult> searchResult, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , parkingType(type)
    , detailUrl(std::move(url))
    , selectedSearchResult(std::move(searchResult))
    , m_parkingTimeStore(parkingTimeStore)
    , m_dataSource(dataSource)
    , m_usersLocationDataSource(usersLocationDataSource)
    , m_scheduler(scheduler) {
    parking.setNotify([this] { Q_EMIT parkingChanged(); });
    isLoadingProperty.setNotify([this] { Q_EMIT isLoadingChanged(); });
    // Comes last because it reads the members set above and raises the loading flag, whose notify
    // hook must be in place.
    fetchDetails();
}

POIParkingDetailsStore::~POIParkingDetailsStore() = default;

void POIParkingDetailsStore::fetchDetails() {
    // The dates are read at the time of the call, so a later change of the time span needs another
    // fetchDetails to take effect.
    const DateFormatter formatter = OrvelDateFormatters::API::requestOut();
    const QString start = percentEncodedComponent(formatter.string(m_parkingTimeStore.startDate.get()));
    const QString end = percentEncodedComponent(formatter.string(m_parkingTimeStore.endDate.get()));
    std::optional<double> latitude;
    std::optional<double> longitude;
    // A chosen search result takes precedence over the user's own position. With neither, both
    // coordinates stay absent; they are never set singly.
    if (selectedSearchResult) {
        latitude = selectedSearchResult->geometry().latitude;
        longitude = selectedSearchResult->geometry().longitude;
    } else if (const auto& user = m_usersLocationDataSource.usersLocation().value()) {
        latitude = user->latitude;
        longitude = user->longitude;
    }
    // Only the old error is cleared here; details loaded earlier stay published while the new
    // request runs.
    isLoadingProperty = true;
    error = std::nullopt;
    fetchDetailsCancellable =
        m_dataSource
            .fetchPOIParkingDetails(pointOfInterestId, toRaw(parkingType), start, end, latitude, longitude)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [](POIParkingDetailsStore& self, const rx::Completion<AnyError>& completion) {
                                 // Runs on success as well as on failure, so the flag drops either
                                 // way.
                                 self.isLoadingProperty = false;
                                 // A cancelled request is not an error worth showing.
                                 if (completion.failure && !completion.failure->isCancellation())
                                     self.error = *completion.failure;
                             }),
                  rx::weakly(this, [](POIParkingDetailsStore& self, const QByteArray& body) {
                      // A body that cannot be decoded ends in the same error field as a failed
                      // request and leaves the former parking in place.
                      auto decoded = decodePOIParking(body);
                      if (decoded.ok())
                          self.parking = decoded.value();
                      else
                          self.error = AnyError(decoded.error());
                  }));
}

// Does nothing until details have loaded, as there is nothing to lay the figures over. The changes
// are made on a copy that is published once, so observers do not see a new cost beside old bay
// counts. A later fetch replaces these figures.
void POIParkingDetailsStore::updateParking(const POIParkingAnnotation& searchPoi) {
    if (!parking.get())
        return;
    POIParking updated = *parking.get();
    updated.cost = searchPoi.cost;
    updated.numOfBays = searchPoi.numOfBays;
    updated.freeBays = searchPoi.freeBays;
    parking = std::move(updated);
}

} // namespace orvel
