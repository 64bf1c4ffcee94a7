// The generated regions read like cities: one connected street network at many angles, water
// crossed only on bridges, lines along the streets their stops sit on, parking beside the streets,
// and the same documents on every run.
#include "Region.h"
#include "MapStyles.h"
#include "Planner.h"
#include "WireTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace orvel::backend;

namespace {

// Most tests here loop over this list, so a flavour added to it must satisfy the same limits on
// angles, bridges, parks and parking.
const char* const kFlavours[] = {"orvel", "pell", "zelvi"};

// Generates a region on first request and keeps it for the rest of the run, so tests share one
// copy. The returned reference stays valid when other flavours are added later, because a std::map
// does not move its elements.
const Region& regionOf(const std::string& flavour) {
    static std::map<std::string, Region> regions;
    auto it = regions.find(flavour);
    if (it == regions.end())
        it = regions.emplace(flavour, generateRegion(flavour)).first;
    return it->second;
}

struct XY {
    double x, y;
};

// Projects a position onto the region's flat local frame, where straight-line geometry works.
// Results are comparable only when they come from the same region, since each region has its own
// frame.
XY xyOf(const Region& r, LatLng p) {
    XY v{};
    r.frame.toXY(p, v.x, v.y);
    return v;
}

// Distance from a point to a segment, not to the endless line through it. With a = (0,0), b =
// (10,0) and p = (13,4), the raw t is 1.3, it is clamped to 1, and the result is the distance to
// b, which is 5.
double toSegment(XY p, XY a, XY b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero, so t stays 0 and the distance is measured to
    // a.
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t);
}

// Even-odd test: every ring edge that crosses the point's latitude at a greater longitude flips
// the answer. In a square from 0 to 2 on both axes, the point (1,1) has one such edge, at
// longitude 2, so it is inside.
bool inRing(const std::vector<LatLng>& ring, LatLng p) {
    bool in = false;
    // Starting j at the last point includes the closing edge. Edges with both ends on one side of
    // the latitude are skipped, horizontal ones among them, so the division never meets a zero. An
    // empty ring never enters the loop and gives false.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].lat > p.lat) != (ring[j].lat > p.lat) &&
            p.lng < (ring[j].lng - ring[i].lng) * (p.lat - ring[i].lat) / (ring[j].lat - ring[i].lat) +
                        ring[i].lng)
            in = !in;
    return in;
}

bool inWater(const Region& r, LatLng p) {
    return std::any_of(r.water.begin(), r.water.end(), [&](const Polygon& w) { return inRing(w.ring, p); });
}

// Nodes reached from `from` over the edges that pass `open`.
template <typename Open>
std::vector<char> reached(const Region& r, int from, Open open) {
    // One flag per node, holding 0 or 1, so that callers can both index it by node and count the
    // ones.
    std::vector<char> seen(r.nodes.size(), 0);
    std::vector<int> stack{from};
    seen[static_cast<size_t>(from)] = 1;
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        for (int ei : r.adjacency[static_cast<size_t>(n)]) {
            const StreetEdge& e = r.edges[static_cast<size_t>(ei)];
            // An edge can be stored in either direction, so the far end is whichever end is not
            // the current node.
            const int m = e.a == n ? e.b : e.a;
            if (open(e) && !seen[static_cast<size_t>(m)]) {
                // Marked when pushed rather than when popped, so a node with several open edges
                // goes on the stack only once.
                seen[static_cast<size_t>(m)] = 1;
                stack.push_back(m);
            }
        }
    }
    return seen;
}

} // namespace

