/*
 * Produces the two JSON documents a map client needs: a style, which says how to draw, and a
 * GeoJSON collection, which says what is there. They meet only through property names: the layer
 * filters and labels test "kind", "class", "mode", "lts" and "name", which baseMapData writes, so
 * a change of spelling on one side makes features vanish without an error. mapStyle derives a
 * palette and a cycling flag from the style's name and hands them to styleLayers, which lists the
 * layers from bottom to top. baseMapData reads the region's polygons, street graph and lines and
 * joins street edges into longer lines that can carry a name. Both are built afresh on each call
 * and leave the region unchanged.
 */
#include "MapStyles.h"

#include "Region.h"

#include <algorithm>
#include <map>
#include <set>

namespace orvel::backend {

using nlohmann::json;

namespace {

// The colours of one style; the layers are the same in all four.
struct Palette {
    // The palettes below are filled by position and nearly every field has the same type, so a
    // colour added or moved here must move in both, or the wrong colours are used without a
    // compile error.
    const char* land;
    const char* water;
    const char* waterLabel;
    const char* park;
    const char* parkLabel;
    const char* path;
    // A casing is a wider line under the street's own; what sticks out on both sides forms the
    // outline.
    const char* minorCasing;
    const char* minor;
    const char* mainCasing;
    const char* main;
    const char* arterialCasing;
    const char* arterial;
    const char* rail;
    // Colour of the ties over the rail line. The dark palette uses its land colour, so there the
    // ties look like gaps.
    const char* railDash;
    const char* tram;
    const char* label;
    const char* labelHalo;
    // Index 0 holds level 1, so a level is one more than its index.
    const char* lts[4]; // level of traffic stress 1 (calm) .. 4 (busy)
};

const Palette kLight{
    "#EFECE5", "#A8D0E6", "#3F7EA6", "#CFE6C4", "#4F7A45", "#B9D7AE",
    "#D6D0C6", "#FFFFFF", "#D9CDB4", "#FDF4DC", "#E0C58A", "#FCE6AE",
    "#7D838C", "#FFFFFF", "#A3A9B1", "#4B5058", "#FFFFFF", {"#3A9D5D", "#A5C94F", "#E9A23B", "#D9573F"}};
const Palette kDark{
    "#1C2026", "#1E4257", "#86B3CE", "#203A2A", "#86AE7E", "#2F4D36",
    "#15181C", "#353B43", "#121417", "#474C53", "#101215", "#5E5746",
    "#8D949D", "#1C2026", "#5C636B", "#B3B9C1", "#1C2026", {"#3FAE63", "#9CC24E", "#E5A144", "#DD5F4A"}};

// Builds a zoom expression from (zoom, value) stops, which must be in ascending zoom order. Growth
// is exponential with base 1.5, so values rise more slowly at first than on a straight line:
// between {12, 0.5} and {14, 2}, zoom 13 gives 0.5 + 1.5 * (0.5 / 1.25) = 1.1, not 1.25. Outside
// the stops the nearest end value holds.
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

// Tests the kind as well as the class, so only street features can match.
json streetClassIs(const char* cls) {
    return json::array({"all", kindIs("street"), json::array({"==", json::array({"get", "class"}), cls})});
}

// The source name must equal the key under "sources" in mapStyle.
json lineLayer(const std::string& id, json filter, json paint, double minZoom = 0) {
    json layer = {{"id", id},
                  {"type", "line"},
                  {"source", "region"},
                  {"filter", std::move(filter)},
                  {"layout", {{"line-cap", "round"}, {"line-join", "round"}}},
                  {"paint", std::move(paint)}};
    // Left out at zero, so the layer is drawn at every zoom.
    if (minZoom > 0)
        layer["minzoom"] = minZoom;
    return layer;
}

// `size` is either a plain number or a zoomCurve expression. The halo sets the name off from what
// lies beneath it; water and parks pass their own fill colour.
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

// A street name written along its street, repeated every symbol-spacing pixels.
json streetLabelLayer(const std::string& id, const char* cls, const char* font, json size, const Palette& c,
                      double minZoom) {
    json layer = labelLayer(id, streetClassIs(cls), font, std::move(size), c.label, c.labelHalo, minZoom);
    // The default placement is a single point, which would not follow the street.
    layer["layout"]["symbol-placement"] = "line";
    layer["layout"]["symbol-spacing"] = 250;
    return layer;
}

// The order of the pushes is the painting order, later layers covering earlier ones. The cycling
// styles drop the rail ties, thin and fade rail, fade trams, and add the comfort colours.
json styleLayers(const Palette& c, bool cycling) {
    // Each casing must stay wider than its street at every stop. At zoom 14 a minor street is 2
    // wide and its casing 3.2, leaving 0.6 visible on each side.
    const json minorWidth = zoomCurve({{12, 0.5}, {14, 2}, {16, 6.5}, {18, 17}});
    const json minorCasingWidth = zoomCurve({{12, 0.7}, {14, 3.2}, {16, 8.5}, {18, 20}});
    const json mainWidth = zoomCurve({{12, 1}, {14, 3.2}, {16, 8.5}, {18, 21}});
    const json mainCasingWidth = zoomCurve({{12, 1.4}, {14, 4.5}, {16, 10.5}, {18, 24}});
    const json arterialWidth = zoomCurve({{12, 1.6}, {14, 4.5}, {16, 11}, {18, 26}});
    const json arterialCasingWidth = zoomCurve({{12, 2.2}, {14, 6}, {16, 13.5}, {18, 30}});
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
    // The casings of all three classes come before any street surface, so at a crossing the
    // surfaces cover the outlines and the junction looks open. Pairing each casing with its own
    // surface would draw the next class's outline across the streets already painted.
    layers.push_back(lineLayer("road-minor-casing", streetClassIs("minor"),
                               {{"line-color", c.minorCasing}, {"line-width", minorCasingWidth}}, 13));
    layers.push_back(lineLayer("road-main-casing", streetClassIs("main"),
                               {{"line-color", c.mainCasing}, {"line-width", mainCasingWidth}}));
    layers.push_back(lineLayer("road-arterial-casing", streetClassIs("arterial"),
                               {{"line-color", c.arterialCasing}, {"line-width", arterialCasingWidth}}));
    // Surfaces go from minor to arterial, so the bigger street lies on top where classes cross.
    layers.push_back(lineLayer("road-minor", streetClassIs("minor"),
                               {{"line-color", c.minor}, {"line-width", minorWidth}}));
    layers.push_back(
        lineLayer("road-main", streetClassIs("main"), {{"line-color", c.main}, {"line-width", mainWidth}}));
    layers.push_back(lineLayer("road-arterial", streetClassIs("arterial"),
                               {{"line-color", c.arterial}, {"line-width", arterialWidth}}));
    // Rail: a grey line with white ties on the public-transport maps; quieter on the cycling maps.
    const json train =
        json::array({"all", kindIs("rail"), json::array({"==", json::array({"get", "mode"}), "train"})});
    const json tram =
        json::array({"all", kindIs("rail"), json::array({"==", json::array({"get", "mode"}), "tram"})});
    layers.push_back(lineLayer("rail", train,
                               {{"line-color", c.rail},
                                {"line-width", zoomCurve({{12, 1.5}, {16, cycling ? 3 : 4.5}})},
                                {"line-opacity", cycling ? 0.6 : 1.0}}));
    // Dash lengths are counted in line widths: at zoom 16, where the line is 2 wide, a dash and a
    // gap of 3 are about 6 pixels each.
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
        // Filters on the kind alone, so car-free paths are coloured too. It lies over the streets
        // and rail but under the names, and its opacity lets the street show through.
        layers.push_back(lineLayer("bike-safety-lts", kindIs("street"),
                                   {{"line-color", ltsColor},
                                    {"line-width", zoomCurve({{12, 0.8}, {14, 1.5}, {16, 3}, {18, 5}})},
                                    {"line-opacity", 0.75}}));
    }
    // Names come last so that no line or fill covers them.
    layers.push_back(
        labelLayer("water-label", kindIs("water"), "Inter Italic", 13, c.waterLabel, c.water, 12));
    layers.push_back(labelLayer("park-label", kindIs("park"), "Inter Medium", 12, c.parkLabel, c.park, 13.5));
    // For each street class the first stop of the size curve equals the layer's minimum zoom, so
    // the two should be changed together.
    layers.push_back(streetLabelLayer("road-label-arterial", "arterial", "Inter Medium",
                                      zoomCurve({{12.5, 10.5}, {15, 12.5}, {18, 16}}), c, 12.5));
    layers.push_back(streetLabelLayer("road-label-main", "main", "Inter Medium",
                                      zoomCurve({{13.5, 10}, {16, 12}, {18, 14.5}}), c, 13.5));
    layers.push_back(streetLabelLayer("road-label-minor", "minor", "Inter Regular",
                                      zoomCurve({{15, 10}, {17, 12}, {18, 13.5}}), c, 15));
    return layers;
}

json lineString(const std::vector<LatLng>& points) {
    json coordinates = json::array();
    for (const LatLng& p : points)
        coordinates.push_back({p.lng, p.lat});
    return {{"type", "LineString"}, {"coordinates", coordinates}};
}

// Points are copied as given, so the ring must already end with its first point to be a closed
// GeoJSON ring. The outer array holds this one ring, without holes.
json polygon(const std::vector<LatLng>& ring) {
    json coordinates = json::array();
    for (const LatLng& p : ring)
        coordinates.push_back({p.lng, p.lat});
    return {{"type", "Polygon"}, {"coordinates", json::array({coordinates})}};
}

// Streets go out in runs of about this length: short enough that every part of the map has a
// name near it, long enough for a name to fit along the run.
constexpr double kRunMetres = 650;

} // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid. The
// spelling matters: mapStyle reads "dark" and the prefix "cycling" out of the name, and a name
// with neither would draw the light public-transport style.
const std::vector<std::string>& mapStyleNames() {
    static const std::vector<std::string> names = {"public-transport-light", "public-transport-dark",
                                                   "cycling-light", "cycling-dark"};
    return names;
}

