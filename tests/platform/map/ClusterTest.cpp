/*
 * Checks a clustering index over map points, and a k-d tree, mostly by comparing their answers
 * with results worked out independently in the tests. An index is built from a feature list and
 * options, asked for the items in a box at a zoom, and each cluster item is then turned into an id
 * through which its leaves, children, feature and expansion zoom are read. Items that are not
 * clusters are indexes into the feature list, which lets the tests look the source point up
 * directly. Other tests compare a hash of the index's whole output with recorded values, or
 * compare two indexes built in different ways.
 */
#include "MapTestSupport.h"
#include "platform/map/ClusterIndex.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

using namespace orvel::map;
using namespace orvel::map::test;

namespace {
// Both aggregates read the same property, so a cluster's minVal and maxVal can be checked against
// the costs of its leaves. With maxZoom 13, level 14 is the first that shows single points only.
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
// Positions are projected coordinates in the unit square, so this box takes in the whole map.
const QRectF kWorld(0, 0, 1, 1);
} // namespace

TEST(Clustering, EveryPointIsInExactlyOneItemAtEveryZoom) {
    const FeatureList points = randomPoints(3000);
    const ClusterIndex index(points, parkingOptions());
    for (int z = 0; z <= 16; ++z) {
        // One counter per input point: 0 at the end means the point was lost at this zoom, and 2
        // means it was shown both alone and inside a cluster, or in two clusters.
        std::vector<int> seen(points.size(), 0);
        std::size_t clusters = 0;
        // The fraction must not change the answer's level: 13.7 still belongs to cluster level 13,
        // while 14.7 is already past the last one.
        for (std::uint32_t item : index.items(kWorld, z + 0.7)) {
            if (!index.isCluster(item)) {
                ++seen[item];
                continue;
            }
            ++clusters;
            // A cluster item is not itself the id. It has to go through clusterId before leaves,
            // children or clusterFeature can take it.
            const auto id = index.clusterId(item);
            const auto leaves = index.leaves(id).value();
            const Feature f = index.clusterFeature(id).value();
            EXPECT_EQ(f.properties["point_count"].toInt(), static_cast<int>(leaves.size()));
            EXPECT_EQ(f.properties["cluster"], QJsonValue(true));
            EXPECT_EQ(f.properties["cluster_id"].toInt(), static_cast<int>(id));
            // The start values lie far outside the expected costs, so the first leaf replaces
            // both. A cost beyond 1e9 in either direction would break this comparison.
            double lo = 1e9, hi = -1e9;
            for (std::uint32_t leaf : leaves) {
                ++seen[leaf];
                lo = std::min(lo, points[leaf].properties["cost"].toDouble());
                hi = std::max(hi, points[leaf].properties["cost"].toDouble());
            }
            EXPECT_EQ(f.properties["minVal"].toDouble(), lo);
            EXPECT_EQ(f.properties["maxVal"].toDouble(), hi);
        }
        // ASSERT stops at the first wrong point; otherwise one fault could print thousands of
        // failures for each zoom.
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
            // Children use the same numbering as the answers of items(), clusters included, so the
            // two can be compared without conversion.
            for (std::uint32_t child : children)
                EXPECT_NE(std::find(visible.begin(), visible.end(), child), visible.end());
            ++checked;
        }
    }
    // Without this lower bound the test would also pass if the index made no clusters and the loop
    // body never ran.
    EXPECT_GT(checked, 10);
}

// Worked at zoom 12, the world is 512 * 4096 = 2097152 px wide. The near points differ by at most
// 0.0003 degrees of longitude, about 1.7 px, well inside the radius of 28. The far point is about
// 0.2 degrees away, some 1165 px, and stays alone.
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
            // The cluster has four leaves, so a page of at most two that skips the first one is
            // still full.
            auto page = index.leaves(index.clusterId(item), 2, 1).value();
            EXPECT_EQ(page.size(), 2u);
        } else {
            counts.insert(1);
            // The far point is fourth in the list, and a single item is its index there, hence 3.
            EXPECT_EQ(item, 3u);
        }
    }
    // Four points merge, including the one whose cost is text: it counts as a member although it
    // gives nothing to the aggregates.
    EXPECT_EQ(counts, (std::multiset<int>{1, 4}));
    // Zoom 14 is above maxZoom, so all five come back singly, even the two with identical
    // coordinates.
    EXPECT_EQ(index.items(kWorld, 14).size(), 5u);
    // A fractional zoom is rounded down to its level, so 13.99 answers as 13 and not as 14.
    EXPECT_EQ(index.items(kWorld, 13.99).size(), index.items(kWorld, 13).size());
    // An id that names no cluster gives an empty result instead of a value.
    EXPECT_FALSE(index.clusterFeature(999).has_value());
    EXPECT_FALSE(index.leaves(999).has_value());
}