TEST(CityRegion, EveryStopIsReachableOnFootAndEveryRoadByCar) {
    for (const char* flavour : kFlavours) {
        SCOPED_TRACE(flavour);
        const Region& r = regionOf(flavour);
        ASSERT_GT(r.nodes.size(), 500u);
        // The filter accepts every edge, footpaths and roads alike, so one walk from the first
        // stop's node must reach all nodes.
        const auto onFoot = reached(r, r.stops.front().node, [](const StreetEdge&) { return true; });
        EXPECT_EQ(std::count(onFoot.begin(), onFoot.end(), 1), static_cast<long>(r.nodes.size()))
            << "the walking network is in one piece";
        for (const Stop& s : r.stops)
            EXPECT_TRUE(onFoot[static_cast<size_t>(s.node)]) << s.id;
        int carNode = -1;
        // Any drivable edge will do as the start: if the roads are in one piece, the walk reaches
        // all of them from wherever it begins.
        for (const StreetEdge& e : r.edges)
            if (e.car) {
                carNode = e.a;
                break;
            }
        ASSERT_GE(carNode, 0);
        const auto byCar = reached(r, carNode, [](const StreetEdge& e) { return e.car; });
        // Only the ends of drivable edges are required. Nodes that lie on footpaths alone are
        // rightly out of reach by car.
        for (const StreetEdge& e : r.edges)
            if (e.car) {
                EXPECT_TRUE(byCar[static_cast<size_t>(e.a)] && byCar[static_cast<size_t>(e.b)])
                    << r.streets[static_cast<size_t>(e.street)].name << " is cut off from the roads";
            }
    }
}

TEST(CityRegion, LinesFollowStreetsAndTheirStopsSitOnThem) {
    for (const char* flavour : kFlavours) {
        SCOPED_TRACE(flavour);
        const Region& r = regionOf(flavour);
        std::set<std::string> modes;
        for (size_t li = 0; li < r.lines.size(); ++li) {
            const Line& l = r.lines[li];
            SCOPED_TRACE(l.id);
            modes.insert(l.mode);
            ASSERT_GE(l.stops.size(), 2u);
            // The shape indices and the offsets run parallel to the stops, one entry each, and the
            // loops below index them together.
            ASSERT_EQ(l.stopShapeIndex.size(), l.stops.size());
            ASSERT_EQ(l.offsets.size(), l.stops.size());
            // Offsets must rise strictly, so two stops in a row can never share the same one.
            for (size_t i = 1; i < l.offsets.size(); ++i)
                EXPECT_GT(l.offsets[i], l.offsets[i - 1]);
            EXPECT_FALSE(r.tripStarts(static_cast<int>(li), 0).empty());
            EXPECT_FALSE(r.tripStarts(static_cast<int>(li), 6).empty());
            for (size_t i = 0; i < l.stops.size(); ++i) {
                const Stop& s = r.stops[static_cast<size_t>(l.stops[i])];
                const LatLng onCourse = l.shape[static_cast<size_t>(l.stopShapeIndex[i])];
                EXPECT_LT(distanceMeters(s.pos, onCourse), 1.0) << s.id << " lies on its line's course";
            }
            // A ferry has no street corners, so its path is empty and the corner checks after this
            // block are skipped for it.
            if (l.mode == "ferry") {
                // On the water, with every wharf a short walk from a street.
                EXPECT_TRUE(l.path.empty());
                for (const LatLng& p : l.shape)
                    EXPECT_TRUE(inWater(r, p)) << p.lat << "," << p.lng;
                for (int s : l.stops) {
                    const Stop& stop = r.stops[static_cast<size_t>(s)];
                    EXPECT_LT(distanceMeters(stop.pos, r.nodes[static_cast<size_t>(stop.node)].pos), 120.0)
                        << stop.id;
                }
                continue;
            }
            // Path and shape match one to one: entry i is a street node and that node's point on
            // the course. This lets a stop's shape index be used on the path further down.
            ASSERT_EQ(l.path.size(), l.shape.size());
            for (size_t i = 1; i < l.path.size(); ++i) {
                // A negative result means no edge joins the two corners. The assertion comes
                // before the lookup because the result is used as an index.
                const int e = r.edgeBetween(l.path[i - 1], l.path[i]);
                ASSERT_GE(e, 0) << "the course jumps between corners " << l.path[i - 1] << " and "
                                << l.path[i];
                EXPECT_TRUE(r.edges[static_cast<size_t>(e)].car) << "no line runs along a footpath";
            }
            // A set drops duplicates, so the sizes are equal only if no corner occurs twice.
            EXPECT_EQ(std::set<int>(l.path.begin(), l.path.end()).size(), l.path.size())
                << "a line passes each corner once";
            for (size_t i = 0; i < l.stops.size(); ++i) {
                const Stop& s = r.stops[static_cast<size_t>(l.stops[i])];
                // The stop's own node and the corner its shape index points to must be the same,
                // which ties the stop list, the path and the street network together.
                EXPECT_EQ(s.node, l.path[static_cast<size_t>(l.stopShapeIndex[i])]) << s.id;
                EXPECT_LT(distanceMeters(s.pos, r.nodes[static_cast<size_t>(s.node)].pos), 1.0) << s.id;
            }
        }
        EXPECT_EQ(modes, (std::set<std::string>{"bus", "ferry", "train", "tram"}));
        // Every stop is served; stations and wharves have names of their own, and both train
        // lines call at Central.
        std::set<std::string> stationNames;
        for (const Stop& s : r.stops) {
            EXPECT_FALSE(s.lines.empty()) << s.id << " " << s.name << " is served by no line";
            // The insertion reports false when the name is already present. Other kinds of stop
            // are not checked for repeated names.
            if (s.type == "train_station" || s.type == "tarni_station" || s.type == "ferry_stop") {
                EXPECT_TRUE(stationNames.insert(s.name).second) << s.name << " twice";
            }
            if (s.name == "Central") {
                EXPECT_EQ(s.lines.size(), 2u);
            }
        }
        // Without this, a region lacking the station would pass, because the check on its two
        // lines would simply never run.
        EXPECT_TRUE(stationNames.count("Central"));
    }
}

