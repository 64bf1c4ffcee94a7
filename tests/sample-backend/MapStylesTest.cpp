// The sample backend's map styles, read by the map item's own style parser: every style parses
// without a warning, draws only from sources it declares, every layer finds features in the base
// map, and the layers the map view anchors its own layers to are there in the right order.
#include "MapStyles.h"
#include "Region.h"
#include "platform/map/Style.h"

#include <QColor>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvel;
using nlohmann::json;

namespace {
// Dumps a backend document to text, so that the style parser and the GeoJSON decoder are both
// tried on bytes and not on json objects already in memory.
QByteArray bytes(const json& document) {
    return QByteArray::fromStdString(document.dump());
}

// Returns the lowest matching index, or -1 when no id starts with the prefix. Callers treat the
// list's order as the drawing order, so the result marks where a group of layers begins: for
// "land", "road-main", "road-label-main" the prefix "road-label" gives 2.
int firstIndexWithPrefix(const QStringList& ids, const QString& prefix) {
    for (int i = 0; i < ids.size(); ++i)
        if (ids[i].startsWith(prefix))
            return i;
    return -1;
}
} // namespace

TEST(MapStyles, EveryStyleParsesCleanlyAndEveryLayerDrawsSomething) {
    for (const char* flavour : {"orvel", "zelvi"}) {
        const backend::Region region = backend::generateRegion(flavour);
        // Decoded once per flavour, since the styles in the loop below are all matched against the
        // same features.
        auto data = map::decodeGeoJson(bytes(backend::baseMapData(region)));
        ASSERT_TRUE(data.ok()) << data.error().toStdString();
        // A feature the decoder skipped would be absent from the list the layer filters run on, so
        // the match counts further down mean something only when nothing was dropped.
        EXPECT_TRUE(data.value().skipped.isEmpty()) << data.value().skipped.join("; ").toStdString();
        const map::FeatureList& features = data.value().features;

        for (const std::string& name : backend::mapStyleNames()) {
            SCOPED_TRACE(std::string(flavour) + " " + name);
            const auto document = backend::mapStyle(name, region);
            ASSERT_TRUE(document.has_value());
            // The address given here supplies the host and port that the source's address is
            // expected to carry below. The test itself requests nothing from it.
            auto parsed = map::Style::parse(bytes(*document), QUrl("http://127.0.0.1:1/map/styles/" +
                                                                   QString::fromStdString(name) + ".json"));
            ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
            EXPECT_TRUE(parsed.value().warnings.isEmpty())
                << parsed.value().warnings.join("; ").toStdString();
            const map::Style& style = *parsed.value().style;
            // The one source loads the base map from the backend.
            const auto pending = style.pendingSourceUrls();
            // This has to stop the test on failure, because the next line reads the first entry.
            ASSERT_EQ(pending.size(), 1u);
            EXPECT_EQ(pending[0].second.toString(), "http://127.0.0.1:1/map/data/region.geojson");

            for (const QString& id : style.allLayerIdentifiers()) {
                const auto layer = style.layer(id);
                // A background layer fills the whole view and has neither a source nor features to
                // filter, so the checks below do not apply to it.
                if (layer->type == map::LayerType::Background)
                    continue;
                EXPECT_TRUE(style.sourceExists(layer->source)) << id.toStdString();
                // A layer without an icon gives an empty string, which passes the check below.
                // Only a named icon has to exist among the style's images.
                const QString icon = layer->rawProperties.count("icon-image")
                                         ? layer->rawProperties.at("icon-image").toString()
                                         : QString();
                EXPECT_TRUE(icon.isEmpty() || style.imageExists(icon)) << id.toStdString();
                // Filters are tried at zoom 15, or at the layer's own minimum where that is
                // higher: a minimum of 12 gives 15, a minimum of 16 gives 16.
                const double zoom = std::max(layer->minZoom, 15.0);
                const auto drawn =
                    std::count_if(features.begin(), features.end(),
                                  [&](const map::Feature& f) { return layer->passesFilter(f, zoom); });
                EXPECT_GT(drawn, 0) << id.toStdString() << " matches no feature of the base map";
            }
        }
    }
}

