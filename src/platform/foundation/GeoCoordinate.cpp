/*
 * Measures the distance between two positions with GeographicLib's inverse geodesic solution,
 * after turning away coordinates that are not finite or in range.
 */
#include "platform/foundation/GeoCoordinate.h"

#include <GeographicLib/Geodesic.hpp>

namespace orvel {

std::optional<double> distanceMeters(const GeoCoordinate& a, const GeoCoordinate& b) {
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    double meters = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude, meters);
    return meters;
}

} // namespace orvel