TEST(CityRegion, StreetsRunAtManyAnglesAndCrossWaterOnlyOnBridges) {
    for (const char* flavour : kFlavours) {
        SCOPED_TRACE(flavour);
        const Region& r = regionOf(flavour);
        // Street length by heading, in 10-degree bins over half a turn.
        std::array<double, 18> byHeading{};
        double total = 0, axisAligned = 0;
        std::set<StreetClass> classes;
        int bridges = 0;
        for (const StreetEdge& e : r.edges) {
            const Street& s = r.streets[static_cast<size_t>(e.street)];
            // An edge closed to cars counts as a path whatever class its street has.
            classes.insert(e.car ? s.cls : StreetClass::Path);
            EXPECT_FALSE(s.name.empty());
            const LatLng a = r.nodes[static_cast<size_t>(e.a)].pos, b = r.nodes[static_cast<size_t>(e.b)].pos;
            // Folds opposite directions together, since a street heading 190 degrees lies along
            // the same line as one heading 10.
            const double heading = std::fmod(bearingDegrees(a, b), 180.0);
            // Bins are weighted by length, so many short pieces do not outweigh a long road. A
            // heading of 47 degrees falls into bin 4.
            byHeading[static_cast<size_t>(heading / 10.0) % 18] += e.length;
            // Folding once more to a quarter turn puts north and east together: 88 and 92 degrees
            // become 88 and 2, and both count as aligned.
            const double offAxis = std::fmod(heading, 90.0);
            if (offAxis < 3 || offAxis > 87)
                axisAligned += e.length;
            total += e.length;
            bool wet = false;
            // Samples eleven evenly spaced points, ends included. The result must equal the bridge
            // flag, so both a wet street and a dry bridge fail.
            for (int k = 0; k <= 10; ++k)
                wet = wet ||
                      inWater(r, {a.lat + (b.lat - a.lat) * k / 10.0, a.lng + (b.lng - a.lng) * k / 10.0});
            EXPECT_EQ(wet, e.bridge) << s.name << (wet ? " runs into the water" : " is a bridge on dry land");
            if (e.bridge) {
                ++bridges;
                EXPECT_TRUE(e.car && (s.cls == StreetClass::Arterial || s.cls == StreetClass::Main))
                    << s.name;
            }
        }
        // Evenly spread headings would put about 12 of 180 degrees, or 7 percent, within the
        // margin, while a plain north-east grid would come near 100.
        EXPECT_LT(axisAligned / total, 0.4) << "not a grid laid along north and east";
        // With 18 bins an even spread gives each about 5.6 percent of the length, so the limit of
        // 30 leaves room for a favoured direction but not for a ruling one.
        const auto busiest = std::max_element(byHeading.begin(), byHeading.end());
        EXPECT_LT(*busiest / total, 0.3) << "no single heading dominates";
        EXPECT_GE(
            std::count_if(byHeading.begin(), byHeading.end(), [&](double l) { return l / total > 0.04; }), 5);
        EXPECT_EQ(classes, (std::set<StreetClass>{StreetClass::Arterial, StreetClass::Main,
                                                  StreetClass::Minor, StreetClass::Path}));
        EXPECT_GE(bridges, 1);
    }
}

