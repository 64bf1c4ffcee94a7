#pragma once

#include "app/backend/AnyError.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>

namespace orvel {

// What the stop details store asks of the backend: one stop as a raw GeoJSON answer.
class PointOfInterestDetailsDataSource {
public:
    virtual ~PointOfInterestDetailsDataSource() = default;
    virtual rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString& id) = 0;
};

} // namespace orvel
