#pragma once

#include <QPointF>

#include <optional>
#include <vector>

namespace orvel::map {

// A geographic coordinate in degrees (WGS84).
struct LatLng {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const LatLng&, const LatLng&) = default;
};

// South-west / north-east box; a single coordinate makes a zero-size box.
struct CoordinateBounds {
    LatLng southwest;
    LatLng northeast;
    static std::optional<CoordinateBounds> enclosing(const std::vector<LatLng>& coordinates);
    friend bool operator==(const CoordinateBounds&, const CoordinateBounds&) = default;
};

// Insets in logical pixels.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// Web-Mercator with 512-pixel tiles: at zoom z the world is 512 * 2^z pixels wide.
namespace mercator {
inline constexpr double kTileSize = 512.0;
inline constexpr double kMaxLatitude = 85.051128779806604;
inline constexpr double kMinZoom = 0.0;
inline constexpr double kMaxZoom = 22.0;

double worldSize(double zoom);
// Normalised world position: x east in [0, 1), y south in [0, 1].
QPointF project(LatLng coordinate);
LatLng unproject(QPointF normalised);
double clampLatitude(double latitude);
double wrapLongitude(double longitude);
// Metres per logical pixel at a latitude and zoom (for the scale bar).
double metresPerPixel(double latitude, double zoom);
} // namespace mercator

} // namespace orvel::map
