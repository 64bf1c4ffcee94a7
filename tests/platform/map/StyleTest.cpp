/*
 * Checks how a map style is parsed, edited and read, how one layer's properties are evaluated for
 * a feature, and how GeoJSON is decoded. A document of the wrong shape fails as a whole, while a
 * bad part inside a good one is left out and reported beside the result. The mutation tests start
 * from a small style whose helpers agree on the source id "points", change it through calls that
 * return a result, and read the layers back from bottom to top. The last test grows a line source
 * and keeps an older version of its data to show that versions share storage.
 */
#include "platform/map/Style.h"
#include "MapTestSupport.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orvel::map;
using namespace orvel::map::test;

namespace {
// A file that cannot be opened is recorded as a failure without stopping the test; readAll then
// gives an empty array, so the parse in the caller fails as well.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/map/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The source must be called "points" because layerJson refers to that id by default, and a layer
// whose source does not exist is refused.
Style styleWithSource() {
    Style style;
    EXPECT_TRUE(style.addSource("points", FeatureList{pointFeature(1, 1)}).ok());
    return style;
}

// Gives the least a layer needs, without layout or paint, so properties read from such a layer
// come from defaults until a test sets them.
QJsonObject layerJson(const char* id, const char* type = "circle", const char* source = "points") {
    return QJsonObject{{"id", id}, {"type", type}, {"source", source}};
}
} // namespace

TEST(Style, ParsesTheBaseStyle) {
    auto parsed = Style::parse(fixture("base-style.json"), QUrl("file:///styles/base-style.json"));
    ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
    // Refers into the parse result, so parsed has to stay alive for as long as style is used.
    const Style& style = *parsed.value().style;
    EXPECT_TRUE(parsed.value().warnings.isEmpty()) << parsed.value().warnings.join("; ").toStdString();
    EXPECT_EQ(style.uriText(), "file:///styles/base-style.json");
    const QStringList ids = style.allLayerIdentifiers();
    EXPECT_EQ(ids.first(), "background");
    EXPECT_TRUE(
        std::any_of(ids.begin(), ids.end(), [](const QString& id) { return id.startsWith("road-label"); }));
    auto streets = style.source("base");
    ASSERT_TRUE(streets);
    EXPECT_GT(streets->data->features.size(), 3u);
    auto width = style.layer("streets")->number("line-width", &streets->data->features[0], 16);
    EXPECT_GT(width, 1);
}

TEST(Style, RejectsDocumentsThatAreNotStylesAndSkipsBadParts) {
    // In turn: no input, text that is not JSON, JSON that is not an object, a version other than
    // 8, no layers at all, and layers that are not an array.
    for (const char* bad : {"", "not json", "[]", R"({"version": 7, "layers": []})", R"({"version": 8})",
                            R"({"version": 8, "layers": {}})"}) {
        EXPECT_FALSE(Style::parse(QByteArray(bad)).ok()) << bad;
    }
    // The document itself is valid, so parsing succeeds and each faulty entry is judged alone. Raw
    // strings keep the JSON readable without escapes.
    auto parsed = Style::parse(R"({"version": 8,
        "sources": {"good": {"type": "geojson", "data": {"type": "FeatureCollection", "features": []}},
                    "vector": {"type": "vector", "url": "x"},
                    "broken": {"type": "geojson", "data": {"type": "Nonsense"}}},
        "layers": [
            {"id": "bg", "type": "background"},
            {"id": "bad-type", "type": "hillshade", "source": "good"},
            {"id": "bad-filter", "type": "fill", "source": "good", "filter": ["frobnicate", ["get", "a"]]},
            {"id": "bad-property", "type": "line", "source": "good", "paint": {"line-width": ["get"]}},
            {"id": "no-source", "type": "line", "source": "missing"},
            {"id": "bg", "type": "background"},
            {"id": "ok", "type": "circle", "source": "good"}
        ]})");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().style->allLayerIdentifiers(), QStringList({"bg", "ok"}));
    EXPECT_EQ(parsed.value().style->sourceIds(), QStringList({"good"}));
    // Two sources (vector, broken) and five layers (bad-type, bad-filter, bad-property, no-source
    // and the second bg) are dropped with one warning each: 2 + 5 = 7.
    EXPECT_EQ(parsed.value().warnings.size(), 7);
}

