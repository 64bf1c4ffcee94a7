#include "KdTree.h"

#include <algorithm>
#include <limits>

namespace orvel::map {

namespace {
struct Span {
    std::size_t begin, end;
    int axis;
};
// A span is split before its halves and only the right half waits, so the pending spans number at
// most one per level of a tree of at most 2^32 entries.
constexpr int kMaxPending = 64;
} // namespace

// Reorders [first, last) so that the keys below `pivot` come first; returns where the others start.
// Without branches on the comparisons: on random coordinates a branching partition mispredicts every
// other one, and tree builds are mostly partitioning. Long spans go block by block: the offsets of
// the misplaced entries of a block at each end are gathered first, then swapped in pairs, so each
// entry is read once and only misplaced ones move. The rest is a single pass that swaps every entry
// with the first one not below and advances that position only past keys below the pivot (when the
// entry was not below, both are at or above the pivot, so the swap keeps the split).
template <class Key>
KdTree::Entry* KdTree::partition(Entry* first, Entry* last, double pivot, Key key) {
    constexpr int kBlock = 64;
    std::uint8_t offLow[kBlock], offHigh[kBlock];
    int countLow = 0, countHigh = 0, startLow = 0, startHigh = 0;
    // [first, low) holds keys below the pivot, [high, last) the others.
    Entry* low = first;
    Entry* high = last;
    while (high - low > 2 * kBlock) {
        if (countLow == 0) {
            startLow = 0;
            for (int i = 0; i < kBlock; ++i) {
                offLow[countLow] = static_cast<std::uint8_t>(i);
                countLow += key(low[i]) < pivot ? 0 : 1;
            }
        }
        if (countHigh == 0) {
            startHigh = 0;
            for (int i = 0; i < kBlock; ++i) {
                offHigh[countHigh] = static_cast<std::uint8_t>(i);
                countHigh += key(high[-1 - i]) < pivot ? 1 : 0;
            }
        }
        const int pairs = std::min(countLow, countHigh);
        for (int k = 0; k < pairs; ++k)
            std::swap(low[offLow[startLow + k]], high[-1 - offHigh[startHigh + k]]);
        countLow -= pairs;
        countHigh -= pairs;
        startLow += pairs;
        startHigh += pairs;
        if (countLow == 0)
            low += kBlock;
        if (countHigh == 0)
            high -= kBlock;
    }
    Entry* store = low;
    for (Entry* it = low; it < high; ++it) {
        const Entry v = *it;
        const bool below = key(v) < pivot;
        *it = *store;
        *store = v;
        store += below ? 1 : 0;
    }
    return store;
}

// Moves the entry of rank nth (by `key`) to nth, with none greater before it and none less after:
// quickselect over the partition above. Rounds that shrink the span slowly (many equal keys, unlucky
// pivots) hand over to std::nth_element, which bounds the worst case.
template <class Key>
void KdTree::select(Entry* first, Entry* nth, Entry* last, Key key) {
    const auto less = [key](const Entry& a, const Entry& b) { return key(a) < key(b); };
    for (int rounds = 0; last - first > 2; ++rounds) {
        if (rounds == 48) {
            std::nth_element(first, nth, last, less);
            return;
        }
        Entry* mid = first + (last - first) / 2;
        Entry* back = last - 1;
        // The median of three becomes the pivot, at the back.
        if (less(*mid, *first))
            std::swap(*mid, *first);
        if (less(*back, *first))
            std::swap(*back, *first);
        if (less(*mid, *back))
            std::swap(*mid, *back);
        Entry* store = partition(first, back, key(*back), key);
        std::swap(*store, *back);
        if (store == nth)
            return;
        if (nth < store)
            last = store;
        else
            first = store + 1;
    }
    if (last - first == 2 && less(first[1], first[0]))
        std::swap(first[0], first[1]);
}

KdTree::KdTree(const double* xs, const double* ys, std::size_t n) {
    m_entries.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_entries[i] = {xs[i], ys[i], static_cast<std::uint32_t>(i)};
    Span stack[kMaxPending];
    int top = 0;
    if (n > kBucket)
        stack[top++] = {0, n, 0};
    Entry* e = m_entries.data();
    while (top > 0) {
        Span s = stack[--top];
        while (s.end - s.begin > kBucket) {
            const std::size_t mid = s.begin + (s.end - s.begin) / 2;
            if (s.axis == 0)
                select(e + s.begin, e + mid, e + s.end, [](const Entry& a) { return a.x; });
            else
                select(e + s.begin, e + mid, e + s.end, [](const Entry& a) { return a.y; });
            stack[top++] = {mid + 1, s.end, s.axis ^ 1};
            s = {s.begin, mid, s.axis ^ 1};
        }
    }
}

void KdTree::range(double minX, double minY, double maxX, double maxY,
                   std::vector<std::uint32_t>& out) const {
    Span stack[kMaxPending];
    int top = 0;
    if (!m_entries.empty())
        stack[top++] = {0, m_entries.size(), 0};
    const Entry* e = m_entries.data();
    while (top > 0) {
        Span s = stack[--top];
        while (s.end - s.begin > kBucket) {
            const std::size_t mid = s.begin + (s.end - s.begin) / 2;
            const double x = e[mid].x, y = e[mid].y;
            if (x >= minX && x <= maxX && y >= minY && y <= maxY)
                out.push_back(e[mid].index);
            const double v = s.axis == 0 ? x : y;
            const bool left = (s.axis == 0 ? minX : minY) <= v, right = (s.axis == 0 ? maxX : maxY) >= v;
            s.axis ^= 1;
            if (left && right) {
                stack[top++] = {mid + 1, s.end, s.axis};
                s.end = mid;
            } else if (left) {
                s.end = mid;
            } else {
                s.begin = mid + 1;
            }
        }
        for (std::size_t i = s.begin; i < s.end; ++i)
            if (e[i].x >= minX && e[i].x <= maxX && e[i].y >= minY && e[i].y <= maxY)
                out.push_back(e[i].index);
    }
}

// A node's cell is bounded by the split lines above it, closed, since entries equal to a split value
// may sit on either side. A circle strictly inside a cell reaches no point outside the node.
struct KdTree::Cell {
    std::size_t begin, end;
    int axis;
    double minX, minY, maxX, maxY;
    const Cell* parent;
    // Whether the circle of squared radius r2 around (x, y) lies strictly inside, judged as the
    // distance test judges points: every side is further than the radius by that arithmetic.
    bool holds(double x, double y, double r2) const {
        const double left = minX - x, right = maxX - x, top = minY - y, bottom = maxY - y;
        return left < 0 && left * left > r2 && right > 0 && right * right > r2 && top < 0 && top * top > r2 &&
               bottom > 0 && bottom * bottom > r2;
    }
};

void KdTree::markIsolated(double radius, std::vector<char>& isolated) const {
    isolated.assign(m_entries.size(), 0);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (!m_entries.empty()) {
        const Cell root{0, m_entries.size(), 0, -kInf, -kInf, kInf, kInf, nullptr};
        markIsolated(root, radius, isolated);
    }
}

void KdTree::markIsolated(const Cell& cell, double radius, std::vector<char>& isolated) const {
    const Entry* e = m_entries.data();
    const double r2 = radius * radius;
    // Whether the entry at `self` has company, searched from the smallest enclosing node whose cell
    // holds its circle (the root at worst).
    auto alone = [&](std::size_t self, const Cell* from) {
        while (from->parent && !from->holds(e[self].x, e[self].y, r2))
            from = from->parent;
        return !search(from->begin, from->end, from->axis, e[self].x, e[self].y, r2,
                       [self](std::size_t position) { return position != self; });
    };
    if (cell.end - cell.begin > kBucket) {
        const std::size_t mid = cell.begin + (cell.end - cell.begin) / 2;
        isolated[e[mid].index] = alone(mid, &cell) ? 1 : 0;
        const double v = cell.axis == 0 ? e[mid].x : e[mid].y;
        Cell low = cell, high = cell;
        low.end = mid;
        high.begin = mid + 1;
        low.axis = high.axis = cell.axis ^ 1;
        low.parent = high.parent = &cell;
        (cell.axis == 0 ? low.maxX : low.maxY) = v;
        (cell.axis == 0 ? high.minX : high.minY) = v;
        markIsolated(low, radius, isolated);
        markIsolated(high, radius, isolated);
        return;
    }
    // A leaf: its own entries are compared pairwise without branching; only entries whose circle
    // leaves the cell search beyond it, and only those without company in the leaf.
    for (std::size_t i = cell.begin; i < cell.end; ++i) {
        bool company = false;
        for (std::size_t j = cell.begin; j < cell.end; ++j) {
            const double dx = e[j].x - e[i].x, dy = e[j].y - e[i].y;
            company |= (j != i) & (dx * dx + dy * dy <= r2);
        }
        if (!company && !cell.holds(e[i].x, e[i].y, r2))
            company = !alone(i, &cell);
        isolated[e[i].index] = company ? 0 : 1;
    }
}

} // namespace orvel::map
