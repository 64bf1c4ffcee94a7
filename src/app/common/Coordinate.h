#pragma once

#include "platform/foundation/Result.h"
#include "platform/json/DecodeError.h"

#include <QJsonObject>
#include <QString>

namespace orvel {

namespace json {
class Value;
}

// Why a value could not be written as JSON (a number JSON cannot hold, such as NaN).
struct JsonEncodingError {
    QString path;
    QString message;
    friend bool operator==(const JsonEncodingError&, const JsonEncodingError&) = default;
};

// A position with the speed and accuracy of the fix behind it. -1 in `speed` and
// `horizontalAccuracy` means no fix stands behind the position (a decoded or typed-in place).
struct Coordinate {
    double latitude = 0;            // degrees, north positive
    double longitude = 0;           // degrees, east positive
    double speed = -1;              // km/h; negative when the fix had no valid speed
    double horizontalAccuracy = -1; // metres

    // Equal positions are equal coordinates: speed and accuracy take no part, and a coordinate
    // holding NaN equals nothing.
    friend bool operator==(const Coordinate& a, const Coordinate& b) {
        return a.latitude == b.latitude && a.longitude == b.longitude;
    }
};

// {"latitude", "longitude", "speed", "horizontalAccuracy"}, all four always written. A field that
// is not a finite number cannot be written and fails.
// The position as "latitude,longitude" in the shortest decimals that read back the same:
// "-37.8,144.9".
QString positionText(const Coordinate& coordinate);

Result<QJsonObject, JsonEncodingError> toJson(const Coordinate& coordinate);

// Reads "latitude" and "longitude" (both required numbers); "speed" and "horizontalAccuracy" are
// never read and come back as -1, so a stored coordinate keeps only its position.
json::Decoded<Coordinate> decodeCoordinate(const json::Value& value);

} // namespace orvel
