#pragma once

#include "platform/json/Value.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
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

    // Why a point object was refused, with what was received: the "type" text that is not
    // "Point", or the coordinate list that holds fewer than two values.
    struct GeometryError {
        enum class Case { invalidType, invalidCoordinates };
        Case kind = Case::invalidType;
        QString type;
        std::vector<double> coordinates;

        static GeometryError invalidType(QString type) { return {Case::invalidType, std::move(type), {}}; }
        static GeometryError invalidCoordinates(std::vector<double> coordinates) {
            return {Case::invalidCoordinates, {}, std::move(coordinates)};
        }
        friend bool operator==(const GeometryError&, const GeometryError&) = default;
    };
};

// The geometry error a decoding failure carries, when a point object was refused; the failures of
// the records around a point pass it on unchanged.
std::optional<Geometry::GeometryError> geometryError(const json::DecodeError& error);

// Reads a point object: "type" must be exactly "Point" (else "invalid type <type>"), "coordinates"
// an array of at least two numbers (else "invalid coordinates"); both failures carry their
// GeometryError.
json::Decoded<Geometry> decodeGeometry(const json::Value& value);

// The any-JSON readers. Objects: each member as the first kind that fits of boolean, string,
// 64-bit integer, double, object, array; nulls are left out. Arrays: boolean, double, string,
// object, array (so whole numbers are doubles inside arrays); nulls are skipped. A non-object or
// non-array gives an empty result.
QVariantMap readAnyObject(const json::Value& value);
QVariantList readAnyArray(const json::Value& value);

} // namespace orvel

Q_DECLARE_METATYPE(orvel::Geometry::GeometryError)