std::optional<json> mapStyle(const std::string& name, const Region& region, const std::string& dataUrl) {
    const auto& names = mapStyleNames();
    // Once this check has passed, the substring tests below see only the four listed names.
    if (std::find(names.begin(), names.end(), name) == names.end())
        return std::nullopt;
    const bool dark = name.find("dark") != std::string::npos;
    const bool cycling = name.rfind("cycling", 0) == 0;
    // Only the region's centre goes into the style; the shapes are left for the client to load
    // from dataUrl. The centre is longitude first.
    return json{{"version", 8},
                {"name", name},
                {"center", {region.frame.centre.lng, region.frame.centre.lat}},
                {"zoom", 14},
                {"sources", {{"region", {{"type", "geojson"}, {"data", dataUrl}}}}},
                {"layers", styleLayers(dark ? kDark : kLight, cycling)}};
}

// Indices held by the edges (street, a and b) are used unchecked, so they must be valid positions
// in the region's lists.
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

    // Streets: the edges of each street chained end to end, one chain per unbroken stretch, and
    // the chains cut into runs.
    std::map<std::pair<int, bool>, std::vector<int>> byStreet; // (street, open to cars) -> edges
    // A street that is partly open to cars lands in two groups, so its car-free stretches are
    // chained apart and get a class and level of their own.
    for (std::size_t i = 0; i < region.edges.size(); ++i)
        byStreet[{region.edges[i].street, region.edges[i].car}].push_back(static_cast<int>(i));
    for (const auto& [key, edges] : byStreet) {
        const Street& s = region.streets[static_cast<std::size_t>(key.first)];
        // A group exists only once an edge was added, so front() is there. This first edge's
        // traffic sets the level for the whole group: 0.6 gives 3, 0.75 gives 4.
        const StreetEdge& sample = region.edges[static_cast<std::size_t>(edges.front())];
        const char* cls = sample.car ? streetClassName(s.cls) : "path";
        // Level of traffic stress from the traffic on the street: paths 1, quiet streets 2, busy 4.
        const int lts = !sample.car ? 1 : sample.traffic >= 0.75 ? 4 : sample.traffic >= 0.5 ? 3 : 2;
        auto emit = [&](const std::vector<LatLng>& points) {
            features.push_back(
                {{"type", "Feature"},
                 {"geometry", lineString(points)},
                 {"properties", {{"kind", "street"}, {"class", cls}, {"name", s.name}, {"lts", lts}}}});
        };
        std::map<int, std::vector<int>> at; // node -> edges of this street there
        for (int e : edges) {
            // Entered at both ends, so the list size at a node tells its role within the group: 1
            // is an end, 2 is a point passed through, more is a branch.
            at[region.edges[static_cast<std::size_t>(e)].a].push_back(e);
            at[region.edges[static_cast<std::size_t>(e)].b].push_back(e);
        }
        // Shared by both passes below, so each edge is drawn once.
        std::set<int> used;
        // Follows a chain from `node` along `edge` until it reaches an end, a branch or an edge
        // already used. Every step marks a new edge as used, so the walk ends even on a loop.
        auto walk = [&](int node, int edge) {
            std::vector<LatLng> run{region.nodes[static_cast<std::size_t>(node)].pos};
            double runLength = 0;
            while (edge >= 0) {
                used.insert(edge);
                const StreetEdge& e = region.edges[static_cast<std::size_t>(edge)];
                // Crosses to the edge's other end, whichever way round it was stored.
                node = e.a == node ? e.b : e.a;
                run.push_back(region.nodes[static_cast<std::size_t>(node)].pos);
                runLength += e.length;
                edge = -1;
                // One of the two edges here is the one just walked, so at most one is left to
                // follow. If both are used, a loop has closed and edge stays -1.
                if (at[node].size() == 2)
                    for (int next : at[node])
                        if (!used.count(next))
                            edge = next;
                // Cuts only when another edge follows; otherwise the final emit would send a line
                // of one point. With 300 m edges the length goes 300, 600, 900, so the cut comes
                // after the third.
                if (edge >= 0 && runLength >= kRunMetres) {
                    emit(run);
                    // The next run starts at the point where this one stopped, leaving no gap
                    // between them.
                    run = {run.back()};
                    runLength = 0;
                }
            }
            emit(run);
        };
        // Ends and branches must be used as starting points first: a walk begun in the middle of
        // an open chain would split it there. A chain between two such nodes is walked from one of
        // them, and the check against `used` skips it at the other.
        for (const auto& [node, here] : at)
            if (here.size() != 2)
                for (int e : here)
                    if (!used.count(e))
                        walk(node, e);
        // What is left has two edges at every node, so any node will do as the start, and the walk
        // comes back to it.
        for (int e : edges) // closed loops
            if (!used.count(e))
                walk(region.edges[static_cast<std::size_t>(e)].a, e);
    }

    // Lines of other modes are left out; the rail layers filter for just these two.
    for (const Line& l : region.lines) {
        if (l.mode != "train" && l.mode != "tram")
            continue;
        features.push_back(
            {{"type", "Feature"},
             {"geometry", lineString(l.shape)},
             {"properties", {{"kind", "rail"}, {"mode", l.mode}, {"name", l.name}, {"color", l.colour}}}});
    }
    return {{"type", "FeatureCollection"}, {"features", features}};
}

} // namespace orvel::backend