TEST(Style, LayerPositionsAndStackOrder) {
    // Without a position a layer goes on top, and above or below place it directly next to the
    // named one. The stack grows as a; a c; a b c; start a b c; start a b c top.
    Style style = styleWithSource();
    ASSERT_TRUE(style.addLayer(layerJson("a")).ok());
    ASSERT_TRUE(style.addLayer(layerJson("c")).ok());
    ASSERT_TRUE(style.addLayer(layerJson("b"), LayerPosition::above("a")).ok());
    ASSERT_TRUE(style.addLayer(layerJson("start"), LayerPosition::below("a")).ok());
    ASSERT_TRUE(style.addLayer(layerJson("top")).ok());
    EXPECT_EQ(style.allLayerIdentifiers(), QStringList({"start", "a", "b", "c", "top"}));
    ASSERT_TRUE(style.moveLayerToTop("a").ok());
    EXPECT_EQ(style.allLayerIdentifiers(), QStringList({"start", "b", "c", "top", "a"}));
    // Moving takes the layer out and puts it back directly under b, which here undoes the move to
    // the top.
    ASSERT_TRUE(style.moveLayer("a", LayerPosition::below("b")).ok());
    EXPECT_EQ(style.allLayerIdentifiers(), QStringList({"start", "a", "b", "c", "top"}));
    ASSERT_TRUE(style.removeLayer("c").ok());
    EXPECT_EQ(style.allLayerIdentifiers(), QStringList({"start", "a", "b", "top"}));
}

TEST(Style, MutationErrorsLeaveTheStyleAsItWas) {
    Style style = styleWithSource();
    ASSERT_TRUE(style.addLayer(layerJson("a")).ok());
    const auto before = style.allLayerIdentifiers();
    // The revision is taken after the set-up calls, which are meant to succeed, so that a later
    // difference can come only from the refused calls.
    const quint64 revision = style.revision();
    struct Case {
        const char* what;
        MapResult result;
    };
    // Every mutation runs here, in the order written, while the array is being filled; the loop
    // below only looks at the stored results. The checks after the loop therefore cover all the
    // calls together, and a change of revision does not tell which case made it.
    const Case cases[] = {
        {"duplicate source", style.addSource("points", FeatureList{})},
        {"source in use", style.removeSource("points")},
        {"update missing source", style.updateGeoJsonSource("nope", FeatureList{})},
        {"bad geojson update",
         style.updateGeoJsonSource("points", QJsonValue(QJsonObject{{"type", "Bogus"}}))},
        {"duplicate layer", style.addLayer(layerJson("a"))},
        {"relative to missing", style.addLayer(layerJson("x"), LayerPosition::below("missing"))},
        {"layer with missing source", style.addLayer(layerJson("y", "circle", "missing"))},
        {"remove missing layer", style.removeLayer("missing")},
        {"move missing layer", style.moveLayerToTop("missing")},
        {"move relative to itself", style.moveLayer("a", LayerPosition::above("a"))},
        {"visibility of missing layer", style.setLayerVisibility("missing", false)},
        {"property of another layer type", style.setLayerProperty("a", "line-width", 3)},
        {"bad property value", style.setLayerProperty("a", "circle-radius", QJsonArray{"step"})},
        {"empty image", style.addImage("empty", QImage())},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok()) << c.what;
        // The error is read only from a result that failed, so a case that wrongly succeeds is
        // reported by the line above and the loop goes on.
        if (!c.result.ok()) {
            EXPECT_FALSE(c.result.error().isEmpty()) << c.what;
        }
    }
    EXPECT_EQ(style.allLayerIdentifiers(), before);
    // Equal layer ids alone would miss a change to a source, property or image; the revision has
    // to stand still too.
    EXPECT_EQ(style.revision(), revision);
    EXPECT_FALSE(style.layerVisibility("missing").ok());
}

