// Render cases: each folder under tests/fixtures/map/render holds a style whose "metadata.test" gives
// the view size and camera (plus annotations or a puck), and the expected PNG. A frame is rendered
// statically at pixel ratio 1 and compared within a small tolerance; on a mismatch the actual image
// is written to the build tree. ORVEL_UPDATE_RENDER_EXPECTATIONS=1 rewrites the expectations.
#include "ColourDistance.h"
#include "MapTestSupport.h"
#include "platform/map/MapRenderer.h"
#include "platform/map/MapView.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QThread>

#include <functional>
#include <random>

#include <gtest/gtest.h>

using namespace orvel::map;
using namespace orvel::map::test;

namespace {
const QString kCases = QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/map/render");

QImage testIcon(QColor color) {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(1, 1, 14, 14), Qt::white);
    p.fillRect(QRect(3, 3, 10, 10), color);
    return img;
}

// A render case's style loaded into a view with its camera, annotations and puck.
struct LoadedCase {
    orvel::rx::VirtualScheduler scheduler;
    MapView view;
};

std::unique_ptr<LoadedCase> loadCase(const QString& dir) {
    QFile file(dir + QStringLiteral("/style.json"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    const QJsonObject test =
        QJsonDocument::fromJson(bytes).object()["metadata"].toObject()["test"].toObject();
    auto loaded = std::make_unique<LoadedCase>();
    orvel::rx::VirtualScheduler& scheduler = loaded->scheduler;
    MapView& view = loaded->view;
    view.setScheduler(scheduler);
    view.setPixelRatio(1);
    view.setSize(QSizeF(test["width"].toDouble(256), test["height"].toDouble(256)));
    view.setOrnaments({.compass = {false}, .scaleBar = {false}, .logo = {false}, .attribution = {false}});
    view.loadStyleJson(bytes);
    scheduler.runUntilIdle();
    (void)view.style().addImage("square-red", testIcon(QColor(0xd8, 0x3a, 0x2e)));
    (void)view.style().addImage("square-blue", testIcon(QColor(0x1a, 0x73, 0xe8)));
    const QJsonArray centre = test["center"].toArray();
    view.setCamera({.center = LatLng{centre[1].toDouble(), centre[0].toDouble()},
                    .zoom = test["zoom"].toDouble(),
                    .bearing = test["bearing"].toDouble(0),
                    .pitch = test["pitch"].toDouble(0)});
    if (test.contains("annotations")) {
        auto& manager = view.makePointAnnotationManager("annotations");
        std::vector<PointAnnotation> list;
        for (const QJsonValue& v : test["annotations"].toArray()) {
            const QJsonObject o = v.toObject();
            PointAnnotation a({o["lat"].toDouble(), o["lon"].toDouble()}, o["id"].toString());
            a.image = testIcon(QColor(0x2e, 0x9e, 0x4f));
            a.imageName = "annotation-pin";
            a.iconAnchor = o["anchor"].toString("center");
            a.iconOffset = {o["offset"][0].toDouble(), o["offset"][1].toDouble()};
            list.push_back(a);
        }
        manager.setAnnotations(list);
    }
    if (test.contains("puck")) {
        const QJsonObject o = test["puck"].toObject();
        view.location().setOptions(
            {.puckType = PuckType::Puck2D, .showsAccuracyRing = true, .puckBearingEnabled = true});
        Location l;
        l.coordinate = {o["lat"].toDouble(), o["lon"].toDouble()};
        l.heading = o["heading"].toDouble();
        l.horizontalAccuracy = o["accuracy"].toDouble();
        view.location().locationProviderDidUpdateLocations({l});
    }
    return loaded;
}

QImage renderCase(const QString& dir) {
    const auto loaded = loadCase(dir);
    if (!loaded)
        return {};
    MapView& view = loaded->view;
    bool ready = false;
    QObject::connect(&view, &MapView::renderComplete, [&] { ready = true; });
    QImage image = view.renderStatic();
    EXPECT_TRUE(ready);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Share of pixels whose largest channel difference exceeds the threshold.
double mismatch(const QImage& a, const QImage& b, int threshold = 24) {
    if (a.size() != b.size())
        return 1;
    qint64 bad = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d =
                std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                          std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
            bad += d > threshold ? 1 : 0;
        }
    }
    return static_cast<double>(bad) / (static_cast<double>(a.width()) * a.height());
}

// Grey streets `width` wide on white: `steps` + 1 streets each way, the i-th east-west one at
// `southWest`'s latitude plus i latitude steps, running to `northEast`'s longitude, and the i-th
// north-south one at its longitude plus i longitude steps, running to `northEast`'s latitude.
Style streetGridStyle(LatLng southWest, LatLng step, int steps, LatLng northEast, double width) {
    FeatureList streets;
    for (int i = 0; i <= steps; ++i) {
        const double lat = southWest.latitude + i * step.latitude;
        const double lon = southWest.longitude + i * step.longitude;
        for (auto line : {std::vector<LatLng>{{lat, southWest.longitude}, {lat, northEast.longitude}},
                          std::vector<LatLng>{{southWest.latitude, lon}, {northEast.latitude, lon}}}) {
            Feature street;
            street.geometry = Geometry::lineString(line);
            streets.push_back(std::move(street));
        }
    }
    Style style;
    (void)style.addSource("streets", std::move(streets));
    (void)style.addLayer(
        json(R"({"id": "ground", "type": "background", "paint": {"background-color": "#ffffff"}})"));
    (void)style.addLayer(json(QStringLiteral(R"({"id": "streets", "type": "line", "source": "streets",
        "paint": {"line-color": "#505050", "line-width": %1}})").arg(width).toUtf8().constData()));
    return style;
}

} // namespace

TEST(RenderCases, MatchTheirExpectedImages) {
    const QStringList cases = QDir(kCases).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_GE(cases.size(), 22);
    const bool update = qEnvironmentVariableIntValue("ORVEL_UPDATE_RENDER_EXPECTATIONS") == 1;
    const QString outDir = QStringLiteral(ORVEL_BINARY_DIR "/map-render-results");
    QDir().mkpath(outDir);
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString dir = kCases + QLatin1Char('/') + name;
        const QImage actual = renderCase(dir);
        ASSERT_FALSE(actual.isNull());
        const QString expectedPath = dir + QStringLiteral("/expected.png");
        if (update) {
            ASSERT_TRUE(actual.save(expectedPath));
            continue;
        }
        const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull()) << "missing " << expectedPath.toStdString();
        const double diff = mismatch(actual, expected);
        if (diff > 0.003) {
            const QString actualPath = outDir + QLatin1Char('/') + name + QStringLiteral("-actual.png");
            actual.save(actualPath);
            ADD_FAILURE() << name.toStdString() << " differs in " << diff * 100
                          << "% of pixels; actual written to " << actualPath.toStdString();
        }
    }
}

TEST(RenderCases, SampledPixelsShowEachLayerKind) {
    // Independent of the PNGs: colours where the style puts them.
    const QImage base = renderCase(kCases + "/base");
    ASSERT_FALSE(base.isNull());
    auto near = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12 &&
               std::abs(qBlue(a) - b.blue()) < 12;
    };
    const QImage background = renderCase(kCases + "/background");
    EXPECT_TRUE(near(background.pixel(10, 10), QColor(0x99, 0xb2, 0xcc).darker(100)) ||
                qAlpha(background.pixel(10, 10)) < 255); // half-opaque background
    const QImage circle = renderCase(kCases + "/circle");
    Transform t({256, 256}, CameraState{{48.85, 2.35}, {}, 14, 0, 0});
    const QPointF a = t.coordinateToPoint({48.85 - 0.0015, 2.35 - 0.002});
    EXPECT_TRUE(near(circle.pixel(a.toPoint()), QColor(0xd8, 0x3a, 0x2e).lighter(100)) ||
                qRed(circle.pixel(a.toPoint())) > 200)
        << std::hex << circle.pixel(a.toPoint());
    // Water is blue and a park green in the base map.
    Transform bt({320, 256}, CameraState{{48.85, 2.35}, {}, 14.5, 0, 0});
    const QPoint water = bt.coordinateToPoint({48.8479, 2.35}).toPoint();
    const QPoint park = bt.coordinateToPoint({48.8522, 2.3545}).toPoint();
    ASSERT_TRUE(base.rect().contains(water) && base.rect().contains(park))
        << water.x() << "," << water.y() << " " << park.x() << "," << park.y();
    EXPECT_TRUE(near(base.pixel(water), QColor("#a8c8e8"))) << std::hex << base.pixel(water);
    EXPECT_TRUE(near(base.pixel(park), QColor("#c8e6b0"))) << std::hex << base.pixel(park);
}

