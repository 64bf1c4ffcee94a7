#pragma once

#include "app/backend/AnyError.h"
#include "app/model/Departures.h"
#include "platform/reactive/AnyPublisher.h"

#include <QStringList>

namespace orvel {

// What the departures store asks of the backend: the next departures of a stop.
class ScheduledDeparturesDataSource {
public:
    virtual ~ScheduledDeparturesDataSource() = default;
    virtual rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString& pointOfInterestId, const QStringList& routeIds, qint64 limit) = 0;
};

} // namespace orvel
