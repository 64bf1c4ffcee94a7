#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/SortType.h"
#include "app/common/Coordinate.h"
#include "app/model/JourneyRoutes.h"
#include "platform/reactive/AnyPublisher.h"

#include <QDateTime>

#include <optional>

namespace orvel {

// What the journey search and the rerouting of guidance ask of the backend.
class JourneySearchDataSource {
public:
    virtual ~JourneySearchDataSource() = default;
    // At least one of the two times must be given.
    virtual rx::AnyPublisher<JourneyRoutes, AnyError>
    searchJourneyPlanner(const Coordinate& fromCoordinate, const Coordinate& toCoordinate,
                         const QString& transportTypes, const std::optional<QDateTime>& departingAt,
                         const std::optional<QDateTime>& arrivingBy, SortType sortType) = 0;
};

} // namespace orvel