TEST(RenderCases, LayersDrawInStackOrderWhateverTheirKind) {
    // A fill above a circle covers it; moved below the circle it does not. The line below both shows
    // only where neither is.
    const QString dir = kCases + "/layer-order";
    const QImage above = renderCase(dir);
    ASSERT_FALSE(above.isNull());
    Transform t({256, 256}, CameraState{{48.85, 2.35}, {}, 14, 0, 0});
    const QPoint circle = t.coordinateToPoint({48.85, 2.347}).toPoint();
    const QPoint inBand = circle + QPoint(-20, 0), outOfBand = circle + QPoint(0, -24);
    const QPoint rail = t.coordinateToPoint({48.8475, 2.35}).toPoint();
    const QColor blue("#1a73e8"), red("#d83a2e"), grey("#555555");
    auto near = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) < 16 && std::abs(qGreen(a) - b.green()) < 16 &&
               std::abs(qBlue(a) - b.blue()) < 16;
    };
    EXPECT_TRUE(near(above.pixel(inBand), blue)) << std::hex << above.pixel(inBand);
    EXPECT_TRUE(near(above.pixel(outOfBand), red)) << std::hex << above.pixel(outOfBand);
    EXPECT_TRUE(near(above.pixel(rail), grey)) << std::hex << above.pixel(rail);

    QFile file(dir + "/style.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    orvel::rx::VirtualScheduler scheduler;
    MapView view;
    view.setScheduler(scheduler);
    view.setPixelRatio(1);
    view.setSize({256, 256});
    view.setOrnaments({.compass = {false}, .scaleBar = {false}, .logo = {false}, .attribution = {false}});
    view.loadStyleJson(file.readAll());
    scheduler.runUntilIdle();
    view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 14});
    ASSERT_TRUE(view.style().moveLayer("band-over", LayerPosition::below("dots")).ok());
    const QImage below = view.renderStatic().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(near(below.pixel(inBand), red)) << std::hex << below.pixel(inBand);
    EXPECT_TRUE(near(below.pixel(rail), grey)) << std::hex << below.pixel(rail);
}

TEST(RenderCases, CollisionHidesOverlappingLabelsUnlessAllowed) {
    orvel::rx::VirtualScheduler scheduler;
    MapView view;
    view.setScheduler(scheduler);
    view.setPixelRatio(1);
    view.setSize({256, 256});
    view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 14});
    Style& style = view.style();
    FeatureList crowd;
    for (int i = 0; i < 9; ++i)
        crowd.push_back(pointFeature(48.85 + (i / 3) * 0.00003, 2.35 + (i % 3) * 0.00005,
                                     QJsonObject{{"n", QString("L%1").arg(i)}}));
    ASSERT_TRUE(style.addSource("s", crowd).ok());
    ASSERT_TRUE(style
                    .addLayer(json(R"({"id": "labels", "type": "symbol", "source": "s",
        "layout": {"text-field": ["get", "n"], "text-size": 14}})"))
                    .ok());
    auto countAt = [&] {
        std::size_t n = 0;
        view.queryRenderedFeatures(QRectF(0, 0, 256, 256), [&](auto r) { n = r.value().size(); });
        scheduler.runPending();
        return n;
    };
    EXPECT_EQ(countAt(), 1u);
    ASSERT_TRUE(style.setLayerProperty("labels", "text-allow-overlap", true).ok());
    EXPECT_EQ(countAt(), 9u);
    // Optional text: icons stay when their text cannot be placed.
    ASSERT_TRUE(style.addImage("dot", solidImage({4, 4}, Qt::black)).ok());
    ASSERT_TRUE(style.setLayerProperty("labels", "text-allow-overlap", false).ok());
    ASSERT_TRUE(style.setLayerProperty("labels", "icon-image", "dot").ok());
    ASSERT_TRUE(style.setLayerProperty("labels", "icon-allow-overlap", true).ok());
    EXPECT_EQ(countAt(), 1u); // text not optional: the whole symbol hides
    ASSERT_TRUE(style.setLayerProperty("labels", "text-optional", true).ok());
    EXPECT_EQ(countAt(), 9u);
}

