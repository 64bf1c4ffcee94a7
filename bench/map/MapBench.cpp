// Map hot paths, each beside a peer measured in the same run.
#include "platform/map/ClusterIndex.h"
#include "platform/map/MapRenderer.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <unordered_map>

using namespace orvel::map;

namespace {
// The generator is built here with a fixed seed, so each call with the same arguments returns the
// same points, and the cluster index and both naive peers work on identical input. Braces evaluate
// left to right, so latitude takes the first draw of each pair and longitude the second, stretched
// by 1.5.
FeatureList randomPoints(std::size_t count, double spread = 0.3) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-spread, spread);
    FeatureList out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Feature f;
        f.geometry = Geometry::point({48.85 + d(rng), 2.35 + d(rng) * 1.5});
        // Costs cycle from 0 to 49 with the index, so point 53 costs 3.
        f.properties.insert("cost", static_cast<double>(i % 50));
        f.identifier = static_cast<double>(i);
        out.push_back(std::move(f));
    }
    return out;
}

// The peers below repeat the radius 28, and the grid peer the top zoom 16, as literals. A change
// here has to be made there too, or the timings no longer compare the same work.
ClusterOptions options() {
    ClusterOptions o;
    o.radius = 28;
    o.maxZoom = 16;
    o.properties.push_back(
        {"minVal", ClusterProperty::Reduce::Min, Expression::parse(QJsonArray{"get", "cost"}).value()});
    return o;
}

// Building the options is inside the timed loop, while making the points is not. The counter is
// written once, after the loop, from the last iteration.
void BM_ClusterEveryZoom(benchmark::State& state) {
    const FeatureList points = randomPoints(static_cast<std::size_t>(state.range(0)));
    std::size_t clusters = 0;
    for (auto _ : state) {
        // Levels are made on first use; counting the clusters makes every level, down to the lowest.
        ClusterIndex index(points, options());
        clusters = index.clusterCount();
        benchmark::DoNotOptimize(clusters);
    }
    state.counters["clusters_all_levels"] = static_cast<double>(clusters);
}
BENCHMARK(BM_ClusterEveryZoom)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Peer: grid clustering, each zoom bucketing every point into radius-sized cells with a hash map.
void BM_NaiveGridClusterEveryZoom(benchmark::State& state) {
    const FeatureList points = randomPoints(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t clusters = 0;
        // Seventeen passes, one for each zoom from 0 to 16, and each starts with an empty map
        // because no pass reuses the cells of another.
        for (int z = 0; z <= 16; ++z) {
            // Divides the radius in pixels by the world's width in pixels at this zoom, which
            // gives the cell size in the units of the stored, already projected points.
            const double cell = 28.0 / mercator::worldSize(z);
            std::unordered_map<long long, std::pair<int, double>> cells;
            for (const Feature& f : points) {
                const QPointF p = f.geometry.parts[0][0];
                // Packs column and row into one integer: column 3, row 7 becomes 300000007. Keys
                // stay distinct as long as the row is below 100,000,000.
                const long long key =
                    static_cast<long long>(p.x() / cell) * 100000000LL + static_cast<long long>(p.y() / cell);
                auto& c = cells[key];
                ++c.first;
                const double cost = f.properties.value("cost").toDouble();
                // The count has already been raised, so 1 marks a new cell, whose minimum is still
                // the default 0. Costs 12 then 7 leave 12, then 7; without the test the 0 would
                // win over both.
                c.second = c.first == 1 ? cost : std::min(c.second, cost);
            }
            // Cells holding a single point are counted as well.
            clusters += cells.size();
        }
        benchmark::DoNotOptimize(clusters);
    }
}
BENCHMARK(BM_NaiveGridClusterEveryZoom)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Peer: the same greedy clustering with an O(n^2) neighbour search, one zoom only.
void BM_NaiveQuadraticClusterOneZoom(benchmark::State& state) {
    const FeatureList points = randomPoints(static_cast<std::size_t>(state.range(0)));
    const double r = 28.0 / mercator::worldSize(10);
    for (auto _ : state) {
        // Reset in every iteration, or the second one would find all points taken and do no work.
        std::vector<char> taken(points.size(), 0);
        std::size_t clusters = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (taken[i])
                continue;
            taken[i] = 1;
            const QPointF p = points[i].geometry.parts[0][0];
            // Each untaken point becomes a seed and absorbs all untaken points within the radius,
            // so the grouping depends on input order. Points before i are taken by now; the scan
            // still walks over them, but the taken test comes first and spares them the distance.
            for (std::size_t j = 0; j < points.size(); ++j) {
                const QPointF q = points[j].geometry.parts[0][0];
                if (!taken[j] && std::hypot(p.x() - q.x(), p.y() - q.y()) <= r)
                    taken[j] = 1;
            }
            ++clusters;
        }
        benchmark::DoNotOptimize(clusters);
    }
}
BENCHMARK(BM_NaiveQuadraticClusterOneZoom)->Arg(20000)->Unit(benchmark::kMillisecond);

