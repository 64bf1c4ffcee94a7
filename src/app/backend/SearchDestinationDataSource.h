#pragma once

#include "app/backend/AnyError.h"
#include "app/common/Coordinate.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>

#include <optional>

namespace orvel {

// What the destination search asks of the backend: places matching a text, raw GeoJSON.
class SearchDestinationDataSource {
public:
    virtual ~SearchDestinationDataSource() = default;
    virtual rx::AnyPublisher<QByteArray, AnyError>
    searchDestinationsData(const QString& searchText,
                           const std::optional<Coordinate>& proximityCoordinate) = 0;
};

} // namespace orvel
