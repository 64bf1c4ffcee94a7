#include "MapTestSupport.h"
#include "platform/map/ClusterIndex.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <set>

using namespace orvel::map;
using namespace orvel::map::test;

namespace {
ClusterOptions parkingOptions() {
    ClusterOptions o;
    o.radius = 28;
    o.maxZoom = 13;
    o.properties.push_back(
        {"minVal", ClusterProperty::Reduce::Min, Expression::parse(QJsonArray{"get", "cost"}).value()});
    o.properties.push_back(
        {"maxVal", ClusterProperty::Reduce::Max, Expression::parse(QJsonArray{"get", "cost"}).value()});
    return o;
}
const QRectF kWorld(0, 0, 1, 1);
} // namespace

TEST(Clustering, EveryPointIsInExactlyOneItemAtEveryZoom) {
    const FeatureList points = randomPoints(3000);
    const ClusterIndex index(points, parkingOptions());
    for (int z = 0; z <= 16; ++z) {
        std::vector<int> seen(points.size(), 0);
        std::size_t clusters = 0;
        for (std::uint32_t item : index.items(kWorld, z + 0.7)) {
            if (!index.isCluster(item)) {
                ++seen[item];
                continue;
            }
            ++clusters;
            const auto id = index.clusterId(item);
            const auto leaves = index.leaves(id).value();
            const Feature f = index.clusterFeature(id).value();
            EXPECT_EQ(f.properties["point_count"].toInt(), static_cast<int>(leaves.size()));
            EXPECT_EQ(f.properties["cluster"], QJsonValue(true));
            EXPECT_EQ(f.properties["cluster_id"].toInt(), static_cast<int>(id));
            double lo = 1e9, hi = -1e9;
            for (std::uint32_t leaf : leaves) {
                ++seen[leaf];
                lo = std::min(lo, points[leaf].properties["cost"].toDouble());
                hi = std::max(hi, points[leaf].properties["cost"].toDouble());
            }
            EXPECT_EQ(f.properties["minVal"].toDouble(), lo);
            EXPECT_EQ(f.properties["maxVal"].toDouble(), hi);
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], 1) << "point " << i << " at zoom " << z;
        if (z >= 14) {
            EXPECT_EQ(clusters, 0u) << "every point is single above the cluster max zoom";
        }
        if (z <= 8) {
            EXPECT_GT(clusters, 0u);
        }
    }
}

TEST(Clustering, ExpansionZoomSplitsTheCluster) {
    const FeatureList points = randomPoints(500, 3, 0.05);
    const ClusterIndex index(points, parkingOptions());
    int checked = 0;
    for (int z = 0; z <= 13; ++z) {
        for (std::uint32_t item : index.items(kWorld, z)) {
            if (!index.isCluster(item))
                continue;
            const auto id = index.clusterId(item);
            const int expansion = index.expansionZoom(id).value();
            EXPECT_GT(expansion, z); // made at this zoom or carried down from a higher one
            const auto children = index.children(id).value();
            EXPECT_GE(children.size(), 2u);
            // At the expansion zoom the children are exactly what is shown of this cluster's points.
            const auto visible = index.items(kWorld, expansion);
            for (std::uint32_t child : children)
                EXPECT_NE(std::find(visible.begin(), visible.end(), child), visible.end());
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
}

TEST(Clustering, SmallFixtureIsDeterministic) {
    // Three points close together, one far away; radius 28 px at 512-px tiles.
    FeatureList points{
        pointFeature(48.8500, 2.3500, QJsonObject{{"cost", 4}}),
        pointFeature(48.8501, 2.3502, QJsonObject{{"cost", 1}}),
        pointFeature(48.8502, 2.3499, QJsonObject{{"cost", 9}}),
        pointFeature(48.9500, 2.5500, QJsonObject{{"cost", 2}}),
        pointFeature(48.8502, 2.3499, QJsonObject{{"cost", "free"}}), // not a number: ignored by min/max
    };
    const ClusterIndex index(points, parkingOptions());
    auto items = index.items(kWorld, 12);
    ASSERT_EQ(items.size(), 2u);
    std::multiset<int> counts;
    for (std::uint32_t item : items) {
        if (index.isCluster(item)) {
            const Feature f = index.clusterFeature(index.clusterId(item)).value();
            counts.insert(f.properties["point_count"].toInt());
            EXPECT_EQ(f.properties["minVal"].toDouble(), 1);
            EXPECT_EQ(f.properties["maxVal"].toDouble(), 9);
            auto page = index.leaves(index.clusterId(item), 2, 1).value();
            EXPECT_EQ(page.size(), 2u);
        } else {
            counts.insert(1);
            EXPECT_EQ(item, 3u);
        }
    }
    EXPECT_EQ(counts, (std::multiset<int>{1, 4}));
    EXPECT_EQ(index.items(kWorld, 14).size(), 5u);
    EXPECT_EQ(index.items(kWorld, 13.99).size(), index.items(kWorld, 13).size());
    EXPECT_FALSE(index.clusterFeature(999).has_value());
    EXPECT_FALSE(index.leaves(999).has_value());
}

TEST(Clustering, RangeQueriesOnlyAnswerTheBox) {
    const FeatureList points = randomPoints(2000);
    const ClusterIndex index(points, parkingOptions());
    const QRectF box(mercator::project({48.9, 2.3}), mercator::project({48.8, 2.4}));
    for (std::uint32_t item : index.items(box, 15)) {
        const QPointF p = index.position(item);
        EXPECT_TRUE(box.contains(p));
    }
    std::size_t inside = 0;
    for (const Feature& f : points)
        inside += box.contains(f.geometry.parts[0][0]) ? 1 : 0;
    EXPECT_EQ(index.items(box, 15).size(), inside);
}