// A 1280x800 view with 10,000 symbols and 2,000 wide round-capped lines.
struct Scene {
    Style style;
    Transform transform{QSizeF(1280, 800), CameraState{{48.85, 2.35}, {}, 13, 0, 0}};
    Scene() {
        // A fixed seed gives every benchmark that builds a Scene the same map. Adding or
        // reordering draws changes all the geometry that follows.
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> lat(48.80, 48.90), lon(2.25, 2.45), step(-0.004, 0.004);
        FeatureList lines;
        for (int i = 0; i < 2000; ++i) {
            // A random start and four steps make five points, so each line has four segments and
            // strays at most 0.016 degrees from its start on either axis.
            std::vector<LatLng> coords{{lat(rng), lon(rng)}};
            for (int k = 0; k < 4; ++k)
                coords.push_back({coords.back().latitude + step(rng), coords.back().longitude + step(rng)});
            Feature f;
            f.geometry = Geometry::lineString(coords);
            f.properties.insert("kind", i % 3 == 0 ? "primary" : "minor");
            lines.push_back(std::move(f));
        }
        FeatureList symbols;
        for (int i = 0; i < 10000; ++i) {
            Feature f;
            f.geometry = Geometry::point({lat(rng), lon(rng)});
            // Must equal the names of the images added below, since the icon layer takes its image
            // name from this property.
            f.properties.insert("type", i % 2 ? "a" : "b");
            symbols.push_back(std::move(f));
        }
        // The two images share pixels until a fill detaches them, so red and blue stay apart. Both
        // need filling because the constructor leaves the pixels uninitialized.
        QImage a(16, 16, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(Qt::red);
        b.fill(Qt::blue);
        (void)style.addImage("a", a);
        (void)style.addImage("b", b);
        (void)style.addSource("lines", std::move(lines));
        (void)style.addSource("symbols", std::move(symbols));
        (void)style.addLayer(
            QJsonDocument::fromJson(
                R"({"id": "bg", "type": "background", "paint": {"background-color": "#eeeeee"}})")
                .object());
        (void)style.addLayer(QJsonDocument::fromJson(R"({"id": "lines", "type": "line", "source": "lines",
            "layout": {"line-cap": "round", "line-join": "round"},
            "paint": {"line-color": ["match", ["get", "kind"], "primary", "#ffcc66", "#ffffff"],
                      "line-width": ["interpolate", ["linear"], ["zoom"], 10, 4, 16, 12]}})")
                                 .object());
        (void)style.addLayer(QJsonDocument::fromJson(R"({"id": "icons", "type": "symbol", "source": "symbols",
            "layout": {"icon-image": ["get", "type"], "icon-allow-overlap": true}})")
                                 .object());
    }
};

void BM_RenderFullFrame(benchmark::State& state) {
    Scene scene;
    MapRenderer renderer;
    renderer.setStyle(scene.style.snapshot());
    renderer.setTransform(scene.transform);
    for (auto _ : state) {
        // Clearing inside the loop makes each iteration draw its tiles anew; the clearing itself
        // is timed too.
        renderer.clearTileCache();
        benchmark::DoNotOptimize(renderer.render());
    }
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMillisecond);

