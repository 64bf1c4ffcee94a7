#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/OrvelApi.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>

#include <optional>

namespace orvel {

// What the map store asks of the backend: stops and parking around a region, as raw answers.
class MapDataSource {
public:
    virtual ~MapDataSource() = default;
    virtual rx::AnyPublisher<QByteArray, AnyError> fetchPointsOfInterest(const std::optional<QString>& type,
                                                                         double latitude, double longitude,
                                                                         qint64 radius, double zoom) = 0;
    // The times come percent-encoded; a vehicle height below 1 means no height filter.
    virtual rx::AnyPublisher<QByteArray, AnyError>
    fetchPOIParking(const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                    double latitude, double longitude, qint64 radius, const OrvelApi::Bounds& bounds,
                    double zoom, double vehicleHeight) = 0;
};

} // namespace orvel