// While only the view moves, a renderer reuses what it worked out per symbol; every frame must
// still equal what a fresh renderer draws for the same view, and a change of style or zoom must
// show at once.
TEST(RenderCases, FramesAfterPanningEqualFreshRendersAndFollowStyleAndZoom) {
    Style style;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> lat(48.83, 48.87), lon(2.32, 2.38);
    FeatureList points;
    for (int i = 0; i < 400; ++i)
        points.push_back(
            pointFeature(lat(rng), lon(rng),
                         QJsonObject{{"type", i % 3 ? "a" : "b"}, {"name", QString("P%1").arg(i % 23)}}));
    (void)style.addImage("a", solidImage({12, 12}, QColor(0xd8, 0x3a, 0x2e)));
    (void)style.addImage("b", solidImage({18, 10}, QColor(0x1a, 0x73, 0xe8, 160)));
    (void)style.addSource("points", std::move(points));
    (void)style.addLayer(
        json(R"({"id": "bg", "type": "background", "paint": {"background-color": "#f2efe9"}})"));
    (void)style.addLayer(json(R"({"id": "points", "type": "symbol", "source": "points",
        "layout": {"icon-image": ["get", "type"], "text-field": ["get", "name"],
                   "text-size": ["interpolate", ["linear"], ["zoom"], 14, 11, 15, 15],
                   "text-anchor": "top", "text-offset": [0, 0.8],
                   "icon-size": ["match", ["get", "type"], "b", 1.5, 1]},
        "paint": {"text-color": "#202020", "text-halo-color": "#ffffff", "text-halo-width": 1}})"));
    // Streets with their names along them, below the points so the two kinds collide.
    FeatureList streets;
    std::uniform_real_distribution<double> step(-0.003, 0.003);
    for (int i = 0; i < 200; ++i) {
        std::vector<LatLng> line{{lat(rng), lon(rng)}};
        for (int k = 0; k < 2; ++k)
            line.push_back({line.back().latitude + step(rng) / 4, line.back().longitude + step(rng)});
        Feature street;
        street.geometry = Geometry::lineString(line);
        street.properties.insert("name", QString("Rue %1").arg(i % 7));
        streets.push_back(std::move(street));
    }
    (void)style.addSource("streets", std::move(streets));
    (void)style.addLayer(json(R"({"id": "street-names", "type": "symbol", "source": "streets",
        "layout": {"symbol-placement": "line", "text-field": ["get", "name"], "symbol-spacing": 120,
                   "text-size": ["interpolate", ["linear"], ["zoom"], 14, 10, 15, 13]},
        "paint": {"text-halo-color": "#ffffff", "text-halo-width": 1}})"),
                         LayerPosition::below("points"));

    const Transform start{QSizeF(480, 320), CameraState{{48.85, 2.35}, {}, 14, 0, 0}};
    auto moved = [&](QPointF by, double zoom, double bearing, double pitch) {
        Transform t = start;
        t.apply({.center = t.pointToCoordinate(t.focalPoint() + by),
                 .zoom = zoom,
                 .bearing = bearing,
                 .pitch = pitch});
        return t;
    };
    auto fresh = [](const StyleSnapshot& snapshot, const Transform& t) {
        MapRenderer renderer;
        renderer.setStyle(snapshot);
        renderer.setTransform(t);
        return renderer.render();
    };

    MapRenderer panning;
    panning.setStyle(style.snapshot());
    QImage last;
    // What a frame keeps for the next (shaping, filter results, places along lines) must follow
    // turns and pitch as well as pans and zooms.
    struct Step {
        QPointF by;
        double zoom, bearing = 0, pitch = 0;
    };
    for (const Step& step : std::vector<Step>{{{0, 0}, 14},
                                              {{37.5, -12.25}, 14},
                                              {{80.3, 21.7}, 14},
                                              {{80.3, 21.7}, 14.5},
                                              {{80.3, 21.7}, 14.5, 30},
                                              {{-20.6, 41.1}, 14.5, 30},
                                              {{-20.6, 41.1}, 14.5, 30, 45},
                                              {{12.4, 3.3}, 14.5, 30, 45},
                                              {{12.4, 3.3}, 14}}) {
        const Transform t = moved(step.by, step.zoom, step.bearing, step.pitch);
        panning.setTransform(t);
        last = panning.render();
        EXPECT_EQ(last, fresh(style.snapshot(), t))
            << "offset " << step.by.x() << ", zoom " << step.zoom << ", bearing " << step.bearing
            << ", pitch " << step.pitch;
        // Lines bend on a pitched view, so fewer of their names fit there.
        EXPECT_GE(panning.queryRenderedFeatures(QRectF(0, 0, 480, 320), {"street-names"}).size(),
                  step.pitch == 0 ? 3u : 1u);
    }

    // A new image under the same name: the next frame shows it.
    (void)style.addImage("a", solidImage({12, 12}, QColor(0x2e, 0x9e, 0x4f)));
    panning.setStyle(style.snapshot());
    const QImage restyled = panning.render();
    EXPECT_NE(restyled, last);
    EXPECT_EQ(restyled, fresh(style.snapshot(), panning.transform()));
}

// A renderer keeps the tiles of layers that a style change leaves alone; every change to a layer,
// its source's data, the layer stack or the images still shows in the next frame, as a fresh
// renderer draws it.
TEST(RenderCases, FramesAfterStyleChangesEqualFreshRenders) {
    Style style;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lat(48.84, 48.86), lon(2.33, 2.37), step(-0.004, 0.004);
    auto lines = [&](int count) {
        FeatureList out;
        for (int i = 0; i < count; ++i) {
            Feature line;
            const LatLng from{lat(rng), lon(rng)};
            line.geometry =
                Geometry::lineString({from, {from.latitude + step(rng), from.longitude + step(rng)}});
            line.properties.insert("kind", i % 2 ? "a" : "b");
            out.push_back(std::move(line));
        }
        return out;
    };
    auto points = [&](int count) {
        FeatureList out;
        for (int i = 0; i < count; ++i)
            out.push_back(pointFeature(lat(rng), lon(rng), QJsonObject{{"type", "a"}}));
        return out;
    };
    (void)style.addImage("a", solidImage({12, 12}, QColor(0xd8, 0x3a, 0x2e)));
    (void)style.addSource("roads", lines(60));
    (void)style.addSource("streets", lines(30));
    (void)style.addSource("points", points(40));
    // Two groups of tile layers with a symbol layer between them.
    (void)style.addLayer(
        json(R"({"id": "bg", "type": "background", "paint": {"background-color": "#f2efe9"}})"));
    (void)style.addLayer(json(R"({"id": "roads", "type": "line", "source": "roads",
        "paint": {"line-color": "#9a9a9a", "line-width": 4}})"));
    (void)style.addLayer(json(R"({"id": "points", "type": "symbol", "source": "points",
        "layout": {"icon-image": ["get", "type"], "icon-allow-overlap": true}})"));
    (void)style.addLayer(json(R"({"id": "streets", "type": "line", "source": "streets",
        "paint": {"line-color": ["match", ["get", "kind"], "a", "#1a73e8", "#2e9e4f"], "line-width": 3}})"));

    const Transform view{QSizeF(480, 320), CameraState{{48.85, 2.35}, {}, 14, 0, 0}};
    auto fresh = [&] {
        MapRenderer renderer;
        renderer.setStyle(style.snapshot());
        renderer.setTransform(view);
        return renderer.render();
    };
    MapRenderer kept;
    kept.setTransform(view);
    kept.setStyle(style.snapshot());
    QImage last = kept.render();
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"new data for the top group", [&] { (void)style.updateGeoJsonSource("streets", lines(30)); }},
        {"new data for the bottom group", [&] { (void)style.updateGeoJsonSource("roads", lines(60)); }},
        {"new data for the symbols only", [&] { (void)style.updateGeoJsonSource("points", points(40)); }},
        {"a paint property", [&] { (void)style.setLayerProperty("roads", "line-color", "#d83a2e"); }},
        {"a hidden layer", [&] { (void)style.setLayerVisibility("streets", false); }},
        {"the layer shown again", [&] { (void)style.setLayerVisibility("streets", true); }},
        {"a layer between the groups",
         [&] {
             (void)style.addLayer(json(R"({"id": "more", "type": "line", "source": "streets",
                 "paint": {"line-color": "#202020", "line-width": 8}})"),
                                  LayerPosition::below("points"));
         }},
        {"that layer removed", [&] { (void)style.removeLayer("more"); }},
        {"the symbols' image",
         [&] {
             (void)style.addImage("a", solidImage({12, 12}, QColor(0x2e, 0x9e, 0x4f)));
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        kept.setStyle(style.snapshot());
        const QImage frame = kept.render();
        EXPECT_NE(frame, last) << what;
        EXPECT_EQ(frame, fresh()) << what;
        last = frame;
    }
}

// The renderer draws into buffers it hands out again once nobody holds them: a frame still held
// keeps what it showed, and a frame drawn into a used buffer shows nothing of the frame before it
// (here the layers leave most of the frame transparent, and the overlay moves).
TEST(RenderCases, FramesStayAsDrawnAndReusedBuffersStartClear) {
    Style style;
    (void)style.addSource("points", randomPoints(40, 3, 0.01));
    (void)style.addImage("a", solidImage({12, 12}, QColor(0xd8, 0x3a, 0x2e)));
    (void)style.addLayer(json(R"({"id": "points", "type": "symbol", "source": "points",
        "layout": {"icon-image": "a", "icon-allow-overlap": true}})"));
    const auto view = [](double lon) {
        return Transform{QSizeF(240, 160), CameraState{{48.85, 2.35 + lon}, {}, 14, 0, 0}};
    };
    const auto mark = [](double x) {
        return [x](QPainter& p) { p.fillRect(QRectF(x, 10, 20, 20), Qt::black); };
    };
    auto fresh = [&](double lon, double x) {
        MapRenderer renderer;
        renderer.setAsynchronous(false);
        renderer.setStyle(style.snapshot());
        renderer.setTransform(view(lon));
        return renderer.render(mark(x));
    };
    MapRenderer renderer;
    renderer.setAsynchronous(false);
    renderer.setStyle(style.snapshot());
    const std::vector<std::pair<double, double>> frames{{0, 10}, {0.004, 60}, {-0.004, 110}, {0.002, 160}};
    std::vector<QImage> held;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto [lon, x] = frames[i];
        renderer.setTransform(view(lon));
        QImage frame = renderer.render(mark(x));
        EXPECT_EQ(frame, fresh(lon, x)) << "frame " << i;
        // Every other frame is kept; the others are let go at once, as a replaced texture would be.
        if (i % 2 == 0)
            held.push_back(std::move(frame));
    }
    EXPECT_EQ(held[0], fresh(frames[0].first, frames[0].second));
    EXPECT_EQ(held[1], fresh(frames[2].first, frames[2].second));
}

// Cached tiles are drawn where a smooth draw of them lands: on the nearest whole pixel. A view at
// any fraction of a pixel shows its tiles as the view moved by that fraction to the nearest pixel
// does, and not as the view one pixel further.
TEST(RenderCases, TilesLandOnTheNearestWholePixel) {
    Style style;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> lat(48.84, 48.86), lon(2.33, 2.37), step(-0.004, 0.004);
    FeatureList lines;
    for (int i = 0; i < 60; ++i) {
        std::vector<LatLng> line{{lat(rng), lon(rng)}};
        for (int k = 0; k < 3; ++k)
            line.push_back({line.back().latitude + step(rng), line.back().longitude + step(rng)});
        Feature f;
        f.geometry = Geometry::lineString(line);
        lines.push_back(std::move(f));
    }
    (void)style.addSource("lines", std::move(lines));
    (void)style.addLayer(
        json(R"({"id": "bg", "type": "background", "paint": {"background-color": "#f2efe9"}})"));
    (void)style.addLayer(json(R"({"id": "lines", "type": "line", "source": "lines",
        "paint": {"line-color": "#3050a0", "line-width": 3}})"));

    const Transform start{QSizeF(400, 300), CameraState{{48.85, 2.35}, {}, 14, 0, 0}};
    // The view moved so that the world's origin (and so every tile's corner) is `shift` from where
    // it was.
    auto shifted = [&](const Transform& t, QPointF shift) {
        Transform out = t;
        out.apply({.center = out.pointToCoordinate(out.focalPoint() - shift)});
        return out;
    };
    auto render = [&](const Transform& t) {
        MapRenderer renderer;
        renderer.setStyle(style.snapshot());
        renderer.setTransform(t);
        return renderer.render();
    };
    for (const QPointF by :
         {QPointF(0.3, 0.2), QPointF(0.7, -0.45), QPointF(-0.55, 0.8), QPointF(12.49, -7.51)}) {
        const Transform t = shifted(start, by);
        const QPointF origin = t.worldToScreen().map(QPointF(0, 0));
        const QPointF toNearest(qRound(origin.x()) - origin.x(), qRound(origin.y()) - origin.y());
        const QImage frame = render(t);
        EXPECT_EQ(frame, render(shifted(t, toNearest))) << by.x() << ", " << by.y();
        EXPECT_NE(frame, render(shifted(t, toNearest + QPointF(1, 0)))) << by.x() << ", " << by.y();
    }
}

// Neighbouring tiles meet without a seam: a bay far wider than the view, in its colour over a
// land-coloured background, fills every pixel of the frame, the tiles' borders included, at whole
// and fractional zooms, at 1x, 1.5x and 2x, turned or not, and moved by fractions of a pixel.
TEST(RenderCases, NeighbouringTilesMeetWithoutASeam) {
    Feature water;
    water.geometry.type = GeometryType::Polygon;
    water.geometry.parts = {{mercator::project({49.0, 2.1}), mercator::project({49.0, 2.6}),
                             mercator::project({48.7, 2.6}), mercator::project({48.7, 2.1})}};
    water.geometry.computeBounds();
    Style style;
    (void)style.addSource("water", FeatureList{water});
    (void)style.addLayer(
        json(R"({"id": "land", "type": "background", "paint": {"background-color": "#f2efe9"}})"));
    (void)style.addLayer(json(R"({"id": "water", "type": "fill", "source": "water",
        "paint": {"fill-color": "#75cff0"}})"));
    const QColor blue("#75cff0");
    struct Case {
        double zoom;
        double bearing;
        QPointF shift;
    };
    const Case cases[] = {{14, 0, {0, 0}},         {14, 0, {0.3, 0.6}},   {14.37, 0, {0, 0}},
                          {13.61, 0, {0.45, 0.2}}, {15.5, 0, {0.7, 0.1}}, {14.2, 17, {0.25, 0.5}}};
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "ratio " << ratio << ", zoom " << c.zoom << ", bearing " << c.bearing
                         << ", moved " << c.shift.x() << "," << c.shift.y());
            Transform t{QSizeF(1100, 700), CameraState{{48.85, 2.35}, {}, c.zoom, c.bearing, 0}};
            t.apply({.center = t.pointToCoordinate(t.focalPoint() - c.shift)});
            MapRenderer renderer;
            renderer.setStyle(style.snapshot());
            renderer.setTransform(t);
            renderer.setPixelRatio(ratio);
            const QImage frame = renderer.render();
            ASSERT_TRUE(renderer.lastFrameComplete());
            int off = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QColor p = frame.pixelColor(x, y);
                    if (std::abs(p.red() - blue.red()) > 1 || std::abs(p.green() - blue.green()) > 1 ||
                        std::abs(p.blue() - blue.blue()) > 1 || p.alpha() != 255) {
                        if (off++ == 0)
                            first = QPoint(x, y);
                    }
                }
            EXPECT_EQ(off, 0) << "first at " << first.x() << "," << first.y() << ": "
                              << frame.pixelColor(first).name().toStdString();
        }
    }
}

// A line drawn into tiles is as wide on screen at every pixel ratio: 10 logical pixels are 10
// device pixels at 1x and 20 at 2x, and the polygon's outline likewise one logical pixel.
TEST(RenderCases, TileLinesAreAsWideAtEveryPixelRatio) {
    const Transform view{QSizeF(128, 128), CameraState{{48.85, 2.35}, {}, 15, 0, 0}};
    Feature street;
    street.geometry =
        Geometry::lineString({view.pointToCoordinate({0, 40}), view.pointToCoordinate({128, 40})});
    Feature block;
    block.geometry.type = GeometryType::Polygon;
    block.geometry.parts = {{view.screenToNormalised({20, 80}), view.screenToNormalised({108, 80}),
                             view.screenToNormalised({108, 120}), view.screenToNormalised({20, 120})}};
    block.geometry.computeBounds();
    Style style;
    (void)style.addSource("streets", FeatureList{street});
    (void)style.addSource("blocks", FeatureList{block});
    (void)style.addLayer(
        json(R"({"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}})"));
    (void)style.addLayer(json(R"({"id": "blocks", "type": "fill", "source": "blocks",
        "paint": {"fill-color": "#ffffff", "fill-outline-color": "#000000"}})"));
    (void)style.addLayer(json(R"({"id": "streets", "type": "line", "source": "streets",
        "paint": {"line-color": "#d83a2e", "line-width": 10}})"));
    for (const double ratio : {1.0, 2.0}) {
        MapRenderer renderer;
        renderer.setStyle(style.snapshot());
        renderer.setTransform(view);
        renderer.setPixelRatio(ratio);
        const QImage frame = renderer.render();
        // Down the middle column: the street's red, then the outline's top edge in dark pixels.
        const int x = static_cast<int>(64 * ratio);
        int red = 0, dark = 0;
        for (int y = 0; y < frame.height(); ++y) {
            const QColor c = frame.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 120 ? 1 : 0;
            dark += c.red() < 128 && c.green() < 128 && c.blue() < 128 ? 1 : 0;
        }
        EXPECT_NEAR(red, 10 * ratio, 1) << "ratio " << ratio;
        EXPECT_NEAR(dark, 2 * ratio, 1) << "ratio " << ratio;
    }
}

