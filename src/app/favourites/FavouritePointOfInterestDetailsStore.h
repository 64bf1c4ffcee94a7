#pragma once

#include "app/backend/AnyError.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/PointOfInterest.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class FavouriteManager;
class PointOfInterestDetailsDataSource;
class ScheduledDeparturesStore;
namespace rx {
class Scheduler;
}

// One favourite stop as the dashboard follows it: the stop's details fetched from the backend (put
// in place of the placeholder the favourites document left in the manager), the route filter whose
// departures show, and the stop's departures store. Main thread.
class FavouritePointOfInterestDetailsStore : public QObject {
    Q_OBJECT

public:
    // Builds the departures store of a stop, fed with the store's route filter.
    using DeparturesFactory = std::function<std::shared_ptr<ScheduledDeparturesStore>(
        const QString& pointOfInterestId, rx::AnyPublisher<std::vector<Route>, rx::Never> routesFilters)>;

    // Starts fetching the stop's details at once. `manager` is the favourites manager whose
    // placeholder stop the fetched one replaces (none: nothing is replaced).
    FavouritePointOfInterestDetailsStore(QString pointOfInterestId,
                                         PointOfInterestDetailsDataSource& dataSource,
                                         std::vector<Route> favouriteRoutes, FavouriteManager* manager,
                                         rx::Scheduler& scheduler, const DeparturesFactory& departures,
                                         QObject* parent = nullptr);
    ~FavouritePointOfInterestDetailsStore() override;

    QString pointOfInterestId;
    // The fetched stop with its chosen routes filled in; none until the first answer.
    rx::Published<std::optional<PointOfInterest>> pointOfInterest;
    // The routes whose departures show; empty means every route of the stop.
    rx::Published<std::vector<Route>> selectedRoutesFilters;
    // The routes saved with the favourite (from the document they carry only their ids).
    std::vector<Route> favouriteRoutes;
    // The fetched stop as a place, for routing to it.
    rx::Published<std::shared_ptr<const LocationSearchResult>> locationSearchResult;
    // The last details error; none while a request runs or after a success.
    rx::CurrentValueSubject<std::optional<AnyError>> presentErrorAlertPublisher{std::nullopt};
    // Always present: the stop's departures.
    std::shared_ptr<ScheduledDeparturesStore> scheduledDeparturesStore;

    // (Re)fetches the stop; a request still running is cancelled first.
    void fetchDetails();
    // Cancels the running details request, if any.
    void cancelFetch() { fetchDetailsCancellable.cancel(); }
    // The running details request.
    rx::AnyCancellable fetchDetailsCancellable;

    // The saved routes as the fetched stop lists them: the stop's routes (its favourited routes
    // when it carries them) whose id was saved, in the stop's order, followed by the saved ids the
    // stop did not list, so a choice is never lost by a fetch.
    static std::vector<Route> chosenRoutes(const PointOfInterest& fetched, const std::vector<Route>& saved);

private:
    void received(const PointOfInterest& stop, const Geometry& geometry);

    PointOfInterestDetailsDataSource& m_dataSource;
    QPointer<FavouriteManager> m_manager;
    rx::Scheduler& m_scheduler;
};

} // namespace orvel
