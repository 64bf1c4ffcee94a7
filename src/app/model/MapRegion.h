#pragma once

#include "app/common/Coordinate.h"

#include <QPointF>

#include <vector>

namespace orvel {

struct CoordinateBounds {
    Coordinate ne;
    Coordinate sw;
};

// What part of the world the map shows.
class MapRegion {
public:
    MapRegion(const Coordinate& center, const CoordinateBounds& visible, const CoordinateBounds& enlarged,
              double zoomLevel, std::vector<QPointF> visiblePolygon,
              std::vector<QPointF> visibleEnlargePolygon);

    Coordinate centerCoordinate;
    CoordinateBounds visibleCoordinateBounds;
    CoordinateBounds enLargeVisibleCoordinateBounds;
    // Metres between the visible box's corners on the WGS84 ellipsoid; 0 when a corner is no valid
    // position (not finite, or beyond the latitude and longitude ranges).
    double visibleDistance = 0;
    double zoomLevel = 0;
    int searchRadius = 0;                // whole metres of the distance, halved (toward zero)
    std::vector<QPointF> visiblePolygon; // x latitude, y longitude: TL, BL, BR, TR
    std::vector<QPointF> visibleEnlargePolygon;

    // Centre, visible box, distance, zoom and radius; not the enlarged box or the polygons.
    friend bool operator==(const MapRegion& a, const MapRegion& b);
};

} // namespace orvel
