#pragma once

#include "platform/json/Value.h"

#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace orvel {

// A GeoJSON point: coordinates as received (longitude first), with latitude, longitude and an
// optional altitude taken from them.
struct Geometry {
    std::vector<double> coordinates{0.0, 0.0};
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;

    static Geometry fromPosition(double latitude, double longitude) {
        return Geometry{{longitude, latitude}, latitude, longitude, std::nullopt};
    }

    // {"type": "Point", "coordinates": [longitude, latitude]}; the altitude is never written.
    QJsonObject toJson() const;

    // Latitude, longitude and altitude only; the coordinate list takes no part.
    friend bool operator==(const Geometry& a, const Geometry& b) {
        return a.latitude == b.latitude && a.longitude == b.longitude && a.altitude == b.altitude;
    }
};

// Reads a point object: "type" must be exactly "Point" (else "invalid type <type>"), "coordinates"
// an array of at least two numbers (else "invalid coordinates").
json::Decoded<Geometry> decodeGeometry(const json::Value& value);

// The any-JSON readers. Objects: each member as the first kind that fits of boolean, string,
// 64-bit integer, double, object, array; nulls are left out. Arrays: boolean, double, string,
// object, array (so whole numbers are doubles inside arrays); nulls are skipped. A non-object or
// non-array gives an empty result.
QVariantMap readAnyObject(const json::Value& value);
QVariantList readAnyArray(const json::Value& value);

} // namespace orvel
