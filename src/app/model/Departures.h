#pragma once

#include "app/common/DateTimeZone.h"
#include "app/model/Geometry.h"
#include "app/model/Markers.h"
#include "app/model/PointOfInterest.h"

#include <QByteArray>

#include <vector>

namespace orvel {

// One stop of a run's timetable.
struct DepartureStop {
    QString stopId;
    QString stopName;
    Geometry geometry;
    DateTimeZone departureTime;
    QString id() const { return stopId; }
};

struct DepartureTimetable {
    std::vector<DepartureStop> stops; // from "steps", in run order
};

json::Decoded<DepartureTimetable> decodeDepartureTimetable(const QByteArray& body);

// One departure of a stop.
struct ScheduledDeparture : Departure {
    QString routeId;
    std::optional<QString> runId;
    std::optional<QString> runUri;
    std::vector<QString> disruptionIds;
    QString departureId;
    std::optional<QString> departureArea;
    std::optional<QString> routeDescription; // from "direction"
    DateTimeZone scheduledDepartureTime;
    DateTimeZone estimatedDepartureTime;
    qint64 departingInSec = 0;
};

struct ScheduledDepartures {
    std::vector<ScheduledDeparture> departures;
    std::vector<Route> routes;
    std::vector<Disruption> disruptions;
};

// One failing element fails the whole document; a date that does not parse is bad data.
json::Decoded<ScheduledDepartures> decodeScheduledDepartures(const QByteArray& body);

} // namespace orvel
