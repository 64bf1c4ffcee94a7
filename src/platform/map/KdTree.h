#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel::map {

// A static 2-D KD-tree over points, built once and queried many times (clustering, hit-testing).
// The tree is implicit in one contiguous array of (x, y, index) entries: a node is a span of it whose
// middle entry is the node's own point and splits the rest on alternating axes, by in-place
// partitioning; spans of at most kBucket entries are leaves. No node records are stored, so a build
// is partitioning only and a query reads memory sequentially. Queries answer input indices and never
// allocate.
class KdTree {
public:
    static constexpr std::size_t kBucket = 8;

    KdTree() = default;
    // Points i = 0 .. n-1 at (xs[i], ys[i]), all finite (callers leave out the others).
    KdTree(const double* xs, const double* ys, std::size_t n);

    // Indices of the points inside the box (edges included), appended to `out` in no particular order.
    void range(double minX, double minY, double maxX, double maxY, std::vector<std::uint32_t>& out) const;
    // Calls visit(index) for every point within the radius of (x, y), edge included, in no
    // particular order. A point is within when dx * dx + dy * dy <= radius * radius, with dx and dy
    // its differences from (x, y).
    template <class Visit>
    void forEachWithin(double x, double y, double radius, Visit&& visit) const {
        if (!m_entries.empty())
            search(0, m_entries.size(), 0, x, y, radius * radius, [&](std::size_t position) {
                visit(m_entries[position].index);
                return false;
            });
    }
    // isolated[index] = 1 for every point with no other point within the radius (as forEachWithin
    // measures it), 0 for the others. Walks the tree in its own order, so it is far cheaper than a
    // query per point in input order, which reads the tree at random.
    void markIsolated(double radius, std::vector<char>& isolated) const;

    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        double x, y;
        std::uint32_t index;
    };

    // Node [begin, end): up to kBucket entries a leaf; otherwise the entry at mid = begin + n / 2 is
    // the node's own point and splits it on `axis`: [begin, mid) lies at or below its coordinate and
    // [mid + 1, end) at or above it. Calls found(position) for each point within the radius until it
    // returns true; returns whether it did.
    template <class Found>
    bool search(std::size_t begin, std::size_t end, int axis, double qx, double qy, double r2,
                const Found& found) const {
        const Entry* e = m_entries.data();
        while (end - begin > kBucket) {
            const std::size_t mid = begin + (end - begin) / 2;
            const double dx = e[mid].x - qx, dy = e[mid].y - qy;
            if (dx * dx + dy * dy <= r2 && found(mid))
                return true;
            // A side is skipped only when the split line is beyond the radius by the same arithmetic
            // as the distance test: a point there is at least as far along this axis, so its squared
            // distance is at least d * d. (Comparing q - radius with v instead can drop a point that
            // lies exactly on the circle, as rounding differs.)
            const double d = axis == 0 ? dx : dy;
            const bool beyond = d * d > r2;
            const bool left = !(beyond && d < 0), right = !(beyond && d > 0);
            axis ^= 1;
            if (left && right) {
                if (search(begin, mid, axis, qx, qy, r2, found))
                    return true;
                begin = mid + 1;
            } else if (left) {
                end = mid;
            } else {
                begin = mid + 1;
            }
        }
        for (std::size_t i = begin; i < end; ++i) {
            const double dx = e[i].x - qx, dy = e[i].y - qy;
            if (dx * dx + dy * dy <= r2 && found(i))
                return true;
        }
        return false;
    }
    template <class Key>
    static Entry* partition(Entry* first, Entry* last, double pivot, Key key);
    template <class Key>
    static void select(Entry* first, Entry* nth, Entry* last, Key key);
    struct Cell;
    void markIsolated(const Cell& cell, double radius, std::vector<char>& isolated) const;

    std::vector<Entry> m_entries;
};

} // namespace orvel::map
