#pragma once

#include <QPointF>

#include <span>

namespace orvel::PolygonHelper {

// Whether `p` lies inside the polygon made of the first `n` points of `polygon` (the last joined
// back to the first). A point on an edge or a vertex counts as inside. Otherwise a horizontal
// ray from `p` counts the edges it crosses, each edge taken as half-open (it owns its lower end
// only), so a ray through a vertex counts the crossing once and concave shapes come out right.
// Fewer than three points give false; `n` beyond the list is clamped to it; a point or vertex
// that is not a finite number is never inside.
bool isInside(std::span<const QPointF> polygon, qsizetype n, const QPointF& p);

} // namespace orvel::PolygonHelper