namespace {
// The street names of the line-label cases are dark grey on white roads and a light ground.
bool isInk(QRgb c) {
    return qRed(c) < 120 && qGreen(c) < 120 && qBlue(c) < 120;
}

std::vector<QueriedFeature> labelsIn(LoadedCase& c, const QRectF& box) {
    std::vector<QueriedFeature> found;
    // Queries answer what the frame drew, and names wait for their tiles: draw it whole first.
    (void)c.view.renderStatic();
    c.view.queryRenderedFeatures(box, [&](auto result) { found = result.value(); }, {"road-label"});
    c.scheduler.runPending();
    return found;
}
} // namespace

TEST(RenderCases, StreetNamesRunAlongTheirLinesAndRepeatOnLongOnes) {
    // A north-south street through x = 128: its name's ink lies along the road, over 100 px of it.
    const QImage northSouth = renderCase(kCases + "/line-label-north-south");
    ASSERT_FALSE(northSouth.isNull());
    int top = northSouth.height(), bottom = -1, outside = 0;
    for (int y = 0; y < northSouth.height(); ++y)
        for (int x = 0; x < northSouth.width(); ++x)
            if (isInk(northSouth.pixel(x, y))) {
                if (std::abs(x - 128) > 10)
                    ++outside;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(bottom - top, 100);

    // Queries find the name where its letters are, not level across the road.
    const auto loaded = loadCase(kCases + "/line-label-north-south");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(labelsIn(*loaded, QRectF(126, (top + bottom) / 2.0, 4, 4)).size(), 1u);
    EXPECT_TRUE(labelsIn(*loaded, QRectF(128 + 30, (top + bottom) / 2.0, 4, 4)).empty());

    // A 560 px street with a spacing of 170: three names along the road's row, apart from each other.
    const QImage repeated = renderCase(kCases + "/line-label-repeat");
    ASSERT_FALSE(repeated.isNull());
    std::vector<bool> inkColumn(static_cast<std::size_t>(repeated.width()), false);
    for (int y = 0; y < repeated.height(); ++y)
        for (int x = 0; x < repeated.width(); ++x)
            if (isInk(repeated.pixel(x, y))) {
                EXPECT_LE(std::abs(y - 64), 10) << x << "," << y;
                inkColumn[static_cast<std::size_t>(x)] = true;
            }
    int names = 0, gap = 1000;
    for (const bool ink : inkColumn) {
        if (ink && gap > 20)
            ++names;
        gap = ink ? 0 : gap + 1;
    }
    EXPECT_EQ(names, 3);
}

TEST(RenderCases, StreetNamesStayUprightWhicheverWayTheLineIsDrawn) {
    auto render = [](bool westward, bool keepUpright) {
        orvel::rx::VirtualScheduler scheduler;
        MapView view;
        view.setScheduler(scheduler);
        view.setPixelRatio(1);
        view.setSize({256, 128});
        view.setOrnaments({.compass = {false}, .scaleBar = {false}, .logo = {false}, .attribution = {false}});
        view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 16});
        std::vector<LatLng> line{{48.85, 2.3485}, {48.85, 2.3515}};
        if (westward)
            std::reverse(line.begin(), line.end());
        Feature street;
        street.geometry = Geometry::lineString(line);
        street.properties.insert("name", "Quai Ouest");
        Style& style = view.style();
        EXPECT_TRUE(style.addSource("streets", {street}).ok());
        EXPECT_TRUE(style
                        .addLayer(json(R"({"id": "bg", "type": "background",
                            "paint": {"background-color": "#ffffff"}})"))
                        .ok());
        QJsonObject layer = json(R"({"id": "road-label", "type": "symbol", "source": "streets",
            "layout": {"symbol-placement": "line", "text-field": ["get", "name"],
                       "text-font": ["DejaVu Sans Bold"], "text-size": 14},
            "paint": {"text-color": "#303030"}})");
        QJsonObject layout = layer["layout"].toObject();
        layout["text-keep-upright"] = keepUpright;
        layer["layout"] = layout;
        EXPECT_TRUE(style.addLayer(layer).ok());
        return view.renderStatic().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage eastward = render(false, true);
    EXPECT_LT(mismatch(render(true, true), eastward), 0.001);
    // Free to follow the line, the westward name is upside down: not the same picture at all.
    EXPECT_GT(mismatch(render(true, false), eastward), 0.005);
    EXPECT_LT(mismatch(render(false, false), eastward), 0.001);
}

