#include "ClusterIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel::map {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double reduce(ClusterProperty::Reduce op, double a, double b) {
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return op == ClusterProperty::Reduce::Min ? std::min(a, b) : std::max(a, b);
}
} // namespace

ClusterIndex::ClusterIndex(const FeatureList& features, ClusterOptions options)
    : m_options(std::move(options)) {
    m_options.minZoom = std::clamp(m_options.minZoom, 0, 24);
    m_options.maxZoom = std::clamp(m_options.maxZoom, m_options.minZoom, 24);
    if (!std::isfinite(m_options.radius) || m_options.radius < 0)
        m_options.radius = 0;

    // Only point features cluster; the feature index stays the item id so answers map back to features.
    // Features of other geometry get an unreachable position and are left out of every level.
    m_pointCount = static_cast<std::uint32_t>(features.size());
    m_px.resize(features.size());
    m_py.resize(features.size());
    const std::size_t propertyCount = m_options.properties.size();
    m_pointValues.assign(propertyCount, std::vector<double>(features.size(), kNaN));
    // Aggregates that read the same plain property (a minimum and a maximum of one value) share
    // one read per point: `readFrom[p]` is the first aggregate reading p's property, or p itself.
    std::vector<std::size_t> readFrom(propertyCount);
    // A key in Latin-1 (every key of our styles) is looked up as such: the properties keep their
    // keys in that form, and comparing them needs no conversion.
    std::vector<QByteArray> latin1Keys(propertyCount);
    for (std::size_t p = 0; p < propertyCount; ++p) {
        readFrom[p] = p;
        const QString* key = m_options.properties[p].map.readProperty();
        if (key && QtPrivate::isLatin1(QStringView(*key)))
            latin1Keys[p] = key->toLatin1();
        for (std::size_t q = 0; key && q < p; ++q)
            if (const QString* other = m_options.properties[q].map.readProperty(); other && *other == *key) {
                readFrom[p] = q;
                break;
            }
    }
    std::vector<std::uint32_t> current;
    current.reserve(features.size());
    for (std::size_t i = 0; i < features.size(); ++i) {
        const Feature& f = features[i];
        if (f.geometry.type != GeometryType::Point || f.geometry.parts.empty() || f.geometry.parts[0].empty())
            continue;
        // A position that is not a number has no place in any level (and would break the tree's order).
        const QPointF p = f.geometry.parts[0][0];
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        m_px[i] = p.x();
        m_py[i] = p.y();
        current.push_back(static_cast<std::uint32_t>(i));
        for (std::size_t p = 0; p < propertyCount; ++p) {
            if (readFrom[p] != p) {
                m_pointValues[p][i] = m_pointValues[readFrom[p]][i];
                continue;
            }
            // A plain property read (the usual case) skips the evaluator; both read the same value.
            const Expression& map = m_options.properties[p].map;
            double value = kNaN;
            if (const QString* key = map.readProperty()) {
                const QJsonValue v = latin1Keys[p].isNull()
                                         ? f.properties.value(*key)
                                         : f.properties.value(QLatin1String(latin1Keys[p]));
                if (v.isDouble())
                    value = v.toDouble();
            } else if (auto v = map.evaluate(EvaluationContext{&f.properties, 0});
                       v && v.value().isDouble()) {
                value = v.value().toDouble();
            }
            if (std::isfinite(value))
                m_pointValues[p][i] = value;
        }
    }

    const int levels = m_options.maxZoom + 2 - m_options.minZoom;
    m_levels.resize(static_cast<std::size_t>(levels));
    // Each level's tree answers slots (positions in the level's item list); the positions of the
    // lowest level made are kept in slot order beside it for the next level down.
    m_lowestX.resize(current.size());
    m_lowestY.resize(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        m_lowestX[i] = m_px[current[i]];
        m_lowestY[i] = m_py[current[i]];
    }
    m_levels.back().tree = KdTree(m_lowestX.data(), m_lowestY.data(), current.size());
    m_levels.back().items = std::move(current);
    m_lowestMade = levels - 1;
}

