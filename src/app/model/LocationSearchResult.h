#pragma once

#include "app/common/Coordinate.h"
#include "app/model/Geometry.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvel {

// Anything that can be picked as a search result or used as one end of a journey.
class LocationSearchResult {
public:
    virtual ~LocationSearchResult() = default;
    virtual QString id() const = 0;
    virtual Geometry geometry() const = 0;
    virtual QString name() const = 0;
    virtual std::optional<QString> address() const = 0;
};

enum class LocationType { location, airport, station, transit_hub };
std::optional<LocationType> locationTypeFromRaw(QStringView raw);

// A place result read from one GeoJSON feature (search hit or reverse lookup).
class DestinationResult : public LocationSearchResult {
public:
    DestinationResult() = default;
    DestinationResult(QString id, Geometry geometry, QString name, std::optional<QString> address,
                      std::optional<QString> type)
        : m_id(std::move(id))
        , m_geometry(std::move(geometry))
        , m_name(std::move(name))
        , m_address(std::move(address))
        , m_type(std::move(type)) {}

    QString id() const override { return m_id; }
    Geometry geometry() const override { return m_geometry; }
    QString name() const override { return m_name; }
    std::optional<QString> address() const override { return m_address; }
    std::optional<QString> type() const { return m_type; }

    // The stored form of the recent searches: exactly "id", "geometry" {"latitude","longitude"},
    // "name", "address" and "type" (the last two "" when absent).
    QJsonObject toJson() const;
    // Reads the stored form back; none when a required key is missing or of the wrong kind.
    static std::optional<DestinationResult> mapJson(const QJsonObject& json);

    // Results are the same place when their ids are equal.
    friend bool operator==(const DestinationResult& a, const DestinationResult& b) {
        return a.m_id == b.m_id;
    }

private:
    QString m_id;
    Geometry m_geometry;
    QString m_name;
    std::optional<QString> m_address;
    std::optional<QString> m_type;
};

// One feature: "geometry" a point, "properties" an object whose "id", "name", "address" and "type"
// are used when they are strings (else ""), except that a numeric "id" is kept as its number text;
// an empty name fails with bad data.
json::Decoded<DestinationResult> decodeDestinationResult(const json::Value& feature);

// The traveller's own position offered as a place.
class UserLocationResult : public LocationSearchResult {
public:
    static std::optional<UserLocationResult> fromUsersLocation(const std::optional<Coordinate>& location);

    QString id() const override { return QStringLiteral("USER_LOCATION_RESULT_ID"); }
    Geometry geometry() const override { return m_geometry; }
    QString name() const override { return m_name; }
    std::optional<QString> address() const override { return std::nullopt; }

private:
    Geometry m_geometry;
    QString m_name;
};

} // namespace orvel