TEST(CityRegion, ParksAreIrregularAndParkingSitsByTheStreets) {
    for (const char* flavour : kFlavours) {
        SCOPED_TRACE(flavour);
        const Region& r = regionOf(flavour);
        ASSERT_GE(r.parks.size(), 3u);
        for (const Polygon& p : r.parks) {
            EXPECT_GE(p.ring.size(), 10u) << p.name;
            // Coordinates are rounded to a millionth of a degree, roughly a decimetre, so a corner
            // that is repeated, as at the end of a closed ring, counts once.
            std::set<std::pair<long, long>> corners; // a rectangle would have two of each coordinate
            for (const LatLng& v : p.ring)
                corners.insert({std::lround(v.lat * 1e6), std::lround(v.lng * 1e6)});
            EXPECT_GT(corners.size(), 8u) << p.name;
        }
        // Scans all edges and returns the smallest distance, writing the index of that edge to the
        // second argument.
        auto nearestEdge = [&](XY p, int& which) {
            double best = 1e300;
            for (size_t i = 0; i < r.edges.size(); ++i) {
                const StreetEdge& e = r.edges[i];
                const double d = toSegment(p, xyOf(r, r.nodes[static_cast<size_t>(e.a)].pos),
                                           xyOf(r, r.nodes[static_cast<size_t>(e.b)].pos));
                if (d < best) {
                    best = d;
                    which = static_cast<int>(i);
                }
            }
            return best;
        };
        for (const Parking& p : r.parking) {
            SCOPED_TRACE(p.id);
            EXPECT_FALSE(inWater(r, p.pos));
            int edge = -1;
            // Car parks are judged by their position alone and then skipped, because the checks
            // below need the two end points of a street piece.
            if (p.offStreet) {
                const double d = nearestEdge(xyOf(r, p.pos), edge);
                EXPECT_GT(d, 10.0) << "a car park is beside a street, not on it";
                EXPECT_LT(d, 60.0);
                continue;
            }
            // A street piece: both ends a few metres beside one stretch of the street it is named after.
            bool along = false;
            // Several edges can carry the same street name, so each is tried. Both ends must be 3
            // to 8 metres from the same edge, and ends beside two different edges do not count.
            for (const StreetEdge& e : r.edges) {
                if (r.streets[static_cast<size_t>(e.street)].name != p.name)
                    continue;
                const XY a = xyOf(r, r.nodes[static_cast<size_t>(e.a)].pos),
                         b = xyOf(r, r.nodes[static_cast<size_t>(e.b)].pos);
                const double d0 = toSegment(xyOf(r, p.shape[0]), a, b),
                             d1 = toSegment(xyOf(r, p.shape[1]), a, b);
                along = along || (d0 > 3 && d0 < 8 && d1 > 3 && d1 < 8);
            }
            EXPECT_TRUE(along) << p.name;
            EXPECT_GT(distanceMeters(p.shape[0], p.shape[1]), 40.0);
        }
    }
}

