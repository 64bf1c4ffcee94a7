#pragma once

#include <cstdint>
#include <vector>

namespace orvel::map {

// A static 2-D KD-tree over points, built once and queried many times (clustering, hit-testing).
// Entries are stored in tree order, position and index together, so a query reads memory
// sequentially; leaves hold small buckets so the tree stays shallow. Queries answer input indices.
class KdTree {
public:
    KdTree() = default;
    KdTree(const std::vector<double>& xs, const std::vector<double>& ys, int bucketSize = 32);

    // Indices of the points inside the box (edges included) or within the radius (edge included),
    // appended to `out` in no particular order.
    void range(double minX, double minY, double maxX, double maxY, std::vector<std::uint32_t>& out) const;
    void within(double x, double y, double radius, std::vector<std::uint32_t>& out) const;
    // within(x, y, radius) where (x, y) is the indexed point `index`; faster for a small radius: when
    // the circle lies inside the point's own leaf cell, only that leaf is read.
    void withinOf(std::uint32_t index, double x, double y, double radius,
                  std::vector<std::uint32_t>& out) const;
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        double x, y;
        std::uint32_t index;
    };
    struct Leaf {
        std::uint32_t left, right;     // tree positions, inclusive
        double minX, minY, maxX, maxY; // the cell the splits above leave to this leaf
    };
    void build(std::size_t left, std::size_t right, int axis, double minX, double minY, double maxX,
               double maxY);

    std::vector<Entry> m_entries;
    std::vector<Leaf> m_leaves;
    std::vector<std::uint32_t> m_leafOf; // by input index; kNoLeaf for split points
    std::size_t m_bucket = 32;
};

} // namespace orvel::map
