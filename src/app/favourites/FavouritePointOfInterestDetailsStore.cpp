/*
 * Keeps one saved stop up to date by fetching its details and merging them with the routes the
 * traveller saved. Construction builds the departures store and then starts the request; each
 * later fetchDetails() replaces the request before it. An answer is decoded from GeoJSON and
 * passed to received(), which updates the manager's list first and this store's own published stop
 * and place after it. Transport and decoding failures both end in presentErrorAlertPublisher and
 * leave the last published stop in place.
 */
#include "FavouritePointOfInterestDetailsStore.h"

#include "FavouriteManager.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/common/DebugLog.h"
#include "app/model/GeoJSONDecoder.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/ScheduledDeparturesStore.h"

#include <algorithm>

namespace orvel {

FavouritePointOfInterestDetailsStore::FavouritePointOfInterestDetailsStore(
    QString id, PointOfInterestDetailsDataSource& dataSource, std::vector<Route> routes,
    FavouriteManager* manager, rx::Scheduler& scheduler, const DeparturesFactory& departures, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , favouriteRoutes(std::move(routes))
    , m_dataSource(dataSource)
    , m_manager(manager)
    , m_scheduler(scheduler) {
    // The factory receives the filter's publisher, not a snapshot, so later changes to
    // selectedRoutesFilters can reach the departures store. It must be callable, since an empty
    // std::function throws here.
    scheduledDeparturesStore = departures(pointOfInterestId, selectedRoutesFilters.publisher());
    fetchDetails();
}

FavouritePointOfInterestDetailsStore::~FavouritePointOfInterestDetailsStore() {
    fetchDetailsCancellable.cancel();
    print(QStringLiteral("deinit PointOfInterestDetailsStore"));
}

std::vector<Route> FavouritePointOfInterestDetailsStore::chosenRoutes(const PointOfInterest& fetched,
                                                                      const std::vector<Route>& saved) {
    const std::vector<Route>& listed =
        fetched.favouritedRoutes.empty() ? fetched.routes : fetched.favouritedRoutes;
    const auto isSaved = [&](const QString& id) {
        return std::any_of(saved.begin(), saved.end(), [&](const Route& route) { return route.id == id; });
    };
    // With listed routes A, B, C and saved C, X, A the result is A, C, X: the first loop takes A
    // and C as fetched, in the stop's order, and the second appends X as saved. Both loops check
    // `chosen` first, so a repeated id appears once.
    std::vector<Route> chosen;
    for (const Route& route : listed)
        if (isSaved(route.id) &&
            std::none_of(chosen.begin(), chosen.end(), [&](const Route& r) { return r.id == route.id; }))
            chosen.push_back(route);
    for (const Route& route : saved)
        if (std::none_of(chosen.begin(), chosen.end(), [&](const Route& r) { return r.id == route.id; }))
            chosen.push_back(route);
    return chosen;
}

void FavouritePointOfInterestDetailsStore::fetchDetails() {
    fetchDetailsCancellable.cancel();
    presentErrorAlertPublisher.send(std::nullopt);
    fetchDetailsCancellable =
        m_dataSource.fetchPointOfInterestDetails(pointOfInterestId)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(
                      this,
                      [](FavouritePointOfInterestDetailsStore& self, const rx::Completion<AnyError>& end) {
                          // A cancelled request is not an error to show. A normal finish has no
                          // failure and needs nothing here, as the other callback handles the
                          // body.
                          if (!end.failure || end.failure->isCancellation())
                              return;
                          print(QStringLiteral("Error : ") + end.failure->description());
                          self.presentErrorAlertPublisher.send(*end.failure);
                      }),
                  rx::weakly(this, [](FavouritePointOfInterestDetailsStore& self, const QByteArray& body) {
                      auto decoded = GeoJSONDecoder::decodePointOfInterest(body);
                      if (!decoded.ok()) {
                          const AnyError error(decoded.error());
                          print(QStringLiteral("Error : ") + error.description());
                          self.presentErrorAlertPublisher.send(error);
                          return;
                      }
                      self.received(decoded.value().properties, decoded.value().geometry);
                  }));
}

void FavouritePointOfInterestDetailsStore::received(const PointOfInterest& fetched,
                                                    const Geometry& geometry) {
    PointOfInterest stop = fetched;
    stop.favouritedRoutes = chosenRoutes(fetched, favouriteRoutes);
    stop.isFavourite = true;
    if (m_manager) {
        std::vector<PointOfInterest> stops = m_manager->favouritePOIItems.get();
        const auto placeholder = std::find_if(stops.begin(), stops.end(),
                                              [&](const PointOfInterest& s) { return s.id == fetched.id; });
        // Only the placeholder made from the document is replaced: a stop with routes is already
        // the fetched one or came from the stop card.
        if (placeholder != stops.end() && placeholder->routes.empty()) {
            *placeholder = stop;
            // The list is edited as a copy and assigned whole, so the change goes through
            // Published once. A fetched stop that itself has no routes still counts as a
            // placeholder, and the next fetch replaces it again.
            m_manager->favouritePOIItems = std::move(stops);
        }
    }
    pointOfInterest = stop;
    locationSearchResult =
        std::make_shared<const DestinationResult>(stop.id, geometry, stop.name, stop.address, QString());
}

} // namespace orvel

#include "moc_FavouritePointOfInterestDetailsStore.cpp"