TEST(CityRegion, GenerationIsDeterministicAndEachFlavourHasItsOwnLayout) {
    // Shoelace formula over consecutive points, so the ring has to end with its first point for
    // the closing edge to count. A 3 by 2 rectangle sums to 12 and gives 6, and the absolute value
    // makes the winding direction irrelevant.
    auto area = [](const Region& r, const Polygon& polygon) {
        double twice = 0;
        for (size_t i = 0; i + 1 < polygon.ring.size(); ++i) {
            const XY a = xyOf(r, polygon.ring[i]), b = xyOf(r, polygon.ring[i + 1]);
            twice += a.x * b.y - b.x * a.y;
        }
        return std::fabs(twice) / 2;
    };
    std::map<std::string, std::string> documents;
    for (const char* flavour : kFlavours) {
        // Both are generated afresh instead of taken from the shared cache, which would compare a
        // region with itself.
        const Region a = generateRegion(flavour), b = generateRegion(flavour);
        // Comparing the dumped text also catches a change in the order of features or in the last
        // digit of a coordinate.
        const std::string doc = baseMapData(a).dump();
        EXPECT_EQ(doc, baseMapData(b).dump()) << flavour;
        // Equal counts are required first, because the loop reads both lists with the same index.
        ASSERT_EQ(a.stops.size(), b.stops.size());
        for (size_t i = 0; i < a.stops.size(); ++i)
            EXPECT_TRUE(a.stops[i].name == b.stops[i].name && a.stops[i].pos.lat == b.stops[i].pos.lat &&
                        a.stops[i].pos.lng == b.stops[i].pos.lng)
                << flavour << " " << a.stops[i].id;
        ASSERT_EQ(a.parking.size(), b.parking.size());
        for (size_t i = 0; i < a.parking.size(); ++i)
            EXPECT_TRUE(a.parking[i].pos.lat == b.parking[i].pos.lat &&
                        a.parking[i].address == b.parking[i].address);
        documents[flavour] = doc;
    }
    EXPECT_NE(documents["orvel"], documents["pell"]) << "the same centre, a different city";
    // Zelvi's water is a harbour, far wider than a river.
    const Region& orvel = regionOf("orvel");
    const Region& zelvi = regionOf("zelvi");
    // Only the first water polygon of each region is measured, so this depends on the main body of
    // water being listed first.
    EXPECT_GT(area(zelvi, zelvi.water.front()), 3 * area(orvel, orvel.water.front()));
}

// The app's end-to-end run opens a disruption sheet from a leg of the first public-transport trip
// from Central to Kestrel Hill, whenever it runs: every trip the planner finds there rides a line
// with an alert (the trains' lifts at Central, the diverted tram, the delayed bus), at any time of a
// weekday and of a weekend day, the small hours included (they ride the morning's first services).
TEST(CityRegion, EveryTripFromCentralToKestrelHillRidesALineWithAnAlert) {
    const Region& r = regionOf("orvel");
    // Gives the position of the first stop with that name. A fatal assertion cannot be used in a
    // function that returns a value, so a missing stop is reported and a default position is
    // returned.
    auto stopNamed = [&](const std::string& name) {
        const auto it =
            std::find_if(r.stops.begin(), r.stops.end(), [&](const Stop& s) { return s.name == name; });
        EXPECT_NE(it, r.stops.end()) << name;
        return it == r.stops.end() ? LatLng{} : it->pos;
    };
    JourneyQuery q;
    q.from = stopNamed("Central");
    q.to = stopNamed("Kestrel Hill");
    q.transportTypes = {"public_transport"};
    // A Monday and a Saturday, so both weekday and weekend timetables are covered.
    for (const char* day : {"2026-12-14T00:00:00+11:00", "2026-12-19T00:00:00+11:00"}) {
        const Seconds midnight = *parseWireTime(day);
        // The counter holds minutes despite its type and is turned into seconds on the next line.
        // Steps of 5 make 288 queries a day, from midnight to 23:55.
        for (Seconds minute = 0; minute < 24 * 60; minute += 5) {
            q.time = midnight + minute * 60;
            const nlohmann::json answer = planJourneys(r, q);
            const std::string at = std::string(day).substr(0, 10) + " +" + std::to_string(minute) + " min";
            // Checked first, since the loop over journeys would pass silently on an empty answer.
            ASSERT_FALSE(answer["journeys"].empty()) << at;
            for (const nlohmann::json& journey : answer["journeys"]) {
                const nlohmann::json& legs = journey["legs"];
                // One leg with an alert is enough for a journey. Legs whose departure is not an
                // object ride no service and are passed over before the ids are read.
                EXPECT_TRUE(std::any_of(legs.begin(), legs.end(), [](const nlohmann::json& leg) {
                    return leg["departure"].is_object() && !leg["departure"]["disruptionIds"].empty();
                })) << at;
            }
        }
    }
}