TEST(Clustering, RangeQueriesOnlyAnswerTheBox) {
    const FeatureList points = randomPoints(2000);
    const ClusterIndex index(points, parkingOptions());
    // The corners are given as north-west, then south-east, and projected first, because the index
    // compares projected positions.
    const QRectF box(mercator::project({48.9, 2.3}), mercator::project({48.8, 2.4}));
    // Zoom 15 lies above the cluster levels, so the answer holds plain points and can be counted
    // against the input.
    for (std::uint32_t item : index.items(box, 15)) {
        const QPointF p = index.position(item);
        EXPECT_TRUE(box.contains(p));
    }
    std::size_t inside = 0;
    // The geometry already holds projected coordinates, so it is tested against the box as it is.
    // The loop above shows that nothing outside is returned; this count shows that nothing inside
    // is missing.
    for (const Feature& f : points)
        inside += box.contains(f.geometry.parts[0][0]) ? 1 : 0;
    EXPECT_EQ(index.items(box, 15).size(), inside);
}

namespace {
// FNV-1a over everything the index answers through its public surface: the items of every level
// (in their order), and each cluster's id, position bits, count, aggregates, children and zoom.
class Fnv {
public:
    // Hashes the raw bytes of the value, so the result depends on the type's width and the
    // machine's byte order, and 0.0 differs from -0.0. Changing the type passed in changes the
    // hash even when the number is equal. Types with padding must not be used here, as their
    // padding bytes are not defined.
    template <class T>
    void add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        // FNV-1a needs the XOR before the multiplication. The product wraps modulo 2^64, which is
        // well defined for unsigned integers.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_hash = (m_hash ^ bytes[i]) * 1099511628211ull;
    }
    std::uint64_t value() const { return m_hash; }

private:
    // The standard 64-bit FNV offset basis; the multiplier in add is the matching prime.
    std::uint64_t m_hash = 14695981039346656037ull;
};

std::uint64_t clusterOutputHash(const ClusterIndex& index) {
    Fnv h;
    const ClusterOptions& o = index.options();
    // Goes one level past maxZoom to take in the level where the points stand alone; with maxZoom
    // 13 the last level hashed is 14.
    for (int z = o.minZoom; z <= o.maxZoom + 1; ++z) {
        const auto items = index.items(kWorld, z);
        // The size goes in before the items so that an item moving from the end of one level to
        // the start of the next changes the hash.
        h.add(items.size());
        for (std::uint32_t item : items)
            h.add(item);
    }
    h.add(index.clusterCount());
    // Ids run without gaps from 0 to clusterCount() - 1; value() would fail on a hole.
    for (std::uint32_t id = 0; id < index.clusterCount(); ++id) {
        const Feature f = index.clusterFeature(id).value();
        const QPointF p = f.geometry.parts[0][0];
        h.add(p.x());
        h.add(p.y());
        h.add(f.properties["point_count"].toDouble());
        for (const ClusterProperty& prop : o.properties)
            h.add(f.properties.contains(prop.name) ? f.properties[prop.name].toDouble() : -1e300);
        h.add(index.expansionZoom(id).value());
        const std::vector<std::uint32_t> children = index.children(id).value_or(std::vector<std::uint32_t>{});
        for (std::uint32_t child : children)
            h.add(child);
    }
    return h.value();
}

// A lattice of points, each twice, so many share a coordinate on one or both axes; a line among
// them is never clustered.
FeatureList latticeWithDuplicates() {
    // Makes 70 * 70 * 2 = 9800 points. The cost depends on i and j only, so both copies carry the
    // same one: i = 2, j = 3 gives 17 % 13 = 4.
    FeatureList out;
    for (int i = 0; i < 70; ++i)
        for (int j = 0; j < 70; ++j)
            for (int copy = 0; copy < 2; ++copy)
                out.push_back(pointFeature(48.80 + i * 0.0015, 2.30 + j * 0.002,
                                           QJsonObject{{"cost", (i * 7 + j) % 13}}));
    Feature line;
    line.geometry = Geometry::lineString({{48.8, 2.3}, {48.9, 2.4}});
    // The line goes in the middle, so later points have a list index one higher than their rank
    // among the points. An index that numbered points by rank would return wrong items here.
    out.insert(out.begin() + 1234, line);
    return out;
}
} // namespace

