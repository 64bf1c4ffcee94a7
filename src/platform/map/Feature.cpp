/*
 * Converts between GeoJSON and map features whose geometry is held in projected Mercator
 * coordinates. Decoding sorts a JSON value into collection, single feature or bare geometry, then
 * checks and projects its positions into parts, a flat list of point lists; for polygons,
 * ringCounts tells how many consecutive parts belong to each one. Bounds are derived last, from
 * the finished parts. Writing walks the same parts and unprojects every point back to longitude
 * and latitude. A helper that fails may leave its output half filled, so callers discard the
 * feature.
 */
#include "Feature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace orvel::map {

namespace {
using Decoded = Result<GeoJsonDecoded, QString>;

// Elements after the second, such as an altitude, are ignored. Longitude has no range check, while
// latitude must lie in -90 to 90.
std::optional<QPointF> decodePosition(const QJsonValue& v) {
    // toArray gives an empty array for a value of another kind, so the size test also rejects
    // non-arrays.
    const QJsonArray a = v.toArray();
    if (a.size() < 2 || !a.at(0).isDouble() || !a.at(1).isDouble())
        return std::nullopt;
    const double lon = a.at(0).toDouble(), lat = a.at(1).toDouble();
    // NaN compares false with everything and would slip through the range tests, hence the
    // separate finiteness checks.
    if (!std::isfinite(lon) || !std::isfinite(lat) || lat < -90 || lat > 90)
        return std::nullopt;
    // GeoJSON puts longitude first but LatLng takes latitude first, so the two swap here: [10, 50]
    // becomes {50, 10}.
    return mercator::project({lat, lon});
}

// One bad position fails the whole line, and out then keeps the positions converted before it. The
// minimum is 1 for MultiPoint, 2 for lines and 3 for polygon rings.
bool decodeLine(const QJsonValue& v, std::vector<QPointF>& out, qsizetype minimum) {
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() < minimum)
        return false;
    out.reserve(static_cast<std::size_t>(a.size()));
    for (const QJsonValue& p : a) {
        auto pos = decodePosition(p);
        if (!pos)
            return false;
        out.push_back(*pos);
    }
    return true;
}

// Appends one polygon to g, so repeated calls build a MultiPolygon. Polygons with 2 and 1 rings
// give three parts and ringCounts {2, 1}.
bool decodePolygon(const QJsonValue& v, Geometry& g) {
    const QJsonArray rings = v.toArray();
    if (!v.isArray() || rings.isEmpty())
        return false;
    for (const QJsonValue& r : rings) {
        std::vector<QPointF> ring;
        if (!decodeLine(r, ring, 3))
            return false;
        g.parts.push_back(std::move(ring));
    }
    // Recorded after every ring has decoded, which keeps the sum of ringCounts equal to the number
    // of parts.
    g.ringCounts.push_back(static_cast<int>(rings.size()));
    return true;
}

// Returns the error text, or nullopt on success, so a set result means failure.
std::optional<QString> decodeGeometry(const QJsonObject& o, Geometry& g) {
    const QString type = o.value(QLatin1String("type")).toString();
    const QJsonValue coords = o.value(QLatin1String("coordinates"));
    if (type == QLatin1String("Point")) {
        g.type = GeometryType::Point;
        auto p = decodePosition(coords);
        if (!p)
            return QStringLiteral("Point needs [longitude, latitude]");
        g.parts.push_back({*p});
    } else if (type == QLatin1String("MultiPoint")) {
        g.type = GeometryType::MultiPoint;
        std::vector<QPointF> points;
        if (!decodeLine(coords, points, 1))
            return QStringLiteral("MultiPoint needs a list of positions");
        g.parts.push_back(std::move(points));
    } else if (type == QLatin1String("LineString")) {
        g.type = GeometryType::LineString;
        std::vector<QPointF> line;
        if (!decodeLine(coords, line, 2))
            return QStringLiteral("LineString needs at least two positions");
        g.parts.push_back(std::move(line));
    } else if (type == QLatin1String("MultiLineString")) {
        g.type = GeometryType::MultiLineString;
        for (const QJsonValue& l : coords.toArray()) {
            std::vector<QPointF> line;
            if (!decodeLine(l, line, 2))
                return QStringLiteral("MultiLineString needs lines of at least two positions");
            g.parts.push_back(std::move(line));
        }
        // Coordinates that are missing or not an array read as an empty list, skip the loop and
        // are reported here.
        if (g.parts.empty())
            return QStringLiteral("MultiLineString has no lines");
    } else if (type == QLatin1String("Polygon")) {
        g.type = GeometryType::Polygon;
        if (!decodePolygon(coords, g))
            return QStringLiteral("Polygon needs rings of at least three positions");
    } else if (type == QLatin1String("MultiPolygon")) {
        g.type = GeometryType::MultiPolygon;
        for (const QJsonValue& p : coords.toArray())
            if (!decodePolygon(p, g))
                return QStringLiteral("MultiPolygon needs polygons with rings of at least three positions");
        if (g.parts.empty())
            return QStringLiteral("MultiPolygon has no polygons");
    } else {
        return QStringLiteral("Unsupported geometry type \"%1\"").arg(type);
    }
    g.computeBounds();
    return std::nullopt;
}

