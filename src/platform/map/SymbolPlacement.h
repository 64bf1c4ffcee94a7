/*
 * Turns a geometry into the points its symbols sit at, a point and a size into a box, and tells
 * whether such a box overlaps ones stored earlier. The grid only remembers what it is given:
 * insert makes no test of its own, so a caller that wants no overlap asks collides first.
 */
#pragma once

#include "Style.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel::map {

// The box's top-left for a point at `at` with the anchor fractions `fraction`.
inline QPointF anchorTopLeft(QPointF fraction, QPointF at, QSizeF size) {
    // With fraction (0.5, 1), a 20 by 10 box at (100, 50) starts at (90, 40), so the point is the
    // middle of its bottom edge.
    return {at.x() - fraction.x() * size.width(), at.y() - fraction.y() * size.height()};
}

// Calls f with each point a symbol is placed at: points as they are, a line's middle by length, a
// polygon's centre.
template <class F>
void forEachSymbolAnchor(const Geometry& g, F&& f) {
    switch (g.type) {
    case GeometryType::Point:
    case GeometryType::MultiPoint:
        for (const auto& part : g.parts)
            for (const QPointF& p : part)
                f(p);
        break;
    case GeometryType::LineString:
    case GeometryType::MultiLineString:
        for (const auto& line : g.parts) {
            double total = 0;
            for (std::size_t i = 1; i < line.size(); ++i)
                total += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
            double walked = 0;
            for (std::size_t i = 1; i < line.size(); ++i) {
                const double seg = std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
                // For (0,0), (10,0), (10,30) the half length is 20; the second segment starts at
                // 10, so t is 10/30 and the anchor is (10,10). The seg > 0 test prevents a
                // division by zero, so a line without length gets no anchor.
                if (walked + seg >= total / 2 && seg > 0) {
                    const double t = (total / 2 - walked) / seg;
                    f(line[i - 1] + (line[i] - line[i - 1]) * t);
                    break;
                }
                walked += seg;
            }
        }
        break;
    case GeometryType::Polygon:
    case GeometryType::MultiPolygon:
        // One call covers all parts of a multipolygon, and the centre of the bounds can lie
        // outside a concave shape.
        f(g.bounds.center());
        break;
    }
}

// A uniform grid of placed boxes for collision tests.
class CollisionGrid {
public:
    // A width of 800 gives 800 / 64 = 12.5, so 13 columns; the lower limit of 1 keeps a cell even
    // for an empty size.
    explicit CollisionGrid(QSizeF size)
        : m_cols(std::max(1, static_cast<int>(size.width() / kCell) + 1))
        , m_rows(std::max(1, static_cast<int>(size.height() / kCell) + 1))
        , m_cells(static_cast<std::size_t>(m_cols * m_rows)) {}
    bool collides(const QRectF& r) const {
        bool hit = false;
        // Boxes that only share an edge do not intersect, so they may sit side by side.
        visit(r, [&](const std::vector<QRectF>& cell) {
            for (const QRectF& other : cell)
                if (other.intersects(r))
                    hit = true;
        });
        return hit;
    }
    void insert(const QRectF& r) {
        // A box is stored in each cell it touches, so collides finds it from whichever cell they
        // share. visit hands out const cells, hence the cast.
        visit(r,
              [&](const std::vector<QRectF>& cell) { const_cast<std::vector<QRectF>&>(cell).push_back(r); });
    }

private:
    static constexpr double kCell = 64;
    template <class F>
    void visit(const QRectF& r, F&& f) const {
        auto clampIndex = [](double v, int n) {
            if (!std::isfinite(v))
                return 0;
            // Clamping while still a double keeps huge values from overflowing the int. Boxes
            // outside the area land in the edge cells, where they are still compared.
            return static_cast<int>(std::clamp(std::floor(v / kCell), 0.0, static_cast<double>(n - 1)));
        };
        const int c0 = clampIndex(r.left(), m_cols), c1 = clampIndex(r.right(), m_cols);
        const int r0 = clampIndex(r.top(), m_rows), r1 = clampIndex(r.bottom(), m_rows);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                f(m_cells[static_cast<std::size_t>(y * m_cols + x)]);
    }
    // Declared before m_cells, whose initial size is computed from both.
    int m_cols, m_rows;
    std::vector<std::vector<QRectF>> m_cells;
};

} // namespace orvel::map
