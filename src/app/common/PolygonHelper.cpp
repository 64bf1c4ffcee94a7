#include "app/common/PolygonHelper.h"

#include <algorithm>
#include <cmath>

namespace orvel::PolygonHelper {
namespace {

bool isFinitePoint(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Exactly on the segment a-b: collinear and within its bounding box.
bool onSegment(const QPointF& a, const QPointF& b, const QPointF& p) {
    const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    if (cross != 0)
        return false;
    return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
           std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y());
}

} // namespace

bool isInside(std::span<const QPointF> polygon, qsizetype n, const QPointF& p) {
    const qsizetype count =
        std::min<qsizetype>(std::max<qsizetype>(n, 0), static_cast<qsizetype>(polygon.size()));
    if (count < 3 || !isFinitePoint(p))
        return false;
    const auto points = polygon.first(static_cast<std::size_t>(count));
    if (!std::all_of(points.begin(), points.end(), isFinitePoint))
        return false;

    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const QPointF& a = points[i];
        const QPointF& b = points[j];
        if (onSegment(a, b, p))
            return true;
        // Half-open in y: an edge counts when p.y lies in [lower y, upper y), so the two edges
        // meeting at a vertex on the ray count once between them, and horizontal edges never.
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (x > p.x())
                inside = !inside;
        }
    }
    return inside;
}

} // namespace orvel::PolygonHelper
