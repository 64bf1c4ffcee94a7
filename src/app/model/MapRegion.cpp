/*
 * Builds a snapshot of the map's view, working out the corner distance and from it the search
 * radius once, at construction, so that a later change to the public bounds leaves both as they
 * were.
 */
#include "app/model/MapRegion.h"

#include "platform/foundation/GeoCoordinate.h"

#include <cmath>

namespace orvel {

namespace {

// Keeps only the position: the other two members are set to -1 whatever the caller's coordinate
// held.
Coordinate plain(const Coordinate& c) {
    return Coordinate{c.latitude, c.longitude, -1, -1};
}

} // namespace

MapRegion::MapRegion(const Coordinate& center, const CoordinateBounds& visible,
                     const CoordinateBounds& enlarged, double zoom, std::vector<QPointF> polygon,
                     std::vector<QPointF> enlargePolygon)
    : centerCoordinate(plain(center))
    , visibleCoordinateBounds{plain(visible.ne), plain(visible.sw)}
    , enLargeVisibleCoordinateBounds{plain(enlarged.ne), plain(enlarged.sw)}
    , zoomLevel(zoom)
    , visiblePolygon(std::move(polygon))
    , visibleEnlargePolygon(std::move(enlargePolygon)) {
    visibleDistance = distanceMeters(GeoCoordinate{visible.ne.latitude, visible.ne.longitude},
                                     GeoCoordinate{visible.sw.latitude, visible.sw.longitude})
                          .value_or(0);
    // Whole metres first, then halved; a distance beyond int range cannot come from a map view.
    const double whole = std::trunc(std::min(visibleDistance, 2.0e9));
    // Integer division drops the odd metre: 2501.9 m is cut to 2501 and gives 1250.
    searchRadius = static_cast<int>(whole) / 2;
}

// Doubles are compared exactly, so the slightest pan makes two regions differ, and a region with a
// NaN coordinate does not equal itself.
bool operator==(const MapRegion& a, const MapRegion& b) {
    return a.centerCoordinate.latitude == b.centerCoordinate.latitude &&
           a.centerCoordinate.longitude == b.centerCoordinate.longitude &&
           a.visibleCoordinateBounds.ne.latitude == b.visibleCoordinateBounds.ne.latitude &&
           a.visibleCoordinateBounds.ne.longitude == b.visibleCoordinateBounds.ne.longitude &&
           a.visibleCoordinateBounds.sw.latitude == b.visibleCoordinateBounds.sw.latitude &&
           a.visibleCoordinateBounds.sw.longitude == b.visibleCoordinateBounds.sw.longitude &&
           a.visibleDistance == b.visibleDistance && a.zoomLevel == b.zoomLevel &&
           a.searchRadius == b.searchRadius;
}

} // namespace orvel