// The clustering of these inputs, recorded once from a trusted build: any change to the index must
// keep the output bit for bit (items, cluster ids, positions, aggregates and children).
TEST(Clustering, OutputMatchesTheRecordedClustering) {
    ClusterOptions wide = parkingOptions();
    wide.radius = 80;
    wide.minZoom = 2;
    wide.maxZoom = 18;
    // Each row carries its own points and options, and the expected hash is tied to both, as well
    // as to the order in which clusterOutputHash adds values. Changing any of them means recording
    // the hash again.
    const struct {
        const char* name;
        FeatureList points;
        ClusterOptions options;
        std::uint64_t expected;
    } cases[] = {
        {"3000 random", randomPoints(3000), parkingOptions(), 0x36b2245a5837a270ull},
        {"100000 random, zooms 0-16", randomPoints(100000, 11, 0.3),
         [] {
             ClusterOptions o = parkingOptions();
             o.maxZoom = 16;
             return o;
         }(),
         0x23104f57313b2de7ull},
        {"dense", randomPoints(5000, 3, 0.01), parkingOptions(), 0x4b0611ac0dcd4fa6ull},
        {"lattice with duplicates", latticeWithDuplicates(), parkingOptions(), 0xfcf61a928c9ad5ceull},
        {"wide radius, zooms 2-18", randomPoints(20000, 5, 0.5), wide, 0xab9aa435721ecd0full},
    };
    for (const auto& c : cases) {
        const ClusterIndex index(c.points, c.options);
        const std::uint64_t hash = clusterOutputHash(index);
        // The message prints the hash in hex, the form in which the table holds it.
        EXPECT_EQ(hash, c.expected) << c.name << ": 0x" << std::hex << hash;
        // Levels are made as they are asked for: an index first asked, as a map shows it, for the
        // top cluster level, one of its clusters and then a level further down must answer the
        // same as one whose levels were all made at once.
        const ClusterIndex lazy(c.points, c.options);
        // Half a zoom above maxZoom still rounds down to maxZoom, so this asks for the top cluster
        // level alone.
        const auto top = lazy.items(kWorld, c.options.maxZoom + 0.5);
        EXPECT_FALSE(top.empty()) << c.name;
        const auto cluster =
            std::find_if(top.begin(), top.end(), [&](auto item) { return lazy.isCluster(item); });
        // A top level made up only of single points is allowed, so the cluster check is skipped
        // then.
        if (cluster != top.end()) {
            const auto id = lazy.clusterId(*cluster);
            EXPECT_EQ(lazy.clusterFeature(id)->properties["point_count"].toInt(),
                      static_cast<int>(lazy.leaves(id)->size()))
                << c.name;
        }
        // With maxZoom 13 this is zoom 10.5, level 10, asked for before 11 and 12 have been
        // requested. The box spans 0.2 to 0.8 on both axes, so a partial query is also made before
        // the full walk.
        EXPECT_FALSE(lazy.items(QRectF(0.2, 0.2, 0.6, 0.6), c.options.maxZoom - 2.5).empty()) << c.name;
        const std::uint64_t lazyHash = clusterOutputHash(lazy);
        EXPECT_EQ(lazyHash, c.expected) << c.name << " (levels made on demand): 0x" << std::hex << lazyHash;
    }
}

TEST(Clustering, PointsThatAreNotNumbersAreLeftOut) {
    FeatureList points = randomPoints(200);
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Feature f;
        f.geometry.type = GeometryType::Point;
        f.geometry.parts = {{QPointF(bad, 0.3)}};
        // Both features go in at position 17, so the second pushes the first along: infinity ends
        // at 17 and NaN at 18.
        points.insert(points.begin() + 17, f);
    }
    const ClusterIndex index(points, parkingOptions());
    for (int z = 0; z <= 14; ++z) {
        std::size_t counted = 0;
        for (std::uint32_t item : index.items(kWorld, z)) {
            EXPECT_FALSE(item == 17 || item == 18) << "zoom " << z;
            // A bad point hidden inside a cluster would not show up as item 17 or 18, but it would
            // raise this total above the 200 valid points.
            counted += index.isCluster(item) ? index.leaves(index.clusterId(item))->size() : 1;
        }
        EXPECT_EQ(counted, 200u) << "zoom " << z;
    }
}

