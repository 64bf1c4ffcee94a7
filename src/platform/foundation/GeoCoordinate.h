#pragma once

#include <cmath>
#include <optional>

namespace orvel {

// A WGS84 position in degrees. Plain value; the app's own `Coordinate` (with speed and accuracy)
// converts to it for geodesy.
struct GeoCoordinate {
    double latitude = 0.0;
    double longitude = 0.0;

    // Finite, latitude within [-90, 90] and longitude within [-180, 180].
    bool isValid() const {
        return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90.0 && latitude <= 90.0 &&
               longitude >= -180.0 && longitude <= 180.0;
    }
    friend bool operator==(const GeoCoordinate&, const GeoCoordinate&) = default;
};

// The geodesic (shortest path on the WGS84 ellipsoid) distance in metres; nothing when either
// position is invalid.
std::optional<double> distanceMeters(const GeoCoordinate& a, const GeoCoordinate& b);

} // namespace orvel