// Pans the scene's view sideways 3 px at a time from a fully rendered first frame.
void panFrames(benchmark::State& state, const Scene& scene) {
    MapRenderer renderer;
    renderer.setStyle(scene.style.snapshot());
    renderer.setTransform(scene.transform);
    (void)renderer.render();
    int i = 0;
    for (auto _ : state) {
        // Starts from the scene's own view each time, so offsets do not add up: they run 0, 3, 6
        // up to 57 px, and the twenty-first frame jumps back to 0.
        Transform t = scene.transform;
        t.apply({.center = t.pointToCoordinate(t.focalPoint() + QPointF((i++ % 20) * 3, 0))});
        renderer.setTransform(t);
        benchmark::DoNotOptimize(renderer.render());
    }
}

// Panning at a fixed zoom: every tile is cached, symbols are drawn from sprites.
void BM_RenderPanFrameFromCachedTiles(benchmark::State& state) {
    Scene scene;
    panFrames(state, scene);
}
BENCHMARK(BM_RenderPanFrameFromCachedTiles)->Unit(benchmark::kMillisecond);

// The same pan with a name laid along every line: placement runs per frame for the lines in view.
void BM_RenderPanFrameWithStreetNames(benchmark::State& state) {
    // The names layer goes on before panFrames, which hands the style to the renderer just once,
    // ahead of its first frame.
    Scene scene;
    (void)scene.style.addLayer(QJsonDocument::fromJson(R"({"id": "names", "type": "symbol", "source": "lines",
        "layout": {"symbol-placement": "line", "text-field": "Rue de la Paix", "text-size": 12},
        "paint": {"text-halo-color": "#ffffff", "text-halo-width": 1.5}})")
                                   .object());
    panFrames(state, scene);
}
BENCHMARK(BM_RenderPanFrameWithStreetNames)->Unit(benchmark::kMillisecond);

// A frame is rendered before timing starts, because the query is about rendered features. The
// point is the middle of the 1280x800 view, the same one the naive peer tests.
void BM_QueryAtPoint(benchmark::State& state) {
    Scene scene;
    MapRenderer renderer;
    renderer.setStyle(scene.style.snapshot());
    renderer.setTransform(scene.transform);
    (void)renderer.render();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.queryRenderedFeatures(QPointF(640, 400)));
}
BENCHMARK(BM_QueryAtPoint)->Unit(benchmark::kMicrosecond);

// Peer: projecting every line to the screen and hit-testing it, with no culling.
void BM_QueryAtPointNaive(benchmark::State& state) {
    Scene scene;
    const auto source = scene.style.source("lines");
    // The camera does not move, so one matrix made outside the loop serves every iteration.
    const QTransform m = scene.transform.worldToScreen();
    for (auto _ : state) {
        int hits = 0;
        for (const Feature& f : source->data->features) {
            const auto& line = f.geometry.parts[0];
            for (std::size_t i = 1; i < line.size(); ++i) {
                const QPointF a = m.map(line[i - 1]), b = m.map(line[i]);
                const QPointF ab = b - a, ap = QPointF(640, 400) - a;
                // Finds how far along the segment the nearest point lies, clamped so that it stays
                // between the ends. With a at (600, 400) and b at (700, 400), t is 4000 / 10000 =
                // 0.4 and the nearest point is (640, 400), a hit. The 1e-9 floor keeps a
                // zero-length segment from dividing by zero.
                const double t = std::clamp(
                    QPointF::dotProduct(ap, ab) / std::max(1e-9, QPointF::dotProduct(ab, ab)), 0.0, 1.0);
                const QPointF c = a + ab * t;
                // Counts segments, not lines, so a line bending near the point can count twice.
                // The line layer is 8 px wide at zoom 13, halfway between 4 at zoom 10 and 12 at
                // 16, so 4 px is half its stroke.
                hits += std::hypot(640 - c.x(), 400 - c.y()) < 4 ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_QueryAtPointNaive)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    // Has to run before the application object is made, since that is when Qt picks its platform
    // plugin. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt removes the arguments it recognizes from argc and argv, so the benchmark library then
    // parses what is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