TEST(Style, VisibilityPropertiesAndImages) {
    Style style = styleWithSource();
    ASSERT_TRUE(style.addLayer(layerJson("a", "symbol")).ok());
    // layerJson sets no visibility, and a layer without one counts as visible.
    EXPECT_TRUE(style.layerVisibility("a").value());
    ASSERT_TRUE(style.setLayerVisibility("a", false).ok());
    EXPECT_FALSE(style.layerVisibility("a").value());
    // The flag and the style property are two views of the same state: false reads back as "none".
    EXPECT_EQ(style.layerProperty("a", "visibility").value(), QJsonValue("none"));
    ASSERT_TRUE(style.setLayerProperty("a", "icon-allow-overlap", true).ok());
    EXPECT_EQ(style.layerProperty("a", "icon-allow-overlap").value(), QJsonValue(true));
    EXPECT_EQ(style.layerProperty("a", "text-size").value(), QJsonValue(16)); // the default
    ASSERT_TRUE(style.addImage("pin", solidImage({4, 4}, Qt::red)).ok());
    ASSERT_TRUE(style.addImage("pin", solidImage({8, 8}, Qt::blue)).ok()); // replaces
    // One image remains under the name, and its width of 8 rather than 4 shows that the second
    // call won.
    EXPECT_EQ(style.snapshot().images.at("pin")->image.width(), 8);
    // The layer has to go first, because a source that a layer still uses cannot be removed.
    ASSERT_TRUE(style.removeLayer("a").ok());
    ASSERT_TRUE(style.removeSource("points").ok());
    EXPECT_FALSE(style.sourceExists("points"));
}

TEST(Style, TypedReadsFallBackToDefaults) {
    auto layer = Layer::fromJson(json(R"({"id": "s", "type": "symbol", "source": "x", "layout": {
        "text-font": ["get", "noteFontType"], "text-size": ["get", "noteFontSize"],
        "text-offset": ["get", "offset"]},
        "paint": {"text-color": ["get", "noteColor"]}})"));
    ASSERT_TRUE(layer.ok()) << layer.error().toStdString();
    Feature withValues =
        pointFeature(0, 0, json(R"({"noteFontType": "Arial Unicode MS Bold", "noteFontSize": 13,
        "noteColor": "#112233", "offset": [0, 2]})"));
    // Two kinds of absence in one feature: the size and offset are missing altogether, while the
    // colour is present but cannot be read as one.
    Feature empty = pointFeature(0, 0, json(R"({"noteColor": ""})"));
    const Layer& l = layer.value();
    EXPECT_EQ(l.string("text-font", &withValues, 14), "Arial Unicode MS Bold");
    EXPECT_EQ(l.number("text-size", &withValues, 14), 13);
    EXPECT_EQ(l.color("text-color", &withValues, 14), QColor("#112233"));
    EXPECT_EQ(l.numbers("text-offset", &withValues, 14), (std::vector<double>{0, 2}));
    // The expression finds no noteFontSize, so the result is 16, the same default that a layer
    // without text-size reports.
    EXPECT_EQ(l.number("text-size", &empty, 14), 16);
    EXPECT_EQ(l.color("text-color", &empty, 14), QColor(Qt::black)); // "" is not a colour
    EXPECT_EQ(l.numbers("text-offset", &empty, 14), (std::vector<double>{0, 0}));
}

TEST(GeoJson, SkipsBadFeaturesAndKeepsGoodOnes) {
    auto decoded = decodeGeoJson(QByteArray(R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "id": "a", "properties": {"x": 1},
         "geometry": {"type": "Point", "coordinates": [2.35, 48.85]}},
        {"type": "Feature", "geometry": {"type": "Point", "coordinates": [2.35]}},
        {"type": "Feature", "geometry": {"type": "Point", "coordinates": [2.35, 91]}},
        {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0]]}},
        {"type": "Feature", "properties": 5, "geometry": {"type": "Point", "coordinates": [0, 0]}},
        {"type": "Feature", "id": 7, "properties": null,
         "geometry": {"type": "MultiPolygon", "coordinates": [[[[0, 0], [1, 0], [1, 1], [0, 0]]]]}},
        "nonsense"
    ]})"));
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.value().features.size(), 2u);
    // Skipped are the point with one coordinate, the one at latitude 91, the line of a single
    // position, the feature whose properties are a number, and the bare string. Null or absent
    // geometry members are not among these cases.
    EXPECT_EQ(decoded.value().skipped.size(), 5);
    // The second kept feature is the sixth in the input: skipped entries leave no gap, and the
    // order of the others is kept.
    const Feature& polygon = decoded.value().features[1];
    EXPECT_EQ(polygon.identifier, QJsonValue(7));
    const QJsonObject geometry = polygon.geometry.toGeoJson();
    EXPECT_EQ(geometry["type"].toString(), "MultiPolygon");
    // Indexes polygon 0, ring 0, point 1, longitude. Geometry holds projected points, so writing
    // it out converts back and may differ from 1 by rounding.
    EXPECT_NEAR(geometry["coordinates"][0][0][1][0].toDouble(), 1.0, 1e-9);
    // Here the outer document is at fault, not one of its features, so the whole decode fails
    // instead of skipping.
    for (const char* bad : {"{", "[]", R"({"type": "FeatureCollection"})", R"({"type": "Circle"})"})
        EXPECT_FALSE(decodeGeoJson(QByteArray(bad)).ok()) << bad;
}

