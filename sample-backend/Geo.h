#pragma once
#include <string>
#include <vector>

namespace orvel::backend {

struct LatLng {
    double lat = 0;
    double lng = 0;
};

// Great-circle distance in metres (spherical earth, ample for a city region).
double distanceMeters(LatLng a, LatLng b);
// Initial bearing from a to b in degrees, 0 = north, clockwise, in [0, 360).
double bearingDegrees(LatLng a, LatLng b);
// Encoded polyline, precision 1e5 (latitude first in each pair).
std::string encodePolyline(const std::vector<LatLng>& points);
std::vector<LatLng> decodePolyline(const std::string& encoded);

// A flat projection around a centre: x metres east, y metres north.
struct LocalFrame {
    LatLng centre;
    LatLng toLatLng(double x, double y) const;
    void toXY(LatLng p, double& x, double& y) const;
};

} // namespace orvel::backend
