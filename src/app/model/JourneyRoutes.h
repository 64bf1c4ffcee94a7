#pragma once

#include "app/common/DateTimeZone.h"
#include "app/model/Direction.h"
#include "app/model/Geometry.h"
#include "app/model/Hashing.h"
#include "app/model/Markers.h"
#include "app/model/PointOfInterest.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace orvel {

enum class JourneyTransportType { all, publicTransport, walk, cycle, drive, unknown };
QString toRaw(JourneyTransportType type);
std::optional<JourneyTransportType> journeyTransportTypeFromRaw(QStringView raw);
const std::vector<JourneyTransportType>& allJourneyTransportTypes();
// "public_transport,walk,bicycle,road"
QString allTypesQueryParameter();
// Both kinds hash by their JSON text ("bicycle" for cycle).
size_t qHash(JourneyTransportType type, size_t seed = 0) noexcept;

enum class JourneyLegType { walk, cycle, drive, train, tram, bus, ferry };
QString toRaw(JourneyLegType type);
std::optional<JourneyLegType> journeyLegTypeFromRaw(QStringView raw);
QString title(JourneyLegType type);
size_t qHash(JourneyLegType type, size_t seed = 0) noexcept;

// The boarding details of a public-transport leg.
struct JourneyDeparture : Departure {
    QString routeId;
    std::vector<QString> disruptionIds;
    std::optional<QString> departureArea;
    std::optional<QString> routeDescription; // from "direction"
    QString departureDescription;
};
json::Decoded<JourneyDeparture> decodeJourneyDeparture(const json::Value& value);

struct JourneyLegSteps {
    QString name;
    Geometry geometry;
};

struct JourneyLeg {
    JourneyLegType type = JourneyLegType::walk;
    DateTimeZone departingTime;
    DateTimeZone arrivingTime;
    qint64 durationSec = 0;
    std::optional<JourneyDeparture> departure;
    std::vector<JourneyLegSteps> steps;
    QString encodedPolyline;
};

struct Journey {
    qint64 orderIndex = 0;
    std::optional<QString> routeId;
    JourneyTransportType transportType = JourneyTransportType::unknown;
    DateTimeZone departingTime;
    DateTimeZone arrivingTime;
    qint64 durationSec = 0;
    double distanceMeters = 0;
    std::vector<JourneyLeg> legs;
    std::vector<Direction> directions;
    std::vector<std::vector<double>> elevationFlatData;
    double ascent = -1;
    double descent = -1;

    bool isOnlyCycle() const;
    bool isViewNativeMapOnly() const;
};

struct JourneyRoutes {
    std::vector<Journey> journeys;
    std::vector<Route> routes;
    std::vector<Disruption> disruptions;
};

// The journeys answer. Any failure fails the whole answer except inside "directions", which falls
// back to an empty list. Times are wire dates ("...ssZZZZZ"), shown in the device zone.
json::Decoded<JourneyRoutes> decodeJourneyRoutes(const QByteArray& body);
json::Decoded<JourneyRoutes> decodeJourneyRoutes(const json::Value& value);

// A wire date member read as text, then parsed; bad data when it does not parse.
json::Decoded<DateTimeZone> wireDateTimeZone(const json::Value& text, const QTimeZone& zone);

} // namespace orvel

QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_VALUE(orvel::JourneyTransportType)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_VALUE(orvel::JourneyLegType)
