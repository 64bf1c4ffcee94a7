/*
 * Finds the features under a screen point or box and prints one as text. Symbols and circles are
 * tested against the items recorded for the last frame, since their boxes depend on placement.
 * Fills and lines leave no such record, so their source geometry is projected again with that
 * frame's transform and tested in screen pixels. Both paths walk the style's layers from the top
 * down and append to one list, which gives the result its order. Nothing is drawn or changed here.
 */
#include "MapRendererPrivate.h"

#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvel::map {

namespace {
// Culling widens the probe by the whole value; the circle and line tests for a point add only half
// of it, 1.5 pixels.
constexpr double kHitTolerance = 3.0; // logical pixels around small targets

// Projects p onto the line through a and b and clamps the position to 0..1, so beyond an end the
// distance is to that end point. Coinciding ends would divide by zero; they give t = 0, the
// distance to a.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF c = a + ab * t;
    return std::hypot(p.x() - c.x(), p.y() - c.y());
}

// Crossing-number test with a half-open edge rule, over every ring (holes subtract).
bool insideRings(QPointF p, const std::vector<std::vector<QPointF>>& rings) {
    bool inside = false;
    for (const auto& ring : rings) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const QPointF& a = ring[i];
            const QPointF& b = ring[j];
            // A vertex level with p counts as not above it, so a ray through a vertex shared by a
            // rising pair of edges crosses once, not twice. Horizontal edges never pass, which
            // keeps the division below from a zero divisor.
            if ((a.y() > p.y()) != (b.y() > p.y())) {
                const double x = (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x();
                // Only crossings to the right of p toggle. For p = (5, 5) in a square from 0 to
                // 10, the edge at x = 10 toggles once: inside. A hole from 4 to 6 adds the
                // crossing at x = 6, and two toggles mean outside.
                if (p.x() < x)
                    inside = !inside;
            }
        }
    }
    return inside;
}

} // namespace

std::vector<QueriedFeature> MapRenderer::queryRenderedFeatures(QPointF point,
                                                               const QStringList& layerIds) const {
    // The zero-sized box is what the other overload recognises as a point.
    return queryRenderedFeatures(QRectF(point, QSizeF(0, 0)), layerIds);
}