TEST(RenderCases, CrossingStreetNamesDoNotOverlapUnlessAllowed) {
    // Each street's middle name falls on the crossing: only one of the two may stay there. Elsewhere
    // both streets keep their repeated names (3 + 2 in view).
    const auto loaded = loadCase(kCases + "/line-label-crossing");
    ASSERT_TRUE(loaded);
    const QRectF crossing(240 - 12, 240 - 12, 24, 24), everything(0, 0, 480, 480);
    EXPECT_EQ(labelsIn(*loaded, crossing).size(), 1u);
    EXPECT_EQ(labelsIn(*loaded, everything).size(), 5u);
    ASSERT_TRUE(loaded->view.style().setLayerProperty("road-label", "text-allow-overlap", true).ok());
    EXPECT_EQ(labelsIn(*loaded, crossing).size(), 2u);
    EXPECT_EQ(labelsIn(*loaded, everything).size(), 6u);
}

// While tiles render in the background, a style change redraws only the tile groups it touched,
// and a touched group shows its earlier tiles until the new ones arrive; where no tile is drawn
// yet, names wait for it. A frame never shows names over streets and a route that are not there.
TEST(RenderCases, AStyleChangeKeepsTheStreetsAndRouteDrawnUntilTheirNewTilesArrive) {
    const Transform view{QSizeF(256, 256), CameraState{{48.85, 2.35}, {}, 15, 0, 0}};
    const auto line = [&](QPointF from, QPointF to) {
        Feature f;
        f.geometry = Geometry::lineString({view.pointToCoordinate(from), view.pointToCoordinate(to)});
        return FeatureList{f};
    };
    const QColor streetColour(0xd8, 0x3a, 0x2e), routeColour(0x1a, 0x73, 0xe8);
    Style style;
    (void)style.addSource("streets", line({0, 128}, {256, 128}));
    (void)style.addSource("marker", FeatureList{pointFeature(48.85, 2.35)});
    (void)style.addSource("route", line({96, 0}, {96, 256}));
    (void)style.addImage("dot", solidImage({10, 10}, Qt::black));
    (void)style.addLayer(
        json(R"({"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}})"));
    (void)style.addLayer(json(R"({"id": "streets", "type": "line", "source": "streets",
        "paint": {"line-color": "#d83a2e", "line-width": 10}})"));
    (void)style.addLayer(json(R"({"id": "marker", "type": "symbol", "source": "marker",
        "layout": {"icon-image": "dot", "icon-allow-overlap": true}})"));
    (void)style.addLayer(json(R"({"id": "route", "type": "line", "source": "route",
        "paint": {"line-color": "#1a73e8", "line-width": 10}})"));
    // A name a little way off, where the view goes last.
    const Transform away{QSizeF(256, 256), CameraState{{48.86, 2.36}, {}, 15, 0, 0}};
    (void)style.addSource("names",
                          FeatureList{pointFeature(48.86, 2.36, QJsonObject{{"name", "Rue Neuve"}})});
    (void)style.addLayer(json(R"({"id": "names", "type": "symbol", "source": "names",
        "layout": {"text-field": ["get", "name"], "text-size": 14}})"));

    MapRenderer renderer;
    renderer.setAsynchronous(true);
    renderer.setTransform(view);
    renderer.setPixelRatio(1);
    const auto settled = [&] {
        renderer.setStyle(style.snapshot());
        while (!renderer.prepareTiles())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return renderer.render();
    };
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    const QImage first = settled();
    ASSERT_TRUE(near(first.pixelColor(40, 128), streetColour));
    ASSERT_TRUE(near(first.pixelColor(96, 40), routeColour));
    const std::size_t tiles = renderer.cachedTileCount();

    // The marker moves: no tile depends on it, so the very next frame is whole.
    (void)style.updateGeoJsonSource("marker", FeatureList{pointFeature(48.8502, 2.3502)});
    renderer.setStyle(style.snapshot());
    QImage frame = renderer.render();
    EXPECT_TRUE(renderer.lastFrameComplete());
    EXPECT_EQ(renderer.cachedTileCount(), tiles);
    EXPECT_TRUE(near(frame.pixelColor(40, 128), streetColour));
    EXPECT_TRUE(near(frame.pixelColor(96, 40), routeColour));

    // The route moves: its new tiles are on their way; meanwhile the frame shows the streets and
    // the route as they were, never bare ground.
    (void)style.updateGeoJsonSource("route", line({176, 0}, {176, 256}));
    renderer.setStyle(style.snapshot());
    frame = renderer.render();
    EXPECT_FALSE(renderer.lastFrameComplete());
    EXPECT_TRUE(near(frame.pixelColor(40, 128), streetColour));
    EXPECT_TRUE(near(frame.pixelColor(96, 40), routeColour));

    // Once they arrive the route is where it went, and only there.
    frame = settled();
    EXPECT_TRUE(near(frame.pixelColor(40, 128), streetColour));
    EXPECT_TRUE(near(frame.pixelColor(176, 40), routeColour));
    EXPECT_TRUE(near(frame.pixelColor(96, 40), Qt::white));

    // Over ground with no tile drawn yet, the name waits for its street.
    renderer.setTransform(away);
    renderer.render();
    EXPECT_FALSE(renderer.lastFrameComplete());
    EXPECT_TRUE(renderer.queryRenderedFeatures(QRectF(0, 0, 256, 256), {"names"}).empty());
    settled();
    EXPECT_EQ(renderer.queryRenderedFeatures(QRectF(0, 0, 256, 256), {"names"}).size(), 1u);
}

