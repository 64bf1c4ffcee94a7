#pragma once

#include "Geo.h"
#include "platform/foundation/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QStringList>

#include <vector>

namespace orvel::map {

enum class GeometryType { Point, MultiPoint, LineString, MultiLineString, Polygon, MultiPolygon };

// Geometry in normalised Web-Mercator units (see mercator::project). Polygon rings of every polygon
// follow one another; `ringCounts` says how many rings each polygon of a MultiPolygon has.
struct Geometry {
    GeometryType type = GeometryType::Point;
    std::vector<std::vector<QPointF>> parts;
    std::vector<int> ringCounts;
    QRectF bounds; // normalised; zero-size for a single point

    void computeBounds();
    QJsonObject toGeoJson() const;
    static Geometry point(LatLng coordinate);
    static Geometry lineString(const std::vector<LatLng>& coordinates);
};

struct Feature {
    QJsonValue identifier; // string, number or null
    QJsonObject properties;
    Geometry geometry;

    QJsonObject toGeoJson() const;
};

using FeatureList = std::vector<Feature>;

// Decodes a GeoJSON document (FeatureCollection, Feature or bare Geometry). A malformed feature is
// skipped and described in `skipped`; a document that is not GeoJSON at all is an error.
struct GeoJsonDecoded {
    FeatureList features;
    QStringList skipped;
};
Result<GeoJsonDecoded, QString> decodeGeoJson(const QJsonValue& json);
Result<GeoJsonDecoded, QString> decodeGeoJson(const QByteArray& bytes);

} // namespace orvel::map