std::vector<QueriedFeature> MapRenderer::queryRenderedFeatures(const QRectF& boxIn,
                                                               const QStringList& layerIds) const {
    std::vector<QueriedFeature> out;
    const StyleSnapshot& style = *d->style;
    const QRectF box = boxIn.normalized();
    const bool isPoint = box.width() == 0 && box.height() == 0;
    const QPointF point = box.center();
    // The last frame's transform, not m_transform, which may have been set since: hits must match
    // what is on screen.
    const Transform& t = d->drawnTransform;
    const double zoom = t.camera().zoom;
    const QTransform worldToScreen = t.worldToScreen();
    auto wanted = [&](const Layer& l) { return layerIds.isEmpty() || layerIds.contains(l.id); };
    auto push = [&](const Layer& layer, Feature feature) {
        out.push_back({layer.source, layer.id, std::move(feature)});
    };

    // Screen-space region in normalised units, for culling static features.
    QRectF probe = box.adjusted(-kHitTolerance, -kHitTolerance, kHitTolerance, kHitTolerance);
    QPolygonF corners;
    for (const QPointF& c : {probe.topLeft(), probe.topRight(), probe.bottomRight(), probe.bottomLeft()})
        corners << t.screenToNormalised(c);
    // Under bearing or pitch the four corners no longer form an upright rectangle, so their bounds
    // are used; they may take in too much, which the exact tests below sort out.
    const QRectF probeWorld = corners.boundingRect();

    for (int li = static_cast<int>(style.layers.size()) - 1; li >= 0; --li) {
        const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
        if (!wanted(layer) || !layer.visibleAtZoom(zoom))
            continue;
        if (layer.type == LayerType::Symbol || layer.type == LayerType::Circle) {
            // Items of the last frame, topmost (latest drawn) first.
            for (auto it = d->drawn.rbegin(); it != d->drawn.rend(); ++it) {
                if (it->layerIndex != li)
                    continue;
                bool hit;
                // QRectF::intersects is false for a rectangle without area, so a point is given a
                // tiny one.
                const QRectF probeBox = isPoint ? QRectF(point, QSizeF(0.01, 0.01)) : box;
                if (!it->parts.empty()) {
                    // The glyph boxes decide, not the item's whole box, which for a curved label
                    // also covers ground between the glyphs.
                    hit = std::any_of(it->parts.begin(), it->parts.end(),
                                      [&](const QRectF& part) { return part.intersects(probeBox); });
                } else if (it->radius >= 0 && isPoint) {
                    const QPointF c = it->box.center();
                    // A circle of radius 6 is hit up to 7.5 pixels from its centre. A box query
                    // goes to the branch below and tests the circle's square instead.
                    hit =
                        std::hypot(point.x() - c.x(), point.y() - c.y()) <= it->radius + kHitTolerance * 0.5;
                } else {
                    hit = it->box.adjusted(-1, -1, 1, 1)
                              .intersects(isPoint ? QRectF(point, QSizeF(0.01, 0.01)) : box);
                }
                if (hit)
                    push(layer, it->ref.resolve());
            }
            continue;
        }
        if (layer.type != LayerType::Fill && layer.type != LayerType::Line)
            continue;
        const auto sourceIt = style.sources.find(layer.source);
        if (sourceIt == style.sources.end() || !sourceIt->second->data)
            continue;
        const SourceData& data = *sourceIt->second->data;
        // 64 pixels at this zoom in the normalised units of the bounds: a wide line can reach the
        // probe while its centre line lies outside it. The margin also gives area to the flat
        // bounds of a level line.
        const double slack = 64.0 / mercator::worldSize(zoom);
        // The index is unsigned, so it is compared before it is decremented: size 3 visits 2, 1, 0
        // and stops.
        for (auto fi = data.features.size(); fi-- > 0;) {
            const Feature& f = data.features[fi];
            const GeometryType gt = f.geometry.type;
            const bool polygon = gt == GeometryType::Polygon || gt == GeometryType::MultiPolygon;
            const bool line = gt == GeometryType::LineString || gt == GeometryType::MultiLineString;
            // Line layers also accept polygons, whose rings are then tested as outlines.
            if ((layer.type == LayerType::Fill && !polygon) ||
                (layer.type == LayerType::Line && !line && !polygon))
                continue;
            if (!f.geometry.bounds.adjusted(-slack, -slack, slack, slack).intersects(probeWorld))
                continue;
            if (!layer.passesFilter(f, zoom))
                continue;
            std::vector<std::vector<QPointF>> screen;
            screen.reserve(f.geometry.parts.size());
            for (const auto& part : f.geometry.parts) {
                std::vector<QPointF> s;
                s.reserve(part.size());
                for (const QPointF& q : part)
                    s.push_back(worldToScreen.map(q));
                screen.push_back(std::move(s));
            }
            bool hit = false;
            if (layer.type == LayerType::Fill) {
                // For a box, `point` is its centre, so a box lying well within a polygon hits
                // although no vertex falls in it.
                hit = insideRings(point, screen);
                if (!hit && !isPoint)
                    for (const auto& ring : screen)
                        for (const QPointF& q : ring)
                            hit = hit || box.contains(q);
            } else {
                // The width is evaluated per feature, as it can depend on its properties. A 6
                // pixel line is hit within 4.5 pixels of its centre line by a point, and is
                // widened by 3 for a box.
                const double half = layer.number(QStringLiteral("line-width"), &f, zoom) / 2 +
                                    (isPoint ? kHitTolerance * 0.5 : 0);
                for (const auto& ln : screen) {
                    for (std::size_t i = 1; i < ln.size() && !hit; ++i) {
                        if (isPoint)
                            hit = distanceToSegment(point, ln[i - 1], ln[i]) <= half;
                        else
                            hit = box.contains(ln[i - 1]) || box.contains(ln[i]) ||
                                  QRectF(ln[i - 1], ln[i])
                                      .normalized()
                                      .adjusted(-half, -half, half, half)
                                      .intersects(box);
                    }
                }
            }
            if (hit)
                push(layer, f);
        }
    }
    return out;
}

QString QueriedFeature::description() const {
    // 17 significant digits tell any two doubles apart, while 'g' still prints a small whole id
    // such as 42 without decimals.
    QString id = feature.identifier.isString()   ? feature.identifier.toString()
                 : feature.identifier.isDouble() ? QString::number(feature.identifier.toDouble(), 'g', 17)
                                                 : QStringLiteral("none");
    // One arg call with all the texts replaces the markers in a single pass, so a "%1" inside an
    // id or a property stays as it is.
    return QStringLiteral("QueriedFeature(source: %1, layer: %2, id: %3, properties: %4, geometry: %5)")
        .arg(sourceId, layerId, id,
             QString::fromUtf8(QJsonDocument(feature.properties).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(feature.geometry.toGeoJson()).toJson(QJsonDocument::Compact)));
}

} // namespace orvel::map