// A camera easing through zooms asks the worker for tiles of every zoom it passes; those it has
// passed are skipped. Every view still completes, a passed one included when the camera comes back
// to it, and its frame equals a synchronous render's.
TEST(RenderCases, TilesOfZoomsPassedOnTheWaySkippedYetEveryViewCompletes) {
    // A grid of streets, so that every zoom draws different tiles.
    Style style = streetGridStyle({48.846, 2.344}, {0.001, 0.0015}, 8, {48.854, 2.356}, 2);
    const auto at = [](double zoom) {
        return Transform{QSizeF(300, 200), CameraState{{48.85, 2.35}, {}, zoom, 0, 0}};
    };

    MapRenderer renderer;
    renderer.setAsynchronous(true);
    renderer.setPixelRatio(1);
    renderer.setStyle(style.snapshot());
    // A tile never delivered would keep this waiting (the test's time limit ends it).
    const auto settleAt = [&](double zoom) {
        renderer.setTransform(at(zoom));
        while (!renderer.prepareTiles())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // The ease: a frame per step, the worker still busy with the first steps' tiles.
    for (int step = 0; step <= 40; ++step) {
        renderer.setTransform(at(13 + step * 0.05));
        (void)renderer.render();
    }
    for (const double zoom : {15.0, 13.5, 14.0}) {
        settleAt(zoom);
        const QImage frame = renderer.render();
        EXPECT_TRUE(renderer.lastFrameComplete());
        MapRenderer fresh;
        fresh.setStyle(style.snapshot());
        fresh.setTransform(at(zoom));
        EXPECT_EQ(frame, fresh.render()) << "zoom " << zoom;
    }
}

// A view left for another before the worker came to its tiles, and come back to before the
// worker has said it skipped them: the renderer asks for another frame until the view is whole, and
// the frame it comes to rest on has every tile's streets drawn (equal to a synchronous render).
// The worker may come to a tile before the view leaves it; the round is played several times.
TEST(RenderCases, AViewComeBackToWhileItsTilesWereSkippedIsDrawnWholeAtRest) {
    Style style = streetGridStyle({48.84, 2.33}, {0.0012, 0.0024}, 16, {48.86, 2.37}, 3);
    const auto at = [](double zoom) {
        return Transform{QSizeF(1280, 800), CameraState{{48.85, 2.35}, {}, zoom, 0, 0}};
    };

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const double away = 16 + round * 0.1;
        MapRenderer renderer;
        renderer.setAsynchronous(true);
        renderer.setPixelRatio(1);
        renderer.setStyle(style.snapshot());
        int asked = 0;
        renderer.setTileReadyHandler([&] { ++asked; });
        // The way back is drawn already.
        renderer.setTransform(at(15));
        while (!renderer.prepareTiles())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        // The view goes on, and its tiles are asked for; at once it is back, so the worker skips
        // them, and then it goes there again, where they are still pending: the skips are heard
        // only after that.
        renderer.setTransform(at(away));
        (void)renderer.prepareTiles();
        renderer.setTransform(at(15));
        (void)renderer.prepareTiles();
        QThread::msleep(200);
        renderer.setTransform(at(away));
        QImage frame = renderer.render();
        // As the view does: a frame after each call of the handler, until one is whole. A frame
        // left incomplete with no call to come would rest with bare ground.
        while (!renderer.lastFrameComplete()) {
            const int before = asked;
            ASSERT_TRUE(QTest::qWaitFor([&] { return asked > before; }, 3000))
                << "an incomplete frame, and no tile on its way";
            frame = renderer.render();
        }
        MapRenderer fresh;
        fresh.setStyle(style.snapshot());
        fresh.setTransform(at(away));
        EXPECT_EQ(frame, fresh.render());
    }
}