// A plain ["get", name] is read straight from each point; the aggregates must be those the
// evaluator gives for the same read wrapped in an expression, whatever the property holds.
TEST(Clustering, PlainPropertyReadsAggregateAsTheEvaluatorDoes) {
    FeatureList points = randomPoints(600);
    // One of these goes to each fifth point in turn: point 0 gets "12", point 5 true, and point 30
    // "12" again. Inserting Undefined into a QJsonObject removes the key, so those points have no
    // cost at all.
    const QJsonValue odd[] = {
        QJsonValue("12"), QJsonValue(true), QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined),
        QJsonValue(-3.5), QJsonValue(0)};
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i % 5 == 0)
            points[i].properties.insert("cost", odd[(i / 5) % std::size(odd)]);
        else
            points[i].properties.insert("cost", static_cast<double>(i % 37) / 4.0);
    }
    // A coalesce with one argument gives the same value as the argument, but it is no longer a
    // plain read and so has to be evaluated.
    ClusterOptions wrapped = parkingOptions();
    for (auto& property : wrapped.properties)
        property.map = Expression::parse(QJsonArray{"coalesce", QJsonArray{"get", "cost"}}).value();
    // These two checks guard the premise. If both maps, or neither, were plain reads, the two
    // indexes would work the same way and their agreement would prove nothing.
    ASSERT_EQ(parkingOptions().properties[0].map.readProperty() != nullptr, true);
    ASSERT_EQ(wrapped.properties[0].map.readProperty(), nullptr);
    const ClusterIndex direct(points, parkingOptions());
    const ClusterIndex evaluated(points, wrapped);
    int clusters = 0;
    for (int z = 0; z <= 13; ++z) {
        const auto items = direct.items(kWorld, z);
        // Must hold before the loop, because each item taken from one index is then used to look
        // up a cluster in the other.
        ASSERT_EQ(items, evaluated.items(kWorld, z)) << "zoom " << z;
        for (std::uint32_t item : items) {
            if (!direct.isCluster(item))
                continue;
            ++clusters;
            const Feature a = direct.clusterFeature(direct.clusterId(item)).value();
            const Feature b = evaluated.clusterFeature(evaluated.clusterId(item)).value();
            EXPECT_EQ(a.properties["minVal"], b.properties["minVal"]) << "zoom " << z;
            EXPECT_EQ(a.properties["maxVal"], b.properties["maxVal"]) << "zoom " << z;
        }
    }
    EXPECT_GT(clusters, 0);
}

// Each cluster's feature carries "cluster", its id and count, and every aggregate that one of its
// points gave a number for, worked out here from the cluster's leaves: two aggregates of one
// property, one of another that most points lack, and one named as a key of the cluster's own,
// which a number replaces and no number leaves as the cluster's value.
TEST(Clustering, ClusterFeaturesCarryTheirKeysAndTheAggregatesTheirPointsGive) {
    FeatureList points = randomPoints(800, 13, 0.05);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The two properties are sparse in different steps: point 27 gets free = 27 % 23 = 4, and
        // point 12 gets bays = 12 % 11 = 1.
        if (i % 9 == 0)
            points[i].properties.insert("free", static_cast<double>(i % 23));
        if (i % 4 == 0)
            points[i].properties.insert("bays", static_cast<double>(i % 11));
    }
    ClusterOptions options = parkingOptions();
    options.properties.push_back(
        {"fewestFree", ClusterProperty::Reduce::Min, Expression::parse(QJsonArray{"get", "free"}).value()});
    options.properties.push_back(
        {"point_count", ClusterProperty::Reduce::Max, Expression::parse(QJsonArray{"get", "bays"}).value()});
    const ClusterIndex index(points, options);
    int withoutFree = 0, withFree = 0, countKept = 0;
    for (std::uint32_t id = 0; id < index.clusterCount(); ++id) {
        const std::vector<std::uint32_t> leaves = index.leaves(id).value();
        QJsonObject expected{{"cluster", true},
                             {"cluster_id", static_cast<double>(id)},
                             {"point_count", static_cast<double>(leaves.size())}};
        for (const ClusterProperty& property : options.properties) {
            // The dereference needs each map to be a plain ["get", name], which holds for the four
            // aggregates used here.
            const QString key = *property.map.readProperty();
            // Empty until a leaf gives a number, which keeps "no number at all" apart from any
            // real minimum or maximum.
            std::optional<double> reduced;
            for (std::uint32_t leaf : leaves)
                if (const QJsonValue v = points[leaf].properties.value(key); v.isDouble())
                    reduced = !reduced ? v.toDouble()
                              : property.reduce == ClusterProperty::Reduce::Min
                                  ? std::min(*reduced, v.toDouble())
                                  : std::max(*reduced, v.toDouble());
            // Runs after the cluster's own keys are set, so a number replaces the count: five
            // leaves with bays 8 and 3 among them give point_count 8, and five leaves without bays
            // keep 5.
            if (reduced)
                expected.insert(property.name, *reduced);
        }
        const Feature feature = index.clusterFeature(id).value();
        // Comparing whole objects also catches extra keys, such as an aggregate written although
        // no leaf had a number.
        ASSERT_EQ(feature.properties, expected) << "cluster " << id;
        EXPECT_EQ(feature.identifier, QJsonValue(static_cast<double>(id)));
        (expected.contains("fewestFree") ? withFree : withoutFree) += 1;
        countKept += std::none_of(leaves.begin(), leaves.end(), [&](std::uint32_t leaf) {
            return points[leaf].properties.contains("bays");
        });
    }
    // The fixture reaches every case: clusters with and without the sparse property, and clusters
    // whose points have no "bays" at all.
    EXPECT_GT(withFree, 0);
    EXPECT_GT(withoutFree, 0);
    EXPECT_GT(countKept, 0);
}

