#include "stops/ScheduledDeparturesStore.h"

namespace orvel {

ScheduledDeparturesStore::ScheduledDeparturesStore(QString id, std::vector<QString> routeIds, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , filteredRouteIds(std::move(routeIds)) {}

} // namespace orvel
