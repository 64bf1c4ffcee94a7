#pragma once

#include "platform/foundation/GeoCoordinate.h"

#include <QString>

namespace orvel {

// One position fix as a location manager reports it. Values a fix does not carry are negative:
// a speed or course of -1 means "not known", a horizontal accuracy
// below 0 means the position itself is not valid, a vertical accuracy below 0 means no altitude.
struct Location {
    double latitude = 0;            // degrees, north positive
    double longitude = 0;           // degrees, east positive
    double altitude = 0;            // metres above mean sea level; valid when verticalAccuracy >= 0
    double horizontalAccuracy = -1; // metres (radius)
    double verticalAccuracy = -1;   // metres
    double speed = -1;              // metres per second over ground
    double course = -1;             // degrees clockwise from true north, [0, 360)

    GeoCoordinate coordinate() const { return {latitude, longitude}; }
    friend bool operator==(const Location&, const Location&) = default;
};

// The device's heading. A negative accuracy means the heading is not valid.
struct Heading {
    double magneticHeading = 0;  // degrees from magnetic north
    double trueHeading = -1;     // degrees from true north; negative when not known
    double headingAccuracy = -1; // degrees of possible error; negative when not valid
    friend bool operator==(const Heading&, const Heading&) = default;
};

// The app's permission to use the position, asked of the whole process (all managers share it).
enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

inline bool isAuthorized(AuthorizationStatus status) {
    return status == AuthorizationStatus::AuthorizedAlways ||
           status == AuthorizationStatus::AuthorizedWhenInUse;
}

// Whether positions are precise or approximate.
enum class AccuracyAuthorization { FullAccuracy, ReducedAccuracy };

// What the traveller is doing, a hint for sources that can save power with it.
enum class ActivityType { Other, AutomotiveNavigation, Fitness, OtherNavigation, Airborne };

// Why positions could not be delivered.
struct LocationError {
    enum class Code {
        LocationUnknown, // no position right now; the source keeps trying
        Denied,          // the traveller or the system refused the app the position
        HeadingFailure,  // no heading can be had
    };
    Code code = Code::LocationUnknown;
    QString message;
    friend bool operator==(const LocationError&, const LocationError&) = default;
};

// The desired accuracies, in metres; "best" asks for the finest the source has.
namespace LocationAccuracy {
inline constexpr double bestForNavigation = -2;
inline constexpr double best = -1;
inline constexpr double nearestTenMeters = 10;
inline constexpr double hundredMeters = 100;
inline constexpr double kilometer = 1000;
inline constexpr double threeKilometers = 3000;
} // namespace LocationAccuracy

// A distance or heading filter of this value (or any value <= 0) lets every update through.
inline constexpr double filterNone = -1;

} // namespace orvel
