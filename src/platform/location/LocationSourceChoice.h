#pragma once

#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/Result.h"

#include <QString>

#include <memory>

namespace orvel {
namespace rx {
class Scheduler;
}
class LocationSource;

// Which source stands for the device, as written in settings and on the command line:
// "system" (the desktop's location service), "fixed:<latitude>,<longitude>" (decimal degrees)
// or "nmea:<path of an NMEA log>" (replayed in the scheduler's time).
struct LocationSourceChoice {
    enum class Kind { System, Fixed, NmeaReplay };
    Kind kind = Kind::System;
    GeoCoordinate fixedCoordinate;
    QString nmeaPath;

    static LocationSourceChoice system() { return {}; }
    static LocationSourceChoice fixed(GeoCoordinate coordinate) { return {Kind::Fixed, coordinate, {}}; }
    static LocationSourceChoice nmeaReplay(QString path) { return {Kind::NmeaReplay, {}, std::move(path)}; }

    // The choice a text names, or why it names none.
    static Result<LocationSourceChoice, QString> parse(const QString& text);
    QString toString() const;
};

// The source a choice names, running on `scheduler`. Never fails: a log that cannot be read
// gives a source that reports why when started.
std::shared_ptr<LocationSource> makeLocationSource(const LocationSourceChoice& choice,
                                                   rx::Scheduler& scheduler);

} // namespace orvel