bool ClusterIndex::makeNextLevel() const {
    if (m_lowestMade <= 0)
        return false;
    const int z = m_lowestMade - 1 + m_options.minZoom;
    const std::size_t propertyCount = m_options.properties.size();
    const Level& above = m_levels[static_cast<std::size_t>(m_lowestMade)];
    const double r = m_options.radius / mercator::worldSize(z);
    const std::size_t n = above.items.size();
    std::vector<char> taken(n, 0), isolated;
    // Most items of the upper levels have no neighbour at all; finding those in the tree's own
    // order spares them a query in input order (which reads the tree at random).
    above.tree.markIsolated(r, isolated);
    std::vector<std::uint32_t> next;
    std::vector<double> nextX, nextY;
    next.reserve(n);
    nextX.reserve(n);
    nextY.reserve(n);
    for (std::size_t slot = 0; slot < n; ++slot) {
        if (taken[slot])
            continue;
        taken[slot] = 1;
        const std::uint32_t item = above.items[slot];
        const auto begin = static_cast<std::uint32_t>(m_children.size());
        if (!isolated[slot]) {
            m_children.push_back(item);
            above.tree.forEachWithin(m_lowestX[slot], m_lowestY[slot], r, [&](std::uint32_t other) {
                if (!taken[other]) {
                    taken[other] = 1;
                    m_children.push_back(above.items[other]);
                }
            });
            if (m_children.size() == begin + 1u)
                m_children.pop_back();
        }
        if (m_children.size() == begin) {
            next.push_back(item);
            nextX.push_back(m_lowestX[slot]);
            nextY.push_back(m_lowestY[slot]);
            continue;
        }
        // Children in a stable order: the seed first, then the others by item id.
        std::sort(m_children.begin() + begin + 1, m_children.end());
        Cluster cluster;
        cluster.zoom = z;
        cluster.childBegin = begin;
        cluster.childCount = static_cast<std::uint32_t>(m_children.size() - begin);
        const std::size_t aggBase = m_aggregates.size();
        m_aggregates.resize(aggBase + propertyCount, kNaN);
        double wx = 0, wy = 0;
        for (std::uint32_t k = 0; k < cluster.childCount; ++k) {
            const std::uint32_t child = m_children[begin + k];
            const QPointF c = positionOf(child);
            const std::uint32_t count = isCluster(child) ? m_clusters[clusterId(child)].count : 1;
            wx += c.x() * count;
            wy += c.y() * count;
            cluster.count += count;
            for (std::size_t prop = 0; prop < propertyCount; ++prop) {
                const double v =
                    isCluster(child) ? aggregate(clusterId(child), prop) : m_pointValues[prop][child];
                m_aggregates[aggBase + prop] =
                    reduce(m_options.properties[prop].reduce, m_aggregates[aggBase + prop], v);
            }
        }
        cluster.x = wx / cluster.count;
        cluster.y = wy / cluster.count;
        m_clusters.push_back(cluster);
        next.push_back(m_pointCount + static_cast<std::uint32_t>(m_clusters.size() - 1));
        nextX.push_back(cluster.x);
        nextY.push_back(cluster.y);
    }
    Level& level = m_levels[static_cast<std::size_t>(m_lowestMade - 1)];
    level.tree = KdTree(nextX.data(), nextY.data(), next.size());
    level.items = std::move(next);
    m_lowestX = std::move(nextX);
    m_lowestY = std::move(nextY);
    --m_lowestMade;
    return true;
}

void ClusterIndex::makeLevelsDownTo(int level) const {
    while (m_lowestMade > level && makeNextLevel()) {
    }
}

bool ClusterIndex::makeCluster(std::uint32_t id) const {
    while (id >= m_clusters.size())
        if (!makeNextLevel())
            return false;
    return true;
}

std::size_t ClusterIndex::clusterCount() const {
    const std::lock_guard lock(m_mutex);
    makeLevelsDownTo(0);
    return m_clusters.size();
}

QPointF ClusterIndex::positionOf(std::uint32_t item) const {
    if (isCluster(item)) {
        const Cluster& c = m_clusters[clusterId(item)];
        return {c.x, c.y};
    }
    return {m_px[item], m_py[item]};
}

QPointF ClusterIndex::position(std::uint32_t item) const {
    const std::lock_guard lock(m_mutex);
    if (isCluster(item) && !makeCluster(clusterId(item)))
        return {};
    return positionOf(item);
}

int ClusterIndex::levelFor(double zoom) const {
    const double z = std::isfinite(zoom) ? std::floor(zoom) : 0;
    return static_cast<int>(
        std::clamp(z, static_cast<double>(m_options.minZoom), static_cast<double>(m_options.maxZoom + 1)));
}

