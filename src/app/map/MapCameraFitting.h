#pragma once

#include "app/common/Coordinate.h"
#include "app/model/MapRegion.h"
#include "platform/map/CameraAnimator.h"
#include "platform/map/MapLocation.h"
#include "platform/map/PointAnnotationManager.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

namespace map {
class MapView;
}

// Screen <-> earth helpers and camera framing on the map item. Every camera move of the main map
// goes through these, so the ease is always half a second and always cancels what runs first.

// The box of the part of the earth that a screen rectangle shows: all four corners count, so a
// rotated map gives a box that encloses the whole rotated view. No wrap-around at the 180th
// meridian: the longitudes are plain minimum and maximum.
CoordinateBounds visuableCoordinateBounds(const map::MapView& mapView, const QRectF& rect);

// The four corners of a screen rectangle as coordinates, top-left, bottom-left, bottom-right,
// top-right, each as a point with x = latitude and y = longitude (the form the point-in-polygon
// test takes).
std::vector<QPointF> visibleCoordinatePolygon(const map::MapView& mapView, const QRectF& rect);

// Fits the camera to the annotations' points inside `edgePadding` (no bearing or pitch asked for).
// Animated: cancels running animations and eases over 0.5 s; the completion runs when the ease
// ends, finished or interrupted. Not animated: sets the camera and runs the completion before
// returning. An empty list leaves the camera where it is and still completes.
void showAnnotations(map::MapView& mapView, const std::vector<map::PointAnnotation>& annotations,
                     const map::EdgeInsets& edgePadding, bool animated,
                     const std::function<void()>& completionHandler = {});
// The same for bare coordinates (the points of a route line).
void showCoordinates(map::MapView& mapView, const std::vector<map::LatLng>& points,
                     const map::EdgeInsets& edgePadding, bool animated,
                     const std::function<void()>& completionHandler = {});

// Fits the camera to the smallest latitude/longitude box of the coordinates, with the given
// bearing (the current one when absent) and the current pitch, cancelling running animations and
// easing over 0.5 s with `curve`. `count` and `duration` are accepted and have no effect. An empty
// list does nothing.
void setVisibleCoordinates(map::MapView& mapView, const std::vector<Coordinate>& coordinates, unsigned count,
                           const std::optional<map::EdgeInsets>& edgePadding, std::optional<double> direction,
                           std::optional<float> duration, map::AnimationCurve curve);

inline constexpr std::chrono::milliseconds kCameraEaseDuration{500};

// Follows the map's location with the camera: each update eases to the position at zoom 15 over
// 1.3 s (ease-out) without cancelling what runs. Holds the map weakly.
class CameraLocationConsumer final : public map::LocationConsumer {
public:
    explicit CameraLocationConsumer(map::MapView* mapView);
    QPointer<map::MapView> mapView;
    void locationUpdate(const map::Location& newLocation) override;
};

} // namespace orvel