TEST(MapStyles, AnchorLayersForRouteLinesAndDistinctDarkVariants) {
    const backend::Region region = backend::generateRegion("pell");
    // Parses one style and moves it out of the result, so the caller holds it after the result is
    // gone. The name must be one the backend has a style for, as the optional is dereferenced
    // directly. No address is passed because these checks never look at sources.
    auto load = [&](const std::string& name) {
        auto parsed = map::Style::parse(bytes(*backend::mapStyle(name, region)));
        EXPECT_TRUE(parsed.ok());
        return std::move(parsed).value().style;
    };
    for (const std::string& name : backend::mapStyleNames()) {
        SCOPED_TRACE(name);
        const auto style = load(name);
        const QStringList ids = style->allLayerIdentifiers();
        const int label = firstIndexWithPrefix(ids, "road-label");
        const int bike = firstIndexWithPrefix(ids, "bike-safety");
        // A result of -1 must end the test here, since the last loop uses this value as its first
        // index into the ids.
        ASSERT_GE(label, 0);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with "cycling".
        if (name.rfind("cycling", 0) == 0) {
            ASSERT_GE(bike, 0);
            // Routes go above the comfort layer and below the labels: there must be room between.
            EXPECT_LT(bike, label);
            EXPECT_EQ(style->layer(ids[bike])->type, map::LayerType::Line);
        } else {
            // The styles outside the cycling family must not contain the layer at all, which the
            // helper reports as -1.
            EXPECT_EQ(bike, -1);
        }
        // Labels come after every shape layer, so nothing is drawn over them.
        for (int i = label; i < ids.size(); ++i)
            EXPECT_EQ(style->layer(ids[i])->type, map::LayerType::Symbol) << ids[i].toStdString();
    }
    // The comparison goes one way: each layer id of the light style must exist in the dark one,
    // while extra layers in the dark style would go unnoticed.
    for (const char* family : {"public-transport", "cycling"}) {
        const auto light = load(std::string(family) + "-light");
        const auto dark = load(std::string(family) + "-dark");
        for (const QString& id : light->allLayerIdentifiers()) {
            const auto a = light->layer(id);
            const auto b = dark->layer(id);
            ASSERT_TRUE(b) << id.toStdString() << " is missing in the dark variant";
            if (a->type != map::LayerType::Background)
                continue;
            // A background belongs to no feature, hence the null pointer. Lightness runs from 0
            // for black to 1 for white, so the two limits keep the variants far apart.
            const QColor l = a->color("background-color", nullptr, 14),
                         d = b->color("background-color", nullptr, 14);
            EXPECT_GT(l.lightnessF(), 0.8);
            EXPECT_LT(d.lightnessF(), 0.2);
        }
    }
    // An unknown name yields an empty optional, not some default style.
    EXPECT_FALSE(backend::mapStyle("satellite", region).has_value());
}

TEST(MapStyles, StreetNamesRunAlongTheStreetsSizedByClassAndZoom) {
    const backend::Region region = backend::generateRegion("orvel");
    auto data = map::decodeGeoJson(bytes(backend::baseMapData(region)));
    ASSERT_TRUE(data.ok());
    const map::FeatureList& features = data.value().features;
    // Finds the first street of a class, or null if there is none. The pointer refers into the
    // decoded list, so it stays valid as long as that data does, here to the end of the test.
    auto streetOfClass = [&](const char* cls) -> const map::Feature* {
        for (const map::Feature& f : features)
            if (f.properties.value("kind").toString() == "street" &&
                f.properties.value("class").toString() == cls)
                return &f;
        return nullptr;
    };
    for (const std::string& name : backend::mapStyleNames()) {
        SCOPED_TRACE(name);
        auto parsed = map::Style::parse(bytes(*backend::mapStyle(name, region)));
        ASSERT_TRUE(parsed.ok());
        const map::Style& style = *parsed.value().style;
        // One label layer per class, bigger classes labelled from further out and in larger type.
        const char* const classes[] = {"arterial", "main", "minor"};
        // Starting values that any real layer beats, so the first class passes all three
        // comparisons. After that, size and width must fall strictly and the minimum zoom must
        // rise strictly from class to class.
        double previousSize = 1e9, previousMinZoom = -1, previousWidth = 1e9;
        for (const char* cls : classes) {
            SCOPED_TRACE(cls);
            const map::Feature* street = streetOfClass(cls);
            ASSERT_TRUE(street);
            const auto label = style.layer(QStringLiteral("road-label-") + cls);
            ASSERT_TRUE(label);
            EXPECT_EQ(label->type, map::LayerType::Symbol);
            EXPECT_TRUE(label->passesFilter(*street, 17));
            // Properties are evaluated for a real street, because values such as the name text
            // depend on the feature as well as on the zoom.
            EXPECT_EQ(label->string("symbol-placement", street, 17), "line");
            EXPECT_EQ(label->string("text-field", street, 17), street->properties.value("name").toString());
            EXPECT_NEAR(label->number("symbol-spacing", street, 17), 250, 1e-9);
            EXPECT_GT(label->number("text-halo-width", street, 17), 0);
            EXPECT_TRUE(label->color("text-halo-color", street, 17).isValid());
            // Sizes are compared between classes at one fixed zoom, because each of them also
            // changes with the zoom.
            const double size = label->number("text-size", street, 17);
            EXPECT_GT(label->number("text-size", street, 18), label->number("text-size", street, 15.5))
                << "names grow as the map zooms in";
            EXPECT_LT(size, previousSize);
            EXPECT_GT(label->minZoom, previousMinZoom);
            // Each class is compared only with the one before it. Arterial over main and main over
            // minor together imply arterial over minor, so the order of the class list matters.
            previousSize = size;
            previousMinZoom = label->minZoom;
            // The streets themselves: wider for the bigger classes.
            const auto road = style.layer(QStringLiteral("road-") + cls);
            ASSERT_TRUE(road);
            EXPECT_TRUE(road->passesFilter(*street, 16));
            const double width = road->number("line-width", street, 16);
            EXPECT_LT(width, previousWidth);
            previousWidth = width;
        }
    }
}