// The tree against brute force, on inputs full of ties (a lattice with every point twice, one point
// repeated) as well as random ones, with radii that fall exactly on lattice distances.
TEST(KdTreeIndex, QueriesAnswerWhatBruteForceFinds) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> d(0, 1);
    std::vector<std::pair<std::vector<double>, std::vector<double>>> inputs(3);
    for (int i = 0; i < 3000; ++i) {
        inputs[0].first.push_back(d(rng));
        inputs[0].second.push_back(d(rng));
    }
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            for (int copy = 0; copy < 2; ++copy) {
                inputs[1].first.push_back(i / 40.0);
                inputs[1].second.push_back(j / 40.0);
            }
    inputs[2].first.assign(700, 0.25);
    inputs[2].second.assign(700, 0.75);
    for (const auto& [xs, ys] : inputs) {
        // The tree is given raw pointers, and the vectors stay alive and unchanged while it is in
        // use.
        const KdTree tree(xs.data(), ys.data(), xs.size());
        ASSERT_EQ(tree.size(), xs.size());
        // Radius 0 finds only points at the same spot, 1/40 is exactly one lattice step, 2.5/40
        // falls between steps, and 0.2 is eight steps.
        for (const double radius : {0.0, 1 / 40.0, 2.5 / 40.0, 0.2}) {
            std::vector<char> isolated;
            tree.markIsolated(radius, isolated);
            // Every seventh point keeps the brute force affordable. As 7 is odd, the queries fall
            // on first and second copies of the lattice points alike.
            for (std::size_t q = 0; q < xs.size(); q += 7) {
                std::vector<std::uint32_t> found, expected;
                tree.forEachWithin(xs[q], ys[q], radius, [&](std::uint32_t i) { found.push_back(i); });
                for (std::uint32_t i = 0; i < xs.size(); ++i) {
                    const double dx = xs[i] - xs[q], dy = ys[i] - ys[q];
                    // Points exactly on the circle count as found. Squared distances are compared
                    // without a square root, so a tree that rounds differently would disagree on
                    // ties.
                    if (dx * dx + dy * dy <= radius * radius)
                        expected.push_back(i);
                }
                // The tree may report in any order, while the expected list is already ascending.
                // A point reported twice survives the sort and fails the comparison.
                std::sort(found.begin(), found.end());
                ASSERT_EQ(found, expected) << "point " << q << ", radius " << radius;
                // A point is isolated when the search finds only itself. On the doubled lattice
                // this is false even at radius 0, because the twin is found too.
                ASSERT_EQ(isolated[q] != 0, expected.size() == 1) << "point " << q << ", radius " << radius;
            }
        }
        for (int box = 0; box < 20; ++box) {
            double x0 = d(rng), x1 = d(rng), y0 = d(rng), y1 = d(rng);
            // For example 0.337 becomes 13 / 40 = 0.325, the same double as the lattice
            // coordinate, so points lie exactly on the edge and must be included.
            if (box % 2)
                x0 = std::round(x0 * 40) / 40, x1 = std::round(x1 * 40) / 40; // edges on lattice lines
            std::vector<std::uint32_t> found, expected;
            tree.range(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), found);
            for (std::uint32_t i = 0; i < xs.size(); ++i)
                if (xs[i] >= std::min(x0, x1) && xs[i] <= std::max(x0, x1) && ys[i] >= std::min(y0, y1) &&
                    ys[i] <= std::max(y0, y1))
                    expected.push_back(i);
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, expected) << "box " << box;
        }
    }
}
