#pragma once

#include "platform/location/Location.h"

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace orvel {

// A recorded NMEA 0183 log, read into the fixes it holds.
//
// GGA (position, altitude, dilution) and RMC (position, speed, course) sentences of the same
// UTC time form one epoch; an HDT sentence adds the true heading to the epoch it follows, and
// one whose heading field is empty adds a heading that is not valid.
// Every sentence must carry a valid "*hh" checksum. A line that is malformed, fails its
// checksum or holds impossible values is skipped and counted; other sentence types are ignored.
// Sentences reporting no fix (GGA quality 0, RMC status "V") give an epoch without a position.
struct NmeaEpoch {
    // UTC time since the midnight of the log's first epoch; a time earlier than the one before
    // by more than twelve hours is taken as the next day.
    std::chrono::milliseconds time{0};
    std::optional<Location> location;
    std::optional<Heading> heading;
};

struct NmeaLog {
    std::vector<NmeaEpoch> epochs;
    int skippedLines = 0; // bad lines, not other sentence types

    // Horizontal accuracy given for one unit of horizontal dilution of precision: the usual
    // range error of a consumer receiver, in metres.
    static constexpr double metresPerDilution = 5.0;

    static NmeaLog parse(QByteArrayView text);
};

} // namespace orvel
