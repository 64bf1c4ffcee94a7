#pragma once

#include "Geo.h"

#include <QSizeF>
#include <QTransform>

#include <optional>
#include <vector>

namespace orvel::map {

// A camera change: unset fields keep their current value.
struct CameraOptions {
    std::optional<LatLng> center;
    std::optional<EdgeInsets> padding;
    std::optional<double> zoom;
    std::optional<double> bearing;
    std::optional<double> pitch;
};

struct CameraState {
    LatLng center{0, 0};
    EdgeInsets padding;
    double zoom = 0;
    double bearing = 0; // degrees clockwise from north, in [0, 360)
    double pitch = 0;   // degrees from straight down, in [0, 60]
    friend bool operator==(const CameraState&, const CameraState&) = default;
};

inline constexpr double kMaxPitch = 60.0;

double normaliseBearing(double degrees);

// The projection of one view: camera plus viewport. Screen points are logical pixels from the item's
// top-left; the camera's centre sits at the centre of the padded area. Pitch tilts the ground plane
// about the horizontal line through that point, seen from an altitude of 1.5 view heights.
class Transform {
public:
    Transform() = default;
    Transform(QSizeF size, CameraState camera);

    QSizeF size() const { return m_size; }
    const CameraState& camera() const { return m_camera; }
    void setSize(QSizeF size);
    void setCamera(const CameraState& camera);
    // Applies options over the current camera, clamping zoom, pitch and latitude.
    void apply(const CameraOptions& options);

    // Where the camera's centre appears: the middle of the padded area.
    QPointF focalPoint() const;
    EdgeInsets effectivePadding() const;

    // Normalised Web-Mercator position <-> screen point.
    QPointF normalisedToScreen(QPointF world) const;
    QPointF screenToNormalised(QPointF screen) const;
    // A projective transform from normalised world to screen, for QPainter.
    QTransform worldToScreen() const { return m_worldToScreen; }

    QPointF coordinateToPoint(LatLng coordinate) const;
    LatLng pointToCoordinate(QPointF point) const;
    // Normalised world box that covers the whole view (a bounding box of the four corners).
    QRectF visibleWorldBounds() const;

    // The camera that shows the bounds inside the padding, with a given bearing and pitch (current
    // ones when absent). A zero-size box keeps the current zoom.
    CameraOptions cameraFor(const CoordinateBounds& bounds, const EdgeInsets& padding,
                            std::optional<double> bearing = std::nullopt,
                            std::optional<double> pitch = std::nullopt) const;
    CameraOptions cameraFor(const std::vector<LatLng>& coordinates, const EdgeInsets& padding,
                            std::optional<double> bearing = std::nullopt,
                            std::optional<double> pitch = std::nullopt) const;

private:
    void update();
    double cameraDistance() const;

    QSizeF m_size{512, 512};
    CameraState m_camera;
    QTransform m_worldToScreen;
    QTransform m_screenToWorld;
};

} // namespace orvel::map
