#include "Geo.h"

#include <cmath>
#include <numbers>

namespace orvel::backend {

namespace {
constexpr double kEarthRadius = 6371008.8;
constexpr double kMetresPerDegree = kEarthRadius * std::numbers::pi / 180.0;
double rad(double d) {
    return d * std::numbers::pi / 180.0;
}

void encodeValue(long long v, std::string& out) {
    unsigned long long u =
        v < 0 ? ~(static_cast<unsigned long long>(v) << 1) : static_cast<unsigned long long>(v) << 1;
    while (u >= 0x20) {
        out.push_back(static_cast<char>((0x20 | (u & 0x1f)) + 63));
        u >>= 5;
    }
    out.push_back(static_cast<char>(u + 63));
}
} // namespace

double distanceMeters(LatLng a, LatLng b) {
    const double dLat = rad(b.lat - a.lat);
    const double dLng = rad(b.lng - a.lng);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(rad(a.lat)) * std::cos(rad(b.lat)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kEarthRadius * std::asin(std::sqrt(std::fmin(1.0, h)));
}

double bearingDegrees(LatLng a, LatLng b) {
    const double y = std::sin(rad(b.lng - a.lng)) * std::cos(rad(b.lat));
    const double x = std::cos(rad(a.lat)) * std::sin(rad(b.lat)) -
                     std::sin(rad(a.lat)) * std::cos(rad(b.lat)) * std::cos(rad(b.lng - a.lng));
    const double deg = std::atan2(y, x) * 180.0 / std::numbers::pi;
    return std::fmod(deg + 360.0, 360.0);
}

std::string encodePolyline(const std::vector<LatLng>& points) {
    std::string out;
    long long lastLat = 0, lastLng = 0;
    for (const LatLng& p : points) {
        // Coordinates are always finite and within +-180 here, so the rounding cannot overflow.
        const long long lat = std::llround(p.lat * 1e5);
        const long long lng = std::llround(p.lng * 1e5);
        encodeValue(lat - lastLat, out);
        encodeValue(lng - lastLng, out);
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

std::vector<LatLng> decodePolyline(const std::string& encoded) {
    std::vector<LatLng> points;
    long long lat = 0, lng = 0;
    size_t i = 0;
    auto next = [&](long long& value) {
        unsigned long long result = 0;
        int shift = 0;
        while (i < encoded.size()) {
            const int b = encoded[i++] - 63;
            result |= static_cast<unsigned long long>(b & 0x1f) << shift;
            shift += 5;
            if (b < 0x20 || shift > 60)
                break;
        }
        value += (result & 1) ? ~static_cast<long long>(result >> 1) : static_cast<long long>(result >> 1);
    };
    while (i < encoded.size()) {
        next(lat);
        if (i >= encoded.size())
            break;
        next(lng);
        points.push_back({static_cast<double>(lat) / 1e5, static_cast<double>(lng) / 1e5});
    }
    return points;
}

LatLng LocalFrame::toLatLng(double x, double y) const {
    return {centre.lat + y / kMetresPerDegree,
            centre.lng + x / (kMetresPerDegree * std::cos(rad(centre.lat)))};
}

void LocalFrame::toXY(LatLng p, double& x, double& y) const {
    y = (p.lat - centre.lat) * kMetresPerDegree;
    x = (p.lng - centre.lng) * kMetresPerDegree * std::cos(rad(centre.lat));
}

} // namespace orvel::backend
