#include "KdTree.h"

#include <algorithm>
#include <limits>

namespace orvel::map {

namespace {
constexpr std::uint32_t kNoLeaf = std::numeric_limits<std::uint32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Span {
    std::size_t left, right;
    int axis;
};
} // namespace

KdTree::KdTree(const std::vector<double>& xs, const std::vector<double>& ys, int bucketSize)
    : m_bucket(static_cast<std::size_t>(std::max(1, bucketSize))) {
    const std::size_t n = std::min(xs.size(), ys.size());
    m_entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        m_entries.push_back({xs[i], ys[i], static_cast<std::uint32_t>(i)});
    m_leafOf.assign(n, kNoLeaf);
    if (n > 0)
        build(0, n - 1, 0, -kInf, -kInf, kInf, kInf);
}

// Median split on alternating axes, laid out in place: the median of [left, right] sits at the middle.
// Points equal to the median may sit on either side, so a cell is closed at its split lines.
void KdTree::build(std::size_t left, std::size_t right, int axis, double minX, double minY, double maxX,
                   double maxY) {
    while (right - left >= m_bucket) {
        const std::size_t mid = left + (right - left) / 2;
        const auto first = m_entries.begin() + static_cast<std::ptrdiff_t>(left);
        const auto nth = m_entries.begin() + static_cast<std::ptrdiff_t>(mid);
        const auto last = m_entries.begin() + static_cast<std::ptrdiff_t>(right) + 1;
        if (axis == 0)
            std::nth_element(first, nth, last, [](const Entry& a, const Entry& b) { return a.x < b.x; });
        else
            std::nth_element(first, nth, last, [](const Entry& a, const Entry& b) { return a.y < b.y; });
        const double v = axis == 0 ? nth->x : nth->y;
        if (mid > left) {
            if (axis == 0)
                build(left, mid - 1, 1, minX, minY, v, maxY);
            else
                build(left, mid - 1, 0, minX, minY, maxX, v);
        }
        // The right half iteratively, so the recursion depth is that of the left halves.
        left = mid + 1;
        (axis == 0 ? minX : minY) = v;
        axis = 1 - axis;
    }
    const auto leaf = static_cast<std::uint32_t>(m_leaves.size());
    m_leaves.push_back(
        {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right), minX, minY, maxX, maxY});
    for (std::size_t i = left; i <= right; ++i)
        m_leafOf[m_entries[i].index] = leaf;
}

void KdTree::range(double minX, double minY, double maxX, double maxY,
                   std::vector<std::uint32_t>& out) const {
    if (m_entries.empty())
        return;
    // Each split pushes at most two spans and pops one, so the stack stays within twice the depth.
    Span stack[128];
    int top = 0;
    stack[top++] = {0, m_entries.size() - 1, 0};
    const Entry* e = m_entries.data();
    while (top > 0) {
        const Span s = stack[--top];
        if (s.right - s.left < m_bucket) {
            for (std::size_t i = s.left; i <= s.right; ++i)
                if (e[i].x >= minX && e[i].x <= maxX && e[i].y >= minY && e[i].y <= maxY)
                    out.push_back(e[i].index);
            continue;
        }
        const std::size_t mid = s.left + (s.right - s.left) / 2;
        const double x = e[mid].x, y = e[mid].y;
        if (x >= minX && x <= maxX && y >= minY && y <= maxY)
            out.push_back(e[mid].index);
        const double v = s.axis == 0 ? x : y;
        const double lo = s.axis == 0 ? minX : minY, hi = s.axis == 0 ? maxX : maxY;
        if (lo <= v && mid > s.left)
            stack[top++] = {s.left, mid - 1, 1 - s.axis};
        if (hi >= v)
            stack[top++] = {mid + 1, s.right, 1 - s.axis};
    }
}

void KdTree::within(double qx, double qy, double radius, std::vector<std::uint32_t>& out) const {
    if (m_entries.empty())
        return;
    const double r2 = radius * radius;
    Span stack[128];
    int top = 0;
    stack[top++] = {0, m_entries.size() - 1, 0};
    const Entry* e = m_entries.data();
    auto close = [&](std::size_t i) {
        const double dx = e[i].x - qx, dy = e[i].y - qy;
        return dx * dx + dy * dy <= r2;
    };
    while (top > 0) {
        const Span s = stack[--top];
        if (s.right - s.left < m_bucket) {
            for (std::size_t i = s.left; i <= s.right; ++i)
                if (close(i))
                    out.push_back(e[i].index);
            continue;
        }
        const std::size_t mid = s.left + (s.right - s.left) / 2;
        if (close(mid))
            out.push_back(e[mid].index);
        const double v = s.axis == 0 ? e[mid].x : e[mid].y;
        const double q = s.axis == 0 ? qx : qy;
        if (q - radius <= v && mid > s.left)
            stack[top++] = {s.left, mid - 1, 1 - s.axis};
        if (q + radius >= v)
            stack[top++] = {mid + 1, s.right, 1 - s.axis};
    }
}

void KdTree::withinOf(std::uint32_t index, double qx, double qy, double radius,
                      std::vector<std::uint32_t>& out) const {
    const std::uint32_t leafIndex = index < m_leafOf.size() ? m_leafOf[index] : kNoLeaf;
    if (leafIndex != kNoLeaf) {
        const Leaf& leaf = m_leaves[leafIndex];
        // Strictly inside on every side: no point of another cell can be within the radius.
        if (qx - radius > leaf.minX && qx + radius < leaf.maxX && qy - radius > leaf.minY &&
            qy + radius < leaf.maxY) {
            const double r2 = radius * radius;
            const Entry* e = m_entries.data();
            for (std::size_t i = leaf.left; i <= leaf.right; ++i) {
                const double dx = e[i].x - qx, dy = e[i].y - qy;
                if (dx * dx + dy * dy <= r2)
                    out.push_back(e[i].index);
            }
            return;
        }
    }
    within(qx, qy, radius, out);
}

} // namespace orvel::map
