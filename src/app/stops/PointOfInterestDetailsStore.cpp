#include "stops/PointOfInterestDetailsStore.h"

#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/model/GeoJSONDecoder.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/ScheduledDeparturesStore.h"

namespace orvel {

PointOfInterestDetailsStore::PointOfInterestDetailsStore(QString id,
                                                         PointOfInterestDetailsDataSource& dataSource,
                                                         rx::Scheduler& scheduler,
                                                         std::vector<Route> selectedRoutes,
                                                         std::vector<Route> favourites, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , selectedRoutesFilters(std::move(selectedRoutes))
    , favouriteRoutes(std::move(favourites))
    , m_dataSource(dataSource)
    , m_scheduler(scheduler) {
    pointOfInterest.setNotify([this] { Q_EMIT pointOfInterestChanged(); });
    isLoadingProperty.setNotify([this] { Q_EMIT isLoadingChanged(); });
    std::vector<QString> routeIds;
    for (const Route& route : selectedRoutesFilters)
        routeIds.push_back(route.id);
    scheduledDeparturesStore =
        std::make_shared<ScheduledDeparturesStore>(pointOfInterestId, std::move(routeIds));
    fetchDetails();
}

PointOfInterestDetailsStore::~PointOfInterestDetailsStore() = default;

void PointOfInterestDetailsStore::fetchDetails() {
    isLoadingProperty = true;
    error = std::nullopt;
    fetchDetailsCancellable =
        m_dataSource.fetchPointOfInterestDetails(pointOfInterestId)
            .receiveOn(m_scheduler)
            .sink(
                rx::weakly(this,
                           [](PointOfInterestDetailsStore& self, const rx::Completion<AnyError>& completion) {
                               self.isLoadingProperty = false;
                               // A cancelled request is not an error worth showing.
                               if (completion.failure && !completion.failure->isCancellation())
                                   self.error = *completion.failure;
                           }),
                rx::weakly(this, [](PointOfInterestDetailsStore& self, const QByteArray& body) {
                    auto decoded = GeoJSONDecoder::decodePointOfInterest(body);
                    if (decoded.ok())
                        self.pointOfInterest = decoded.value().properties;
                    else
                        self.error = AnyError(decoded.error());
                }));
}

} // namespace orvel