// A line grown at its end, point by point with the last point replaced each time (as a travelled
// trace is), reads back as the whole line in order, pieces joined at shared points; a new version
// shares every piece but the last with the one before; what cannot be done changes nothing.
TEST(Style, ALineGrownAtItsEndIsTheWholeLineAndSharesItsEarlierPieces) {
    Style style;
    // Gives a distinct point for each index, so a lost, repeated or swapped point shows up in the
    // comparison below.
    const auto at = [](int i) { return LatLng{-37.8 + i * 1e-4, 144.96 + i * 2e-4}; };
    ASSERT_TRUE(
        style.addSource("trace", FeatureList{Feature{"trace", {}, Geometry::lineString({at(0), at(1)})}})
            .ok());
    // A plain copy of the line, changed by the same steps. at(1) is replaced in the first round,
    // so it ends as at(0), at(2) to at(700): 2 + 698 rounds = 700 points.
    std::vector<LatLng> expected{at(0), at(1)};
    std::shared_ptr<const SourceData> before;
    for (int i = 2; i < 700; ++i) {
        // Replaces the last point and adds two (the second is replaced next time).
        ASSERT_TRUE(style.extendGeoJsonLine("trace", 1, {at(i), at(i + 1)}).ok()) << i;
        expected.back() = at(i);
        expected.push_back(at(i + 1));
        if (i == 600)
            before = style.source("trace")->data;
    }
    // Holding the shared pointer keeps this version readable whatever is done to the style
    // afterwards.
    const auto data = style.source("trace")->data;
    std::vector<QPointF> drawn;
    for (std::size_t f = 0; f < data->features.size(); ++f) {
        const auto& part = data->features[f].geometry.parts.at(0);
        EXPECT_LE(part.size(), Style::kLinePiecePoints);
        // Each piece after the first begins where the one before ends.
        if (f > 0) {
            // drawn still ends with the previous piece's last point here, so this must be checked
            // before the new points are appended.
            EXPECT_EQ(part.front(), drawn.back());
        }
        // The shared joint is already in drawn; without skipping it each joint would appear twice
        // and the size would not match expected.
        drawn.insert(drawn.end(), part.begin() + (f > 0 ? 1 : 0), part.end());
        EXPECT_EQ(data->features[f].identifier.toString(), "trace");
        // Bounds belong to the single piece, edges included; stale bounds after a piece has grown
        // would leave its newest points outside.
        const QRectF& b = data->features[f].geometry.bounds;
        for (const QPointF& p : part)
            EXPECT_TRUE(p.x() >= b.left() && p.x() <= b.right() && p.y() >= b.top() && p.y() <= b.bottom());
    }
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], mercator::project(expected[i])) << i;
    ASSERT_GT(data->features.blockCount(), 2u);
    // Compares addresses, not contents: an equal copy would fail. As before is still held, its
    // block cannot have been freed and its address used again.
    EXPECT_EQ(&data->features.block(0), &before->features.block(0));

    const auto kept = style.source("trace")->data;
    EXPECT_FALSE(style.extendGeoJsonLine("trace", Style::kLinePiecePoints + 1, {}).ok());
    EXPECT_FALSE(style.extendGeoJsonLine("none", 0, {at(1)}).ok());
    ASSERT_TRUE(style.addSource("points", FeatureList{pointFeature(1, 1)}).ok());
    EXPECT_FALSE(style.extendGeoJsonLine("points", 0, {at(1)}).ok());
    // Pointer equality means that the refused calls did not even put an equal copy in place of the
    // data.
    EXPECT_EQ(style.source("trace")->data, kept);
}
