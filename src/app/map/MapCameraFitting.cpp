/*
 * Converts between screen rectangles and coordinates, and moves the map's camera to fit points.
 * The fitting functions share one path: compute a camera with cameraFor, cancel running
 * animations, then ease to it; showAnnotations merely extracts points for showCoordinates, which
 * can also jump without easing. CameraLocationConsumer stands apart and eases to each reported
 * location.
 */
#include "MapCameraFitting.h"

#include "platform/map/MapView.h"

#include <algorithm>

namespace orvel {

CoordinateBounds visuableCoordinateBounds(const map::MapView& mapView, const QRectF& rect) {
    const map::LatLng corners[] = {
        mapView.pointToCoordinate({rect.left(), rect.top()}),
        mapView.pointToCoordinate({rect.right(), rect.top()}),
        mapView.pointToCoordinate({rect.left(), rect.bottom()}),
        mapView.pointToCoordinate({rect.right(), rect.bottom()}),
    };
    // Seeded from a real corner, not from 0, which would pull the box towards the equator and the
    // prime meridian. On a rotated map, corner latitudes 52.1, 52.3, 52.0 and 52.2 give a box from
    // 52.0 to 52.3.
    double minLat = corners[0].latitude, maxLat = corners[0].latitude;
    double minLon = corners[0].longitude, maxLon = corners[0].longitude;
    for (const map::LatLng& c : corners) {
        minLat = std::min(minLat, c.latitude);
        maxLat = std::max(maxLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    CoordinateBounds bounds;
    bounds.ne = Coordinate{maxLat, maxLon};
    bounds.sw = Coordinate{minLat, minLon};
    return bounds;
}

std::vector<QPointF> visibleCoordinatePolygon(const map::MapView& mapView, const QRectF& rect) {
    // The corners run around the edge; in the row-by-row order used for the box above, the outline
    // would cross itself.
    const QPointF screen[] = {{rect.left(), rect.top()},
                              {rect.left(), rect.bottom()},
                              {rect.right(), rect.bottom()},
                              {rect.right(), rect.top()}};
    std::vector<QPointF> polygon;
    polygon.reserve(4);
    for (const QPointF& p : screen) {
        const map::LatLng c = mapView.pointToCoordinate(p);
        polygon.emplace_back(c.latitude, c.longitude);
    }
    return polygon;
}

void showAnnotations(map::MapView& mapView, const std::vector<map::PointAnnotation>& annotations,
                     const map::EdgeInsets& edgePadding, bool animated,
                     const std::function<void()>& completionHandler) {
    std::vector<map::LatLng> points;
    points.reserve(annotations.size());
    for (const map::PointAnnotation& a : annotations)
        points.push_back(a.point);
    showCoordinates(mapView, points, edgePadding, animated, completionHandler);
}

// The completion runs once the camera is set, or from the ease's end callback. Callers must
// therefore cope with it running either before this function returns or later.
void showCoordinates(map::MapView& mapView, const std::vector<map::LatLng>& points,
                     const map::EdgeInsets& edgePadding, bool animated,
                     const std::function<void()>& completionHandler) {
    // With nothing to fit the map computes no camera: unset options keep the current one.
    const map::CameraOptions camera = mapView.cameraFor(points, edgePadding);
    if (animated) {
        mapView.cancelAnimations();
        // The handler is captured by copy, since the reference parameter may be gone when the ease
        // ends.
        mapView.ease(camera, kCameraEaseDuration, map::AnimationCurve::EaseInOut,
                     [completionHandler](map::AnimationPosition) {
                         // Calling an empty std::function throws, and an empty one is the default
                         // argument.
                         if (completionHandler)
                             completionHandler();
                     });
    } else {
        mapView.setCamera(camera);
        if (completionHandler)
            completionHandler();
    }
}

void setVisibleCoordinates(map::MapView& mapView, const std::vector<Coordinate>& coordinates,
                           unsigned /*count*/, const std::optional<map::EdgeInsets>& edgePadding,
                           std::optional<double> direction, std::optional<float> /*duration*/,
                           map::AnimationCurve curve) {
    // Keeps front() below from being called on an empty vector, which is undefined.
    if (coordinates.empty())
        return;
    // Starting from the first coordinate makes a single one a box of zero size, with both corners
    // on that point.
    double minLat = coordinates.front().latitude, minLon = coordinates.front().longitude;
    double maxLat = minLat, maxLon = minLon;
    for (const Coordinate& c : coordinates) {
        minLat = std::min(minLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLat = std::max(maxLat, c.latitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    // The south-west corner comes first here, built from the minima.
    const map::CoordinateBounds bounds{{minLat, minLon}, {maxLat, maxLon}};
    const map::CameraOptions camera =
        mapView.cameraFor(bounds, edgePadding.value_or(map::EdgeInsets{}), direction);
    mapView.cancelAnimations();
    mapView.ease(camera, kCameraEaseDuration, curve);
}

CameraLocationConsumer::CameraLocationConsumer(map::MapView* view)
    : mapView(view) {}

void CameraLocationConsumer::locationUpdate(const map::Location& newLocation) {
    // The QPointer turns null when the map is destroyed, so a late update is ignored.
    if (!mapView)
        return;
    // Only centre and zoom are set; bearing and pitch stay unset and so keep their current values.
    map::CameraOptions camera;
    camera.center = newLocation.coordinate;
    camera.zoom = 15.0;
    mapView->ease(camera, std::chrono::milliseconds(1300), map::AnimationCurve::EaseOut);
}

} // namespace orvel