// The base map's data comes from its address after the style: the tiles drawn before it (ground
// alone) do not stand in for the streets, so no street name shows over bare ground while the
// streets' tiles render.
TEST(RenderCases, NamesWaitForStreetsWhoseDataCameAfterTheirFirstTiles) {
    const Transform view{QSizeF(256, 256), CameraState{{48.85, 2.35}, {}, 15, 0, 0}};
    Style style;
    ASSERT_TRUE(
        style.addSource("region", json(R"({"type": "geojson", "data": "https://tiles.invalid/region"})"))
            .ok());
    (void)style.addLayer(
        json(R"({"id": "ground", "type": "background", "paint": {"background-color": "#ffffff"}})"));
    (void)style.addLayer(json(R"({"id": "streets", "type": "line", "source": "region",
        "paint": {"line-color": "#d83a2e", "line-width": 10}})"));
    (void)style.addLayer(json(R"({"id": "names", "type": "symbol", "source": "region",
        "layout": {"text-field": ["get", "name"], "text-size": 14, "text-allow-overlap": true}})"));

    MapRenderer renderer;
    renderer.setAsynchronous(true);
    renderer.setTransform(view);
    renderer.setPixelRatio(1);
    const auto settled = [&] {
        renderer.setStyle(style.snapshot());
        while (!renderer.prepareTiles())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return renderer.render();
    };
    (void)settled();

    Feature street;
    street.geometry =
        Geometry::lineString({view.pointToCoordinate({0, 128}), view.pointToCoordinate({256, 128})});
    const LatLng middle = view.pointToCoordinate({128, 100});
    ASSERT_TRUE(style.updateGeoJsonSource(
        "region", FeatureList{street, pointFeature(middle.latitude, middle.longitude,
                                                   QJsonObject{{"name", "Rue Neuve"}})})
                    .ok());
    renderer.setStyle(style.snapshot());
    (void)renderer.render();
    ASSERT_FALSE(renderer.lastFrameComplete());
    EXPECT_TRUE(renderer.queryRenderedFeatures(QRectF(0, 0, 256, 256), {"names"}).empty())
        << "a name over ground whose street is not drawn";
    const QImage frame = settled();
    EXPECT_EQ(renderer.queryRenderedFeatures(QRectF(0, 0, 256, 256), {"names"}).size(), 1u);
    const QColor drawn = frame.pixelColor(40, 128);
    EXPECT_LT(orvel::test::colourDistance(drawn, QColor(0xd8, 0x3a, 0x2e)), 24) << "the street";
}

// A guided ride: the travelled trace (a tile group of its own, above the street names) changes
// with every position, at every zoom the camera has passed, and then the route (its own group,
// below the names) is replaced. Until the worker has drawn the new route's tiles, every frame
// still shows a route line, whatever the trace left behind at other zooms: never bare streets.
TEST(RenderCases, AReplacedRouteStaysDrawnWhileTheTraceChangesAtEveryZoomPassed) {
    const LatLng centre{48.85, 2.35};
    const auto at = [&](double zoom) {
        return Transform{QSizeF(256, 256), CameraState{centre, {}, zoom, 0, 0}};
    };
    const Transform view = at(15);
    const auto line = [&](QPointF from, QPointF to) {
        Feature f;
        f.geometry = Geometry::lineString({view.pointToCoordinate(from), view.pointToCoordinate(to)});
        return FeatureList{f};
    };
    const QColor routeColour(0x1a, 0x73, 0xe8);
    Style style;
    (void)style.addSource("streets", line({0, 128}, {256, 128}));
    (void)style.addSource("names", FeatureList{pointFeature(48.86, 2.36, QJsonObject{{"name", "Rue"}})});
    (void)style.addSource("route", line({96, 0}, {96, 256}));
    (void)style.addSource("trace", line({200, 200}, {210, 210}));
    (void)style.addLayer(
        json(R"({"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}})"));
    (void)style.addLayer(json(R"({"id": "streets", "type": "line", "source": "streets",
        "paint": {"line-color": "#d83a2e", "line-width": 10}})"));
    (void)style.addLayer(json(R"({"id": "water-names", "type": "symbol", "source": "names",
        "layout": {"text-field": ["get", "name"]}})"));
    (void)style.addLayer(json(R"({"id": "route", "type": "line", "source": "route",
        "paint": {"line-color": "#1a73e8", "line-width": 10}})"));
    (void)style.addLayer(json(R"({"id": "street-names", "type": "symbol", "source": "names",
        "layout": {"text-field": ["get", "name"]}})"));
    (void)style.addLayer(json(R"({"id": "trace", "type": "line", "source": "trace",
        "paint": {"line-color": "#808080", "line-width": 8}})"));

    MapRenderer renderer;
    renderer.setAsynchronous(true);
    renderer.setPixelRatio(1);
    const auto settle = [&](const Transform& transform) {
        renderer.setTransform(transform);
        renderer.setStyle(style.snapshot());
        while (!renderer.prepareTiles())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return renderer.render();
    };
    const auto routeDrawn = [&](const QImage& frame) {
        return orvel::test::pixelsNear(frame, routeColour, 30);
    };
    ASSERT_GT(routeDrawn(settle(view)), 500);

    int step = 0;
    for (int reroute = 0; reroute < 8; ++reroute) {
        SCOPED_TRACE(reroute);
        // The camera eases through zooms and back, a position moving the trace at each.
        for (int i = 0; i < 4 + 3 * reroute; ++i, ++step) {
            (void)style.updateGeoJsonSource("trace", line({200, 200}, {200.0 + step % 50, 210}));
            (void)settle(at(15 + (i % 20) * 0.05));
        }
        (void)settle(view);
        // Then the journey is replaced: the old segment's layer goes and the new one's comes, on a
        // source of its own.
        const QString next = QStringLiteral("route-%1").arg(reroute);
        const double x = 110 + 15 * reroute;
        ASSERT_TRUE(style
                        .removeLayer(reroute == 0 ? QStringLiteral("route")
                                                  : QStringLiteral("route-%1").arg(reroute - 1))
                        .ok());
        ASSERT_TRUE(style.addSource(next, line({x, 0}, {x, 256})).ok());
        QJsonObject layer =
            json(R"({"type": "line", "paint": {"line-color": "#1a73e8", "line-width": 10}})");
        layer["id"] = next;
        layer["source"] = next;
        ASSERT_TRUE(style.addLayer(layer, LayerPosition::below("street-names")).ok());
        // The next frames, the worker's tiles not in yet: a route line all the same.
        renderer.setStyle(style.snapshot());
        EXPECT_GT(routeDrawn(renderer.render()), 500) << "a frame without a route line";
        (void)style.updateGeoJsonSource("trace", line({200, 200}, {230.0 + reroute, 240}));
        renderer.setStyle(style.snapshot());
        EXPECT_GT(routeDrawn(renderer.render()), 500) << "a frame without a route line";
        // Once they are in, the new route is drawn.
        const QImage settled = settle(view);
        EXPECT_GT(routeDrawn(settled), 500);
        const QColor onNew = settled.pixelColor(static_cast<int>(x), 40);
        EXPECT_LT(std::abs(onNew.blue() - routeColour.blue()) + std::abs(onNew.red() - routeColour.red()),
                  30);
    }
}
