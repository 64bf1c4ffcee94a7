#pragma once

#include "app/backend/LocationBatch.h"
#include "app/common/Coordinate.h"
#include "app/model/Direction.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

namespace orvel {

// Records one breadcrumb into `batch`: the ids are always taken; a record is appended only when a
// position with a non-negative accuracy is known. The record:
// {"recordedTimestamp": "yyyy-MM-dd'T'HH:mm:ssZZZZZ" in the device zone (fixed POSIX digits and
//  Gregorian calendar), "location": {"latitude", "longitude", "gpsQualityHdop"},
//  "speedAverageKph": the speed when above 0, else 0, "currentDirectionStep": the step's JSON}.
void trackLocation(LocationBatch& batch, const QString& routeId, qint64 reRouteIndex,
                   const Direction& direction, const std::optional<Coordinate>& position,
                   const QDateTime& now);

// The stored form of a batch: {"mainRouteId", "routeId", "reRouteIndex", "locations"}.
QVariantMap toStoredValue(const LocationBatch& batch);
// A batch read back from its stored form; nothing when a key is missing or of another type.
std::optional<LocationBatch> locationBatchFromStoredValue(const QVariant& value);

} // namespace orvel
