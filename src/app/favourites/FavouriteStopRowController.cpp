/*
 * Keeps one dashboard row in step with the manager's favourite stops. A new manager, a new index
 * or a change of either manager list leads to rebind(), which looks up the stop by index and its
 * departures store by id, then subscribes to that store's rows. Choosing a chip goes through
 * doFocusOnRoute(), which refetches for one route, and the row's departure changes when the store
 * publishes its rows.
 */
#include "FavouriteStopRowController.h"

#include "FavouriteManager.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/ScheduledDepartureListItem.h"
#include "stops/ScheduledDeparturesStore.h"

#include <QVariantMap>

namespace orvel {

FavouriteStopRowController::FavouriteStopRowController(QObject* parent)
    : QObject(parent) {}

FavouriteStopRowController::~FavouriteStopRowController() = default;

void FavouriteStopRowController::setManager(FavouriteManager* manager) {
    if (m_manager == manager)
        return;
    // The old manager's signals must go first, or they would keep calling rebind() on this row.
    disconnect(m_stopsConnection);
    disconnect(m_storesConnection);
    m_manager = manager;
    if (manager) {
        m_stopsConnection = connect(manager, &FavouriteManager::favouritePOIItemsChanged, this,
                                    &FavouriteStopRowController::rebind);
        m_storesConnection = connect(manager, &FavouriteManager::favouritePOIItemsStoreChanged, this,
                                     &FavouriteStopRowController::rebind);
    }
    rebind();
}

void FavouriteStopRowController::setIndex(int index) {
    if (m_index == index)
        return;
    m_index = index;
    rebind();
}

void FavouriteStopRowController::rebind() {
    // Both locals stay empty without a manager, with a negative index or with one past the end, so
    // the row falls back to an empty stop and no departures.
    PointOfInterest stop;
    std::shared_ptr<ScheduledDeparturesStore> departures;
    if (m_manager && m_index >= 0) {
        const auto& stops = m_manager->favouritePOIItems.get();
        if (std::size_t(m_index) < stops.size()) {
            stop = stops[std::size_t(m_index)];
            for (const auto& store : m_manager->favouritePOIItemsStore.get())
                if (store && store->pointOfInterestId == stop.id) {
                    departures = store->scheduledDeparturesStore;
                    break;
                }
        }
    }
    // Compared before the move below overwrites m_stop. When only the stop's details changed, the
    // id is equal and the chosen chip stays.
    const bool sameStop = stop.id == m_stop.id;
    m_stop = std::move(stop);
    if (!sameStop)
        m_activeFilter = 0; // a new row starts on its first chip
    // The same store keeps its subscription and current departure. For another one the old
    // subscription is cancelled before m_departure is cleared, so rows of the previous stop cannot
    // land in this one.
    if (departures != m_departures) {
        m_departures = departures;
        m_departuresToken.cancel();
        m_departure.reset();
        if (m_departures)
            m_departuresToken = m_departures->scheduledDepartures.publisher().sink(
                rx::weakly(this, [](FavouriteStopRowController& self,
                                    const std::vector<ScheduledDeparturesStore::Row>& rows) {
                    self.m_departure = rows.empty() ? nullptr : rows.front();
                    Q_EMIT self.departureChanged();
                }));
        Q_EMIT departureChanged();
    }
    Q_EMIT stopChanged();
    Q_EMIT chipsChanged();
}

const std::vector<Route>& FavouriteStopRowController::chipRoutes() const {
    return m_stop.favouritedRoutes.empty() ? m_stop.routes : m_stop.favouritedRoutes;
}

QVariantList FavouriteStopRowController::chips() const {
    QVariantList list;
    int position = 0;
    for (const Route& route : chipRoutes()) {
        list.append(QVariantMap{{QStringLiteral("position"), position},
                                {QStringLiteral("name"), route.name},
                                {QStringLiteral("hexColor"), route.hexColor},
                                {QStringLiteral("nightService"), route.nightService},
                                {QStringLiteral("filled"), position == m_activeFilter}});
        ++position;
    }
    return list;
}

void FavouriteStopRowController::doFocusOnRoute(int position) {
    const auto& routes = chipRoutes();
    if (position < 0 || std::size_t(position) >= routes.size() || !m_departures)
        return;
    const Route route = routes[std::size_t(position)];
    m_departures->filteredRouteIds = std::vector<QString>{route.id};
    m_departures->isLoading = true;
    m_departures->fetchScheduledDepartures(m_departures->filteredRouteIds.get());
    // The subscription made in rebind() sees the empty list and sets the departure to null until
    // new rows come.
    m_departures->scheduledDepartures = std::vector<ScheduledDeparturesStore::Row>{};
    // Finds the first route equal to the chosen one: if the chips were A, B, A, position 2 would
    // fill chip 0.
    const auto first = std::find(routes.begin(), routes.end(), route);
    m_activeFilter = first == routes.end() ? 0 : int(first - routes.begin());
    Q_EMIT chipsChanged();
}

} // namespace orvel

#include "moc_FavouriteStopRowController.cpp"