// Follows the same convention as decodeGeometry: a returned string is the error. A feature whose
// geometry is null or absent is refused.
std::optional<QString> decodeFeature(const QJsonObject& o, Feature& f) {
    if (o.value(QLatin1String("type")).toString() != QLatin1String("Feature"))
        return QStringLiteral("Not a Feature");
    const QJsonValue id = o.value(QLatin1String("id"));
    // An id of another kind is dropped without failing the feature.
    if (id.isString() || id.isDouble())
        f.identifier = id;
    const QJsonValue props = o.value(QLatin1String("properties"));
    // Null or absent properties are accepted and leave f.properties as it was; other non-object
    // values are an error.
    if (props.isObject())
        f.properties = props.toObject();
    else if (!props.isNull() && !props.isUndefined())
        return QStringLiteral("Feature properties must be an object or null");
    const QJsonValue geometry = o.value(QLatin1String("geometry"));
    if (!geometry.isObject())
        return QStringLiteral("Feature has no geometry");
    return decodeGeometry(geometry.toObject(), f.geometry);
}

QJsonArray positionJson(QPointF p) {
    const LatLng c = mercator::unproject(p);
    return QJsonArray{c.longitude, c.latitude};
}

QJsonArray lineJson(const std::vector<QPointF>& line) {
    QJsonArray a;
    for (const QPointF& p : line)
        a.append(positionJson(p));
    return a;
}
} // namespace

// Must run again whenever parts change, since bounds is a stored result.
void Geometry::computeBounds() {
    // The limits start inverted so that the first point replaces all four. With no points x0 stays
    // above x1 and bounds becomes a null rectangle; a single point gives a zero-size rectangle at
    // its position.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& part : parts)
        for (const QPointF& p : part) {
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
        }
    bounds = x0 <= x1 ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
}

Geometry Geometry::point(LatLng coordinate) {
    Geometry g;
    g.type = GeometryType::Point;
    g.parts.push_back({mercator::project(coordinate)});
    g.computeBounds();
    return g;
}

// An empty list still yields one part, itself empty, and null bounds.
Geometry Geometry::lineString(const std::vector<LatLng>& coordinates) {
    Geometry g;
    g.type = GeometryType::LineString;
    std::vector<QPointF> line;
    for (const LatLng& c : coordinates)
        line.push_back(mercator::project(c));
    g.parts.push_back(std::move(line));
    g.computeBounds();
    return g;
}