std::vector<std::uint32_t> ClusterIndex::items(const QRectF& box, double zoom) const {
    std::vector<std::uint32_t> out;
    if (m_levels.empty())
        return out;
    const std::lock_guard lock(m_mutex);
    const int index = levelFor(zoom) - m_options.minZoom;
    makeLevelsDownTo(index);
    const Level& level = m_levels[static_cast<std::size_t>(index)];
    std::vector<std::uint32_t> hits;
    level.tree.range(box.left(), box.top(), box.right(), box.bottom(), hits);
    std::sort(hits.begin(), hits.end()); // input order, so drawing and placement are deterministic
    out.reserve(hits.size());
    for (std::uint32_t s : hits)
        out.push_back(level.items[s]);
    return out;
}

std::optional<Feature> ClusterIndex::clusterFeature(std::uint32_t id) const {
    const std::lock_guard lock(m_mutex);
    if (!makeCluster(id))
        return std::nullopt;
    if (const auto kept = m_features.find(id); kept != m_features.end())
        return kept->second;
    const Cluster& c = m_clusters[id];
    // Every cluster carries the same keys: each copies one object holding all of them and writes
    // its numbers in place, which costs less than inserting the keys one by one.
    if (m_featureProperties.isEmpty()) {
        for (const ClusterProperty& property : m_options.properties)
            m_featureProperties.insert(property.name, 0.0);
        m_featureProperties.insert(QStringLiteral("cluster"), true);
        m_featureProperties.insert(QStringLiteral("cluster_id"), 0.0);
        m_featureProperties.insert(QStringLiteral("point_count"), 0.0);
    }
    Feature f;
    f.identifier = static_cast<double>(id);
    f.properties = m_featureProperties;
    f.properties[QLatin1String("cluster_id")] = static_cast<double>(id);
    f.properties[QLatin1String("point_count")] = static_cast<double>(c.count);
    for (std::size_t p = 0; p < m_options.properties.size(); ++p) {
        // A cluster none of whose points had a number carries no value for the aggregate (an
        // aggregate named as one of the cluster's own keys leaves that key as it is).
        const QString& name = m_options.properties[p].name;
        if (!std::isnan(aggregate(id, p)))
            f.properties[name] = aggregate(id, p);
        else if (name != QLatin1String("cluster") && name != QLatin1String("cluster_id") &&
                 name != QLatin1String("point_count"))
            f.properties.remove(name);
    }
    f.geometry.type = GeometryType::Point;
    f.geometry.parts.push_back({QPointF(c.x, c.y)});
    f.geometry.computeBounds();
    return m_features.emplace(id, std::move(f)).first->second;
}

std::optional<int> ClusterIndex::expansionZoom(std::uint32_t id) const {
    const std::lock_guard lock(m_mutex);
    if (!makeCluster(id))
        return std::nullopt;
    // Every cluster is made of at least two items of the level above, so it splits right there.
    return m_clusters[id].zoom + 1;
}

std::optional<std::vector<std::uint32_t>> ClusterIndex::children(std::uint32_t id) const {
    const std::lock_guard lock(m_mutex);
    if (!makeCluster(id))
        return std::nullopt;
    const Cluster& c = m_clusters[id];
    return std::vector<std::uint32_t>(childrenOf(c), childrenOf(c) + c.childCount);
}

std::optional<std::vector<std::uint32_t>> ClusterIndex::leaves(std::uint32_t id, std::size_t limit,
                                                               std::size_t offset) const {
    const std::lock_guard lock(m_mutex);
    if (!makeCluster(id))
        return std::nullopt;
    std::vector<std::uint32_t> out;
    std::size_t skipped = 0;
    auto pushChildren = [this](std::vector<std::uint32_t>& stack, std::uint32_t cluster) {
        const Cluster& c = m_clusters[cluster];
        for (std::uint32_t k = c.childCount; k-- > 0;)
            stack.push_back(childrenOf(c)[k]);
    };
    std::vector<std::uint32_t> stack;
    pushChildren(stack, id);
    while (!stack.empty() && out.size() < limit) {
        const std::uint32_t item = stack.back();
        stack.pop_back();
        if (isCluster(item)) {
            pushChildren(stack, clusterId(item));
        } else if (skipped < offset) {
            ++skipped;
        } else {
            out.push_back(item);
        }
    }
    return out;
}

} // namespace orvel::map
