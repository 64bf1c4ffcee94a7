#pragma once

#include "app/backend/AnyError.h"
#include "app/model/Departures.h"
#include "platform/reactive/AnyPublisher.h"

namespace orvel {

// What the timetable store asks of the backend: the stops of one run, by the path the backend
// gave with the departure.
class DepartureTimetableDataSource {
public:
    virtual ~DepartureTimetableDataSource() = default;
    virtual rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString& path) = 0;
};

} // namespace orvel