QJsonObject Geometry::toGeoJson() const {
    QJsonObject o;
    switch (type) {
    case GeometryType::Point:
        o[QLatin1String("type")] = QStringLiteral("Point");
        o[QLatin1String("coordinates")] =
            parts.empty() || parts[0].empty() ? QJsonArray() : positionJson(parts[0][0]);
        break;
    case GeometryType::MultiPoint:
        o[QLatin1String("type")] = QStringLiteral("MultiPoint");
        o[QLatin1String("coordinates")] = parts.empty() ? QJsonArray() : lineJson(parts[0]);
        break;
    case GeometryType::LineString:
        o[QLatin1String("type")] = QStringLiteral("LineString");
        o[QLatin1String("coordinates")] = parts.empty() ? QJsonArray() : lineJson(parts[0]);
        break;
    case GeometryType::MultiLineString: {
        QJsonArray lines;
        for (const auto& l : parts)
            lines.append(lineJson(l));
        o[QLatin1String("type")] = QStringLiteral("MultiLineString");
        o[QLatin1String("coordinates")] = lines;
        break;
    }
    case GeometryType::Polygon:
    case GeometryType::MultiPolygon: {
        QJsonArray polygons;
        // Runs on across polygons, because parts is flat: with ringCounts {2, 1} the first polygon
        // takes parts 0 and 1, the second takes part 2.
        std::size_t ring = 0;
        for (int count : ringCounts) {
            QJsonArray rings;
            // The second test stops reading past the end if ringCounts claims more rings than
            // parts holds.
            for (int i = 0; i < count && ring < parts.size(); ++i, ++ring)
                rings.append(lineJson(parts[ring]));
            polygons.append(rings);
        }
        const bool single = type == GeometryType::Polygon;
        o[QLatin1String("type")] = single ? QStringLiteral("Polygon") : QStringLiteral("MultiPolygon");
        // Polygon coordinates are a list of rings, one nesting level less than MultiPolygon, so
        // the single polygon is unwrapped.
        o[QLatin1String("coordinates")] =
            single ? (polygons.isEmpty() ? QJsonArray() : polygons.at(0).toArray()) : polygons;
        break;
    }
    }
    return o;
}

QJsonObject Feature::toGeoJson() const {
    QJsonObject o;
    o[QLatin1String("type")] = QStringLiteral("Feature");
    // The id key is left out when there is none, rather than written as null.
    if (!identifier.isNull() && !identifier.isUndefined())
        o[QLatin1String("id")] = identifier;
    o[QLatin1String("properties")] = properties;
    o[QLatin1String("geometry")] = geometry.toGeoJson();
    return o;
}

// Bad members of a collection are skipped with a message, so the call still succeeds, whereas a
// bad lone feature or bare geometry fails it.
Decoded decodeGeoJson(const QJsonValue& json) {
    if (!json.isObject())
        return Decoded::failure(QStringLiteral("GeoJSON must be an object"));
    const QJsonObject o = json.toObject();
    const QString type = o.value(QLatin1String("type")).toString();
    GeoJsonDecoded out;
    if (type == QLatin1String("FeatureCollection")) {
        const QJsonValue features = o.value(QLatin1String("features"));
        if (!features.isArray())
            return Decoded::failure(QStringLiteral("FeatureCollection has no \"features\" list"));
        const QJsonArray list = features.toArray();
        out.features.reserve(static_cast<std::size_t>(list.size()));
        qsizetype index = 0;
        for (const QJsonValue& v : list) {
            Feature f;
            // A member that is not an object becomes an empty object here and is reported as "Not
            // a Feature". The error text is substituted last, so a percent sequence inside it is
            // not taken for a placeholder.
            if (auto error = decodeFeature(v.toObject(), f))
                out.skipped.append(QStringLiteral("feature %1: %2").arg(index).arg(*error));
            else
                out.features.push_back(std::move(f));
            // Counts skipped members too, so messages give the position in the input list: if the
            // second of three is bad, two features result and the message starts with "feature 1".
            ++index;
        }
    } else if (type == QLatin1String("Feature")) {
        Feature f;
        if (auto error = decodeFeature(o, f))
            return Decoded::failure(*error);
        out.features.push_back(std::move(f));
    } else {
        // Any other type is tried as a bare geometry and wrapped in a feature without id or
        // properties; unknown types fail in decodeGeometry.
        Feature f;
        if (auto error = decodeGeometry(o, f.geometry))
            return Decoded::failure(*error);
        out.features.push_back(std::move(f));
    }
    return Decoded::success(std::move(out));
}

Decoded decodeGeoJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Decoded::failure(QStringLiteral("GeoJSON is not valid JSON: %1 at offset %2")
                                    .arg(error.errorString())
                                    .arg(error.offset));
    // A top-level array is passed on as an array so that the other overload rejects it with its
    // own message.
    return decodeGeoJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
}

} // namespace orvel::map
