#pragma once

#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>

#include <vector>

namespace orvel {

// The departures of one stop, as far as the stop card's route filter drives them: the route ids
// the departures are limited to (empty: every route). The departures list and its polling come
// with the stop details screen.
class ScheduledDeparturesStore : public QObject {
    Q_OBJECT

public:
    ScheduledDeparturesStore(QString pointOfInterestId, std::vector<QString> filteredRouteIds,
                             QObject* parent = nullptr);

    const QString pointOfInterestId;
    rx::Published<std::vector<QString>> filteredRouteIds;
};

} // namespace orvel
