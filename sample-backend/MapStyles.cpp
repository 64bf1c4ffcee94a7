#include "MapStyles.h"

#include "Region.h"

#include <algorithm>
#include <map>

namespace orvel::backend {

using nlohmann::json;

namespace {

// The colours of one style; the layers are the same in all four.
struct Palette {
    const char* land;
    const char* water;
    const char* waterLabel;
    const char* park;
    const char* parkLabel;
    const char* path;
    const char* minorCasing;
    const char* minor;
    const char* majorCasing;
    const char* major;
    const char* rail;
    const char* railDash;
    const char* tram;
    const char* label;
    const char* labelHalo;
    const char* lts[4]; // level of traffic stress 1 (calm) .. 4 (busy)
};

const Palette kLight{"#EFECE5", "#A8D0E6", "#3F7EA6", "#CFE6C4",
                     "#4F7A45", "#B9D7AE", "#D6D0C6", "#FFFFFF",
                     "#E0C58A", "#FCE6AE", "#7D838C", "#FFFFFF",
                     "#A3A9B1", "#4B5058", "#FFFFFF", {"#3A9D5D", "#A5C94F", "#E9A23B", "#D9573F"}};
const Palette kDark{"#1C2026", "#1E4257", "#86B3CE", "#203A2A",
                    "#86AE7E", "#2F4D36", "#15181C", "#3A414A",
                    "#101215", "#5E5746", "#8D949D", "#1C2026",
                    "#5C636B", "#B3B9C1", "#1C2026", {"#3FAE63", "#9CC24E", "#E5A144", "#DD5F4A"}};

json zoomCurve(std::initializer_list<std::pair<double, double>> stops) {
    json e = json::array({"interpolate", json::array({"exponential", 1.5}), json::array({"zoom"})});
    for (const auto& [z, v] : stops) {
        e.push_back(z);
        e.push_back(v);
    }
    return e;
}

json kindIs(const char* kind) {
    return json::array({"==", json::array({"get", "kind"}), kind});
}

json streetClassIs(const char* cls) {
    return json::array({"all", kindIs("street"), json::array({"==", json::array({"get", "class"}), cls})});
}

json lineLayer(const std::string& id, json filter, json paint, double minZoom = 0) {
    json layer = {{"id", id},
                  {"type", "line"},
                  {"source", "region"},
                  {"filter", std::move(filter)},
                  {"layout", {{"line-cap", "round"}, {"line-join", "round"}}},
                  {"paint", std::move(paint)}};
    if (minZoom > 0)
        layer["minzoom"] = minZoom;
    return layer;
}

json labelLayer(const std::string& id, json filter, const char* font, json size, const char* color,
                const char* halo, double minZoom) {
    return {{"id", id},
            {"type", "symbol"},
            {"source", "region"},
            {"minzoom", minZoom},
            {"filter", std::move(filter)},
            {"layout",
             {{"text-field", json::array({"get", "name"})},
              {"text-font", json::array({font})},
              {"text-size", std::move(size)}}},
            {"paint", {{"text-color", color}, {"text-halo-color", halo}, {"text-halo-width", 1.5}}}};
}

json styleLayers(const Palette& c, bool cycling) {
    const json minorWidth = zoomCurve({{12, 0.6}, {14, 2.2}, {16, 7}, {18, 18}});
    const json minorCasingWidth = zoomCurve({{12, 0.8}, {14, 3.4}, {16, 9}, {18, 21}});
    const json majorWidth = zoomCurve({{12, 1.6}, {14, 4.5}, {16, 11}, {18, 26}});
    const json majorCasingWidth = zoomCurve({{12, 2.2}, {14, 6}, {16, 13.5}, {18, 30}});
    json layers = json::array();
    layers.push_back({{"id", "land"}, {"type", "background"}, {"paint", {{"background-color", c.land}}}});
    layers.push_back({{"id", "water"},
                      {"type", "fill"},
                      {"source", "region"},
                      {"filter", kindIs("water")},
                      {"paint", {{"fill-color", c.water}}}});
    layers.push_back({{"id", "parks"},
                      {"type", "fill"},
                      {"source", "region"},
                      {"filter", kindIs("park")},
                      {"paint", {{"fill-color", c.park}}}});
    layers.push_back(lineLayer("park-paths", streetClassIs("path"),
                               {{"line-color", c.path},
                                {"line-width", zoomCurve({{13, 0.8}, {16, 2.5}, {18, 5}})},
                                {"line-dasharray", json::array({2, 1.5})}},
                               13));
    layers.push_back(lineLayer("road-minor-casing", streetClassIs("minor"),
                               {{"line-color", c.minorCasing}, {"line-width", minorCasingWidth}}, 13));
    layers.push_back(lineLayer("road-major-casing", streetClassIs("major"),
                               {{"line-color", c.majorCasing}, {"line-width", majorCasingWidth}}));
    layers.push_back(lineLayer("road-minor", streetClassIs("minor"),
                               {{"line-color", c.minor}, {"line-width", minorWidth}}));
    layers.push_back(lineLayer("road-major", streetClassIs("major"),
                               {{"line-color", c.major}, {"line-width", majorWidth}}));
    // Rail: a grey line with white ties on the public-transport maps; quieter on the cycling maps.
    const json train =
        json::array({"all", kindIs("rail"), json::array({"==", json::array({"get", "mode"}), "train"})});
    const json tram =
        json::array({"all", kindIs("rail"), json::array({"==", json::array({"get", "mode"}), "tram"})});
    layers.push_back(lineLayer("rail", train,
                               {{"line-color", c.rail},
                                {"line-width", zoomCurve({{12, 1.5}, {16, cycling ? 3 : 4.5}})},
                                {"line-opacity", cycling ? 0.6 : 1.0}}));
    if (!cycling)
        layers.push_back(lineLayer("rail-ties", train,
                                   {{"line-color", c.railDash},
                                    {"line-width", zoomCurve({{12, 0.6}, {16, 2}})},
                                    {"line-dasharray", json::array({3, 3})}},
                                   13));
    layers.push_back(lineLayer("tram", tram,
                               {{"line-color", c.tram},
                                {"line-width", zoomCurve({{13, 0.8}, {16, 1.8}})},
                                {"line-opacity", cycling ? 0.5 : 0.9}},
                               13));
    if (cycling) {
        // Cycling comfort over the streets: calm streets green to busy ones red.
        const json ltsColor = json::array(
            {"match", json::array({"get", "lts"}), 1, c.lts[0], 2, c.lts[1], 3, c.lts[2], c.lts[3]});
        layers.push_back(lineLayer("bike-safety-lts", kindIs("street"),
                                   {{"line-color", ltsColor},
                                    {"line-width", zoomCurve({{12, 0.8}, {14, 1.5}, {16, 3}, {18, 5}})},
                                    {"line-opacity", 0.75}}));
    }
    layers.push_back(
        labelLayer("water-label", kindIs("water"), "Inter Italic", 13, c.waterLabel, c.water, 12));
    layers.push_back(labelLayer("park-label", kindIs("park"), "Inter Medium", 12, c.parkLabel, c.park, 13.5));
    layers.push_back(labelLayer("road-label-major", streetClassIs("major"), "Inter Medium",
                                zoomCurve({{13, 11}, {17, 14}}), c.label, c.labelHalo, 13));
    layers.push_back(labelLayer("road-label-minor", streetClassIs("minor"), "Inter Regular",
                                zoomCurve({{15, 10.5}, {17, 13}}), c.label, c.labelHalo, 15));
    return layers;
}

json lineString(const std::vector<LatLng>& points) {
    json coordinates = json::array();
    for (const LatLng& p : points)
        coordinates.push_back({p.lng, p.lat});
    return {{"type", "LineString"}, {"coordinates", coordinates}};
}

json polygon(const std::vector<LatLng>& ring) {
    json coordinates = json::array();
    for (const LatLng& p : ring)
        coordinates.push_back({p.lng, p.lat});
    return {{"type", "Polygon"}, {"coordinates", json::array({coordinates})}};
}

// Edges of a street, ordered and joined into runs of at most this many blocks: short enough that
// every part of the map has a label near it, long enough for round joins inside a run.
constexpr std::size_t kBlocksPerRun = 4;

} // namespace

const std::vector<std::string>& mapStyleNames() {
    static const std::vector<std::string> names = {"public-transport-light", "public-transport-dark",
                                                   "cycling-light", "cycling-dark"};
    return names;
}

std::optional<json> mapStyle(const std::string& name, const Region& region, const std::string& dataUrl) {
    const auto& names = mapStyleNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return std::nullopt;
    const bool dark = name.find("dark") != std::string::npos;
    const bool cycling = name.rfind("cycling", 0) == 0;
    return json{{"version", 8},
                {"name", name},
                {"center", {region.frame.centre.lng, region.frame.centre.lat}},
                {"zoom", 14},
                {"sources", {{"region", {{"type", "geojson"}, {"data", dataUrl}}}}},
                {"layers", styleLayers(dark ? kDark : kLight, cycling)}};
}

json baseMapData(const Region& region) {
    json features = json::array();
    for (const Polygon& w : region.water)
        features.push_back({{"type", "Feature"},
                            {"geometry", polygon(w.ring)},
                            {"properties", {{"kind", "water"}, {"name", w.name}}}});
    for (const Polygon& p : region.parks)
        features.push_back({{"type", "Feature"},
                            {"geometry", polygon(p.ring)},
                            {"properties", {{"kind", "park"}, {"name", p.name}}}});

    // Streets: the edges of each street in order (edges run from the lower node index to the
    // higher), cut where the street breaks (a river without a bridge) and every few blocks.
    std::map<int, std::vector<const StreetEdge*>> byStreet;
    for (const StreetEdge& e : region.edges)
        byStreet[e.street].push_back(&e);
    for (auto& [street, edges] : byStreet) {
        std::sort(edges.begin(), edges.end(), [](const StreetEdge* a, const StreetEdge* b) {
            return std::min(a->a, a->b) < std::min(b->a, b->b);
        });
        const Street& s = region.streets[static_cast<std::size_t>(street)];
        auto emit = [&](std::size_t begin, std::size_t end) {
            std::vector<LatLng> points{region.nodes[static_cast<std::size_t>(edges[begin]->a)].pos};
            for (std::size_t i = begin; i < end; ++i)
                points.push_back(region.nodes[static_cast<std::size_t>(edges[i]->b)].pos);
            const StreetEdge& first = *edges[begin];
            const char* cls = !first.car ? "path" : s.arterial ? "major" : "minor";
            // Level of traffic stress from the traffic on the street: paths 1, quiet streets 2, busy 4.
            const int lts = !first.car ? 1 : first.traffic >= 0.75 ? 4 : first.traffic >= 0.5 ? 3 : 2;
            features.push_back(
                {{"type", "Feature"},
                 {"geometry", lineString(points)},
                 {"properties", {{"kind", "street"}, {"class", cls}, {"name", s.name}, {"lts", lts}}}});
        };
        std::size_t runStart = 0;
        for (std::size_t i = 1; i <= edges.size(); ++i) {
            const bool broken = i == edges.size() || edges[i]->a != edges[i - 1]->b;
            if (broken || i - runStart == kBlocksPerRun) {
                emit(runStart, i);
                runStart = i;
            }
        }
    }

    for (const Line& l : region.lines) {
        if (l.mode != "train" && l.mode != "tram")
            continue;
        std::vector<LatLng> points;
        for (int stop : l.stops)
            points.push_back(region.stops[static_cast<std::size_t>(stop)].pos);
        features.push_back(
            {{"type", "Feature"},
             {"geometry", lineString(points)},
             {"properties", {{"kind", "rail"}, {"mode", l.mode}, {"name", l.name}, {"color", l.colour}}}});
    }
    return {{"type", "FeatureCollection"}, {"features", features}};
}

} // namespace orvel::backend
