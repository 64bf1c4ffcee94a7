#pragma once

#include "Expression.h"
#include "Feature.h"
#include "KdTree.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace orvel::map {

// An aggregate carried by clusters: e.g. "minVal" = ["min", ["get", "cost"]].
struct ClusterProperty {
    enum class Reduce { Min, Max };
    QString name;
    Reduce reduce = Reduce::Min;
    Expression map; // evaluated on each point's properties
};

struct ClusterOptions {
    double radius = 50; // logical pixels at 512-pixel tiles
    int maxZoom = 14;   // clusters exist up to this zoom; from maxZoom + 1 every point is single
    int minZoom = 0;
    std::vector<ClusterProperty> properties;
};

// Greedy hierarchical clustering of the point features of one source. From maxZoom down to minZoom,
// each level takes the items of the level above (points, then clusters), indexes them in a KD-tree,
// and merges every not-yet-taken item with the not-yet-taken items within the radius at that zoom, in
// input order, into a cluster at their count-weighted centre. Deterministic for a given input order.
//
// Levels are made when first asked for, always in that order from the top: a map shown at one zoom
// makes the levels down to that zoom only, and every answer (cluster ids included) is the same as if
// every level had been made at once. Safe to query from several threads (one lock guards the making).
class ClusterIndex {
public:
    ClusterIndex() = default;
    ClusterIndex(const FeatureList& features, ClusterOptions options);
    ClusterIndex(const ClusterIndex&) = delete;
    ClusterIndex& operator=(const ClusterIndex&) = delete;

    // Items visible at a zoom inside a normalised box: original feature indices below pointCount(),
    // clusters from pointCount() on (use isCluster / clusterId).
    std::vector<std::uint32_t> items(const QRectF& box, double zoom) const;
    bool isCluster(std::uint32_t item) const { return item >= m_pointCount; }
    std::uint32_t clusterId(std::uint32_t item) const { return item - m_pointCount; }
    std::uint32_t pointCount() const { return m_pointCount; }
    std::size_t clusterCount() const;
    const ClusterOptions& options() const { return m_options; }

    // A cluster as a feature: "cluster": true, "cluster_id", "point_count" and the aggregates.
    std::optional<Feature> clusterFeature(std::uint32_t clusterId) const;
    // The zoom at which the cluster splits into its children.
    std::optional<int> expansionZoom(std::uint32_t clusterId) const;
    // Original feature indices under the cluster, in a stable order, paged by limit and offset.
    std::optional<std::vector<std::uint32_t>> leaves(std::uint32_t clusterId, std::size_t limit = SIZE_MAX,
                                                     std::size_t offset = 0) const;
    // Immediate children: feature indices or cluster items (as in items()).
    std::optional<std::vector<std::uint32_t>> children(std::uint32_t clusterId) const;
    // The level used for a zoom (floor, clamped to [minZoom, maxZoom + 1]).
    int levelFor(double zoom) const;
    QPointF position(std::uint32_t item) const;

private:
    // Makes the next level down; the caller holds m_mutex. Returns false when every level is made.
    bool makeNextLevel() const;
    // Makes levels until the one of `zoom` (an index into m_levels) exists.
    void makeLevelsDownTo(int zoom) const;
    // Makes levels until the cluster exists; false when no level makes it.
    bool makeCluster(std::uint32_t clusterId) const;
    QPointF positionOf(std::uint32_t item) const;

    // Flat storage: children and aggregates of every cluster live in two shared arrays.
    struct Cluster {
        double x = 0, y = 0;
        std::uint32_t count = 0;
        int zoom = 0;
        std::uint32_t childBegin = 0, childCount = 0;
    };
    const std::uint32_t* childrenOf(const Cluster& c) const { return m_children.data() + c.childBegin; }
    double aggregate(std::uint32_t clusterId, std::size_t property) const {
        return m_aggregates[clusterId * m_options.properties.size() + property];
    }
    struct Level {
        std::vector<std::uint32_t> items;
        KdTree tree;
    };

    std::uint32_t m_pointCount = 0;
    ClusterOptions m_options;
    std::vector<double> m_px, m_py;                 // point positions, feature order
    std::vector<std::vector<double>> m_pointValues; // per property, per point
    // What the levels made so far hold; grows under m_mutex as lower levels are asked for.
    mutable std::mutex m_mutex;
    mutable std::vector<Cluster> m_clusters;
    mutable std::vector<std::uint32_t> m_children;
    mutable std::vector<double> m_aggregates; // NaN where no child had a number
    mutable std::vector<Level> m_levels;      // index: zoom - minZoom, up to maxZoom + 1
    // Each cluster's feature, made when first asked for: every layer drawing the source asks for
    // the same clusters.
    mutable std::unordered_map<std::uint32_t, Feature> m_features;
    mutable QJsonObject m_featureProperties; // every key of a cluster's feature, copied by each
    mutable int m_lowestMade = 0;            // index of the lowest level made
    // Positions of the lowest level's items in slot order, which the next level down starts from.
    mutable std::vector<double> m_lowestX, m_lowestY;
};

} // namespace orvel::map
