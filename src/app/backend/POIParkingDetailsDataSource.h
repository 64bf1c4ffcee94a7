#pragma once

#include "app/backend/AnyError.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>

#include <optional>

namespace orvel {

// What the parking details store asks of the backend: one car park or street segment, raw.
class POIParkingDetailsDataSource {
public:
    virtual ~POIParkingDetailsDataSource() = default;
    // The times come percent-encoded by the caller.
    virtual rx::AnyPublisher<QByteArray, AnyError>
    fetchPOIParkingDetails(const QString& parkingId, const QString& type,
                           const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                           std::optional<double> latitude, std::optional<double> longitude) = 0;
};

} // namespace orvel
