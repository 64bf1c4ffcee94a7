/*
 * Reads and writes GeoJSON points, and turns free-form JSON objects and arrays into Qt variant
 * maps and lists. A refused point carries a GeometryError in the detail of its DecodeError, where
 * geometryError finds it again. The free-form readers call each other through readAnyMember, so
 * nesting is followed to its full depth.
 */
#include "app/model/Geometry.h"

#include "platform/json/Decoder.h"

#include <QJsonArray>

namespace orvel {

using json::DecodeError;
using json::Decoder;
using json::Value;

QJsonObject Geometry::toJson() const {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                       {QStringLiteral("coordinates"), QJsonArray{longitude, latitude}}};
}

namespace {

void refuse(Decoder& d, std::string_view key, QString message, Geometry::GeometryError error) {
    d.fail(key, DecodeError::Code::InvalidValue, std::move(message), QVariant::fromValue(std::move(error)));
}

} // namespace

std::optional<Geometry::GeometryError> geometryError(const DecodeError& error) {
    // The type has to match before the value is taken: for another kind of detail, value() could
    // hand back a default GeometryError, which would pass for an invalid type with an empty text.
    if (error.detail.metaType() != QMetaType::fromType<Geometry::GeometryError>())
        return std::nullopt;
    return error.detail.value<Geometry::GeometryError>();
}

json::Decoded<Geometry> decodeGeometry(const Value& value) {
    Decoder d(value);
    const QString type = d.required<QString>("type");
    if (d.ok() && type != QLatin1String("Point"))
        refuse(d, "type", QStringLiteral("invalid type %1").arg(type),
               Geometry::GeometryError::invalidType(type));
    auto coordinates = d.list<double>("coordinates");
    // The ok() test keeps an earlier failure, such as a wrong type, from being reported as bad
    // coordinates.
    if (d.ok() && coordinates.size() < 2)
        refuse(d, "coordinates", QStringLiteral("invalid coordinates"),
               Geometry::GeometryError::invalidCoordinates(coordinates));
    if (!d.ok())
        return json::Decoded<Geometry>::failure(d.error());
    Geometry geometry;
    geometry.longitude = coordinates[0];
    geometry.latitude = coordinates[1];
    if (coordinates.size() > 2)
        geometry.altitude = coordinates[2];
    // Moved only after the single values are taken. [13.4, 52.5, 34] gives longitude 13.4,
    // latitude 52.5 and altitude 34, and the list keeps all three numbers.
    geometry.coordinates = std::move(coordinates);
    return json::Decoded<Geometry>::success(std::move(geometry));
}

namespace {

QVariant readAnyMember(const Value& value) {
    switch (value.kind()) {
    case json::Kind::Null:
        return {};
    case json::Kind::Bool:
        return value.toBool().value();
    case json::Kind::String:
        return value.toString().value();
    case json::Kind::Number: {
        // The integer is tried first so that 42 stays a qint64; a number toInt64 refuses, such as
        // 42.5, becomes a double.
        if (auto integer = value.toInt64(); integer.ok())
            return QVariant::fromValue<qint64>(integer.value());
        return value.toDouble().value();
    }
    case json::Kind::Object:
        return readAnyObject(value);
    case json::Kind::Array:
        return readAnyArray(value);
    }
    return {};
}

} // namespace

QVariantMap readAnyObject(const Value& value) {
    QVariantMap result;
    value.forEachMember([&](std::string_view key, const Value& member) {
        QVariant read = readAnyMember(member);
        // An invalid QVariant is how readAnyMember reports null. Empty texts, objects and arrays
        // are valid variants and stay in.
        if (read.isValid())
            result.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), std::move(read));
        return true;
    });
    return result;
}

QVariantList readAnyArray(const Value& value) {
    QVariantList result;
    value.forEachElement([&](const Value& element) {
        // Numbers are taken here before readAnyMember could make them integers. Inner arrays come
        // back to this function, so the rule holds at each depth: the 1 in [[1]] is a double too.
        if (element.isNumber())
            result.append(element.toDouble().value());
        else if (QVariant read = readAnyMember(element); read.isValid())
            result.append(std::move(read));
        return true;
    });
    return result;
}

} // namespace orvel
