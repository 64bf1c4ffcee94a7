#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

namespace orvel {

// One batch of breadcrumbs recorded during guidance, as the backend client uploads it.
struct LocationBatch {
    QString mainRouteId;              // the trip's main route id: goes into the upload address
    QString routeId;                  // the route guided when the batch was recorded
    qint64 reRouteIndex = 0;          // how many reroutes came before
    std::vector<QJsonObject> locations; // one JSON-ready object per recorded position, sent unchanged
};

} // namespace orvel
