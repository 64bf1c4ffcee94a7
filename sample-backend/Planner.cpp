/*
 * Plans journeys through a region on foot, by bicycle, by car and by public transport, and returns
 * them as JSON. planJourneys picks the modes; addStreet and addTransit build legs, which assemble
 * turns into a journey with directions. A street leg goes through anchorOf, dijkstra, pathTo,
 * wayOf and streetLeg in that order. A transit trip needs accessFrom for both ends and
 * patternTimes before raptor can search in rounds; reconstruct then follows the labels back and
 * transitLegs makes legs of them. No state is kept between calls, and the region is only read.
 */
#include "Planner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <queue>
#include <set>

namespace orvel::backend {

namespace {

using nlohmann::json;
// A quarter of the range, so that adding a walk or another kInf to it does not overflow.
constexpr Seconds kInf = std::numeric_limits<Seconds>::max() / 4;
// In metres per second, like kWalkSpeed: edge lengths are divided by it to give seconds.
constexpr double kBikeSpeed = 4.5;
constexpr int kMaxRounds = 3; // three rides = two transfers
// Seconds needed between getting to a stop after a ride and boarding there. The first boarding of
// a trip does not need them.
constexpr Seconds kMinTransfer = 60;

enum class StreetMode { Walk, Bike, Car };

const char* legTypeOf(StreetMode m) {
    switch (m) {
    case StreetMode::Walk:
        return "walk";
    case StreetMode::Bike:
        return "bicycle";
    case StreetMode::Car:
        return "road";
    }
    return "walk";
}

// The edge must be one the mode may use, because carSpeed is a divisor. anchorOf and dijkstra see
// to that by asking usableBy first.
double edgeSeconds(const StreetEdge& e, StreetMode m) {
    switch (m) {
    case StreetMode::Walk:
        return e.length / kWalkSpeed;
    case StreetMode::Bike:
        return e.length / kBikeSpeed;
    case StreetMode::Car:
        return e.length / e.carSpeed;
    }
    return e.length;
}

// Cost of an edge under a routing profile; the time it takes is edgeSeconds.
double edgeCost(const Region& r, const StreetEdge& e, StreetMode m, const std::string& profile,
                int fromNode) {
    const double t = edgeSeconds(e, m);
    if (m != StreetMode::Bike)
        return t;
    // Traffic stretches the cost in proportion: with traffic at 0.4 the factor is 2, so an edge of
    // 100 seconds costs 200 and a detour of up to twice the time is worth it.
    if (profile == "maas_quietest")
        return t * (1.0 + 2.5 * e.traffic);
    if (profile == "maas_flattest") {
        // Only climbing costs extra, 40 per unit of height: going up 2 adds 80, going down adds
        // nothing. The cost thus depends on the direction, which is why the caller must give the
        // node it comes from.
        const int to = e.a == fromNode ? e.b : e.a;
        const double climb =
            r.nodes[static_cast<size_t>(to)].elevation - r.nodes[static_cast<size_t>(fromNode)].elevation;
        return t + std::max(0.0, climb) * 40.0;
    }
    return t;
}

// Both vectors are indexed by node. An edge of -1 marks a node reached straight from the anchor as
// well as one not reached at all; only an infinite cost tells the second case.
struct ShortestPaths {
    std::vector<double> cost;
    std::vector<int> viaEdge;
};

// Where a spot joins the streets a mode may use: the nearest point of the nearest such edge, so a
// trip starts and ends along the street the spot lies on (its address's street), never on a
// straight line to a corner of another street.
struct Anchor {
    LatLng point;
    // Stays -1 when the mode can use no edge of the region.
    int edge = -1;
    double share = 0; // 0 at the edge's `a` end, 1 at its `b` end
};

// Only cars are restricted; walking and cycling may use each edge.
bool usableBy(const StreetEdge& e, StreetMode m) {
    return m != StreetMode::Car || e.car;
}

// Tries each usable edge in the region's flat x/y frame and keeps the nearest point found. On
// equal distances the edge with the lower index stays, so the same spot always gets the same
// anchor.
Anchor anchorOf(const Region& r, LatLng p, StreetMode m) {
    double px = 0, py = 0;
    r.frame.toXY(p, px, py);
    Anchor best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < r.edges.size(); ++i) {
        const StreetEdge& e = r.edges[i];
        if (!usableBy(e, m))
            continue;
        double ax = 0, ay = 0, bx = 0, by = 0;
        r.frame.toXY(r.nodes[static_cast<size_t>(e.a)].pos, ax, ay);
        r.frame.toXY(r.nodes[static_cast<size_t>(e.b)].pos, bx, by);
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        // How far along the edge the spot projects, held between its ends. For an edge from (0, 0)
        // to (100, 0) and a spot at (30, 40) it is 0.3, and the distance below is 40. An edge
        // without length gives 0 instead of dividing by zero.
        const double t =
            length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(px - ax - dx * t, py - ay - dy * t);
        if (d < bestDistance) {
            bestDistance = d;
            best = {r.frame.toLatLng(ax + dx * t, ay + dy * t), static_cast<int>(i), t};
        }
    }
    return best;
}

// The cost of going along an anchor's edge between its point and the edge's end `node`: towards
// the node when `towardsNode`, else from it.
double costAlong(const Region& r, const Anchor& anchor, int node, bool towardsNode, StreetMode m,
                 const std::string& profile) {
    const StreetEdge& e = r.edges[static_cast<size_t>(anchor.edge)];
    // An anchor with share 0.3 is 0.3 of the edge's cost away from its a end and 0.7 away from its
    // b end.
    const double part = node == e.a ? anchor.share : 1 - anchor.share;
    const int other = node == e.a ? e.b : e.a;
    // edgeCost wants the node the travel comes from: the opposite end when going towards node,
    // node itself when leaving it. Mixing them up would charge climbs as descents under the
    // flattest profile.
    return edgeCost(r, e, m, profile, towardsNode ? other : node) * part;
}

// The shortest paths from an anchor: from both ends of its edge, each reached along it.
ShortestPaths dijkstra(const Region& r, const Anchor& anchor, StreetMode m, const std::string& profile,
                       double limit) {
    // Costs are those of the profile, so they are seconds only where the profile adds nothing to
    // the time. The limit is in the same unit.
    ShortestPaths sp;
    sp.cost.assign(r.nodes.size(), std::numeric_limits<double>::infinity());
    sp.viaEdge.assign(r.nodes.size(), -1);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    const StreetEdge& start = r.edges[static_cast<size_t>(anchor.edge)];
    // Both ends start with the part of the edge that leads to them. Their viaEdge stays -1 unless
    // a cheaper way round is found, and that is where pathTo stops.
    for (const int end : {start.a, start.b}) {
        const double c = costAlong(r, anchor, end, true, m, profile);
        if (c < sp.cost[static_cast<size_t>(end)]) {
            sp.cost[static_cast<size_t>(end)] = c;
            queue.push({c, end});
        }
    }
    while (!queue.empty()) {
        const auto [c, n] = queue.top();
        queue.pop();
        // A node is queued again whenever its cost falls, so older entries are passed over here. A
        // node beyond the limit is not expanded but keeps its cost, so callers with a limit must
        // still compare the cost with it.
        if (c > sp.cost[static_cast<size_t>(n)] || c > limit)
            continue;
        for (int ei : r.adjacency[static_cast<size_t>(n)]) {
            const StreetEdge& e = r.edges[static_cast<size_t>(ei)];
            if (!usableBy(e, m))
                continue;
            // Edges are followed both ways: the far end is whichever end is not n.
            const int to = e.a == n ? e.b : e.a;
            const double nc = c + edgeCost(r, e, m, profile, n);
            if (nc < sp.cost[static_cast<size_t>(to)]) {
                sp.cost[static_cast<size_t>(to)] = nc;
                sp.viaEdge[static_cast<size_t>(to)] = ei;
                queue.push({nc, to});
            }
        }
    }
    return sp;
}

// Follows viaEdge back from the target to the end of the anchor's edge the path began at, then
// turns the list round. The target must have been reached: an unreached one gives a path of that
// node alone, just as an end of the anchor's edge does.
std::vector<int> pathTo(const Region& r, const ShortestPaths& sp, int target) {
    std::vector<int> nodes{target};
    int n = target;
    while (sp.viaEdge[static_cast<size_t>(n)] >= 0) {
        const StreetEdge& e = r.edges[static_cast<size_t>(sp.viaEdge[static_cast<size_t>(n)])];
        n = e.a == n ? e.b : e.a;
        nodes.push_back(n);
    }
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

// The shortest stretch between two directions: a shorter one is folded into its neighbours.
constexpr double kShortestStep = 20;

std::string actionForTurn(double delta) {
    // delta: change of heading in degrees, -180..180, positive to the right.
    const double a = std::fabs(delta);
    // The bounds are on the size of the change and the sign picks the side: 10 is "continue", 45
    // is "slightly-right", -90 is "left" and 175 is "uturn-right".
    if (a < 20)
        return "continue";
    const bool right = delta > 0;
    if (a < 60)
        return right ? "slightly-right" : "slightly-left";
    if (a < 135)
        return right ? "right" : "left";
    if (a < 170)
        return right ? "hard-right" : "hard-left";
    return right ? "uturn-right" : "uturn-left";
}

// The spoken and shown words of a turn: "Turn slightly left onto ...", never the wire name.
std::string instructionForTurn(const std::string& action, const std::string& street) {
    if (action == "continue")
        return "Continue onto " + street;
    // Covers both U-turn actions, whose side is not spoken.
    if (action.rfind("uturn", 0) == 0)
        return "Make a U-turn onto " + street;
    std::string words = action;
    std::replace(words.begin(), words.end(), '-', ' ');
    return "Turn " + words + " onto " + street;
}

std::string compass(double bearing) {
    static const char* const names[8] = {"north", "north-east", "east", "south-east",
                                         "south", "south-west", "west", "north-west"};
    // Adding 22.5 centres each sector on its direction: 350 becomes 12.5 after the wrap and gives
    // north, 60 becomes 82.5 and gives north-east. The bearing must not be negative, since fmod
    // keeps the sign and the index would fall below zero.
    return names[static_cast<int>(std::fmod(bearing + 22.5, 360.0) / 45.0) % 8];
}

// Text with one decimal, as the remaining distance is written to the JSON as a string.
std::string metres(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", d);
    return buf;
}

// One leg under construction, with the directions it contributes.
struct BuiltLeg {
    // Used in the JSON both as the leg's type and as the transportType of each of its directions.
    std::string type;
    Seconds depart = 0, arrive = 0;
    double distance = 0;
    std::vector<LatLng> shape;
    std::vector<std::pair<std::string, LatLng>> steps;
    json departure; // null for street legs
    struct Manoeuvre {
        std::string instruction, action, direction;
        LatLng at;
        double distanceFromJourneyStart = 0; // filled when the journey is assembled
        double alongLeg = 0;
        Seconds time = 0;                                 // instant the manoeuvre is reached
        std::vector<std::pair<double, double>> elevation; // (metres along the leg, height)
    };
    std::vector<Manoeuvre> manoeuvres;
    // Empty for legs on foot, by bicycle or by car; tripReference finds the first ride by this.
    std::vector<std::string> routeIds;
    std::vector<std::string> disruptionIds;
};

// The course of a street leg: its points and, for each, the edge it follows to the next one (-1
// off the streets: from a spot to the street it lies on, and back).
struct Way {
    // Both vectors have the same length: wayOf adds to them together, and streetLeg reads them by
    // one index.
    std::vector<LatLng> points;
    std::vector<int> edges;
};

// From `fromSpot` (joining the streets at `fromAnchor` when given) along the nodes of `path` to
// `toSpot` (joining them at `toAnchor` when given). An anchor's edge leads to or from the path's
// end node; with an empty path the two anchors lie on one edge.
Way wayOf(const Region& r, LatLng fromSpot, const Anchor* fromAnchor, const std::vector<int>& path,
          const Anchor* toAnchor, LatLng toSpot) {
    Way w;
    const auto add = [&w](LatLng p, int edge) {
        w.points.push_back(p);
        w.edges.push_back(edge);
    };
    add(fromSpot, -1);
    if (fromAnchor)
        add(fromAnchor->point, fromAnchor->edge);
    // Each node gets the edge to the next one, and the last node the destination anchor's edge.
    // Spot, anchor, nodes 4 and 7, anchor, spot thus carries -1, the first anchor's edge, the edge
    // between 4 and 7, the second anchor's edge, -1, -1. With an empty path the first anchor's
    // edge leads straight to the second anchor.
    for (size_t i = 0; i < path.size(); ++i)
        add(r.nodes[static_cast<size_t>(path[i])].pos, i + 1 < path.size()
                                                           ? r.edgeBetween(path[i], path[i + 1])
                                                       : toAnchor ? toAnchor->edge
                                                                  : -1);
    if (toAnchor)
        add(toAnchor->point, -1);
    add(toSpot, -1);
    return w;
}

// A street leg along `way`, from its first point to its last.
BuiltLeg streetLeg(const Region& r, const Way& way, StreetMode m, Seconds depart, const std::string& fromName,
                   const std::string& toName) {
    // Builds the leg in stages that depend on each other: clean the points, measure distance and
    // time along them, find the turns, fold those too close together, write the manoeuvres, and
    // last place each manoeuvre on the shape.
    BuiltLeg leg;
    leg.type = legTypeOf(m);
    leg.departure = nullptr;
    // Repeated points (a spot right on its street, an anchor on a corner) are dropped; the edge
    // out of the point kept is that out of the last one dropped.
    std::vector<LatLng> shape;
    std::vector<int> edgeOut;
    for (size_t i = 0; i < way.points.size(); ++i) {
        // Half a metre or less counts as the same point. Such short pieces would give bearings
        // that mean nothing and so false turns.
        if (!shape.empty() && distanceMeters(shape.back(), way.points[i]) <= 0.5) {
            edgeOut.back() = way.edges[i];
            continue;
        }
        shape.push_back(way.points[i]);
        edgeOut.push_back(way.edges[i]);
    }
    // When all points fall together the last one is repeated, because the first bearing needs two
    // points.
    if (shape.size() < 2) {
        shape.push_back(way.points.back());
        edgeOut.push_back(-1);
    }
    leg.shape = shape;
    // The 0 for cars is never divided by: the loop below sets a speed for each piece when the mode
    // is Car.
    const double speed = m == StreetMode::Walk ? kWalkSpeed : m == StreetMode::Bike ? kBikeSpeed : 0;

    // Time and distance along the shape, following the edges for their speeds.
    std::vector<double> along{0};
    // Seconds from the start of the leg to each point, with the same index as shape and along.
    std::vector<double> timeAt{0};
    for (size_t i = 1; i < shape.size(); ++i) {
        const double d = distanceMeters(shape[i - 1], shape[i]);
        along.push_back(along.back() + d);
        double s = speed;
        if (m == StreetMode::Car) // approaches to the street network at 8 m/s
            s = edgeOut[i - 1] >= 0 ? r.edges[static_cast<size_t>(edgeOut[i - 1])].carSpeed : 8.0;
        timeAt.push_back(timeAt.back() + d / s);
    }
    leg.distance = along.back();
    leg.depart = depart;
    // Rounded up so the leg never claims to arrive early: 100.2 seconds count as 101.
    leg.arrive = depart + static_cast<Seconds>(std::ceil(timeAt.back()));

    // The street followed from each point; empty off the streets.
    const auto streetFrom = [&](size_t i) -> std::string {
        const int e = edgeOut[i];
        return e >= 0 ? r.streets[static_cast<size_t>(r.edges[static_cast<size_t>(e)].street)].name
                      : std::string();
    };
    // Needs a point after i, so i must not be the last index.
    const auto bearingFrom = [&](size_t i) { return bearingDegrees(shape[i], shape[i + 1]); };
    // The first street followed, and the point it is taken from.
    size_t first = 0;
    while (first + 1 < shape.size() && streetFrom(first).empty())
        ++first;
    // No street is followed at all, so the heading is taken from the first point and the start
    // names no street.
    if (first + 1 >= shape.size())
        first = 0;
    const std::string firstStreet = streetFrom(first);
    leg.steps.push_back({fromName, shape.front()});
    // Where the street changes along the way: the turn at point `at`, measured from the street
    // left there to the one taken at point `out`. Stretches off the streets change nothing.
    struct Turn {
        size_t at, out;
        std::string street;
    };
    std::vector<Turn> turns;
    std::string current = firstStreet;
    for (size_t i = first + 1; i + 1 < shape.size(); ++i) {
        const std::string next = streetFrom(i);
        // Pieces without a name are skipped and current is kept, so leaving a street and coming
        // back to it is no turn.
        if (next.empty() || next == current)
            continue;
        // Both indices begin at the same point; only folding moves them apart.
        turns.push_back({i, i, next});
        current = next;
    }
    // No step of a few metres: a stretch shorter than kShortestStep between two turns is folded
    // into one turn, whose direction is that of the whole bend; a turn that close to the start or
    // the end of the leg is left to the start or the arrival.
    const double legEnd = along.back();
    std::string startStreet = firstStreet;
    size_t startOut = first;
    // Repeats until nothing is folded, as one fold can bring another turn within reach. It ends
    // because each fold removes a turn. With turns at 12, 300 and 310 m on a leg of 600 m, the
    // first goes into the start and the other two become one turn at 300 m.
    for (bool folded = true; folded && !turns.empty();) {
        folded = false;
        if (along[turns.front().at] < kShortestStep) {
            // The start takes over the street and heading after the dropped turn, so "Head ..."
            // names the street the traveller is on for longer.
            startStreet = turns.front().street;
            startOut = turns.front().out;
            turns.erase(turns.begin());
            folded = true;
            continue;
        }
        if (legEnd - along[turns.back().at] < kShortestStep) {
            turns.pop_back();
            folded = true;
            continue;
        }
        for (size_t k = 0; k + 1 < turns.size(); ++k)
            if (along[turns[k + 1].at] - along[turns[k].at] < kShortestStep) {
                // The turn is still announced where the first one begins, but its street and
                // outgoing direction are those of the second.
                turns[k].out = turns[k + 1].out;
                turns[k].street = turns[k + 1].street;
                turns.erase(turns.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                folded = true;
                break;
            }
    }
    BuiltLeg::Manoeuvre start;
    start.action = "start";
    start.direction = compass(bearingFrom(startOut));
    start.instruction =
        "Head " + start.direction + (startStreet.empty() ? std::string() : " on " + startStreet);
    start.at = shape.front();
    start.time = depart;
    leg.manoeuvres.push_back(start);
    for (const Turn& t : turns) {
        // t.at is at least 1, since the search for turns began after first, so there is a point
        // before it.
        const double before = bearingDegrees(shape[t.at - 1], shape[t.at]);
        const double after = bearingFrom(t.out);
        // Brings the change of heading into -180 to 180: from 350 to 10 gives 10 - 350 + 540 =
        // 200, less 180 is 20, a slight right and not a turn of -340.
        const double delta = std::fmod(after - before + 540.0, 360.0) - 180.0;
        BuiltLeg::Manoeuvre turn;
        turn.action = actionForTurn(delta);
        turn.direction = compass(after);
        turn.instruction = instructionForTurn(turn.action, t.street);
        turn.at = shape[t.at];
        leg.steps.push_back({t.street, turn.at});
        leg.manoeuvres.push_back(turn);
    }
    // Has no direction, and assemble leaves that key out for it. Its time is filled in below with
    // those of the others.
    BuiltLeg::Manoeuvre finish;
    finish.action = "finish";
    finish.instruction = "Arrive at " + toName;
    finish.at = shape.back();
    leg.manoeuvres.push_back(finish);
    leg.steps.push_back({toName, shape.back()});

    // Position of each manoeuvre along the shape, its time, and the elevation up to the next one.
    size_t cursor = 0;
    // The search begins at the point of the manoeuvre before, so positions along the leg never go
    // backwards even where the way passes close to itself.
    for (BuiltLeg::Manoeuvre& man : leg.manoeuvres) {
        size_t best = cursor;
        double bestD = 1e300;
        for (size_t i = cursor; i < shape.size(); ++i) {
            const double d = distanceMeters(shape[i], man.at);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        cursor = best;
        man.alongLeg = along[best];
        // Rounded to the nearest second, which cannot go past leg.arrive, because that is rounded
        // up.
        man.time = depart + static_cast<Seconds>(std::lround(timeAt[best]));
    }
    // Each manoeuvre takes the points from its own position up to, but not including, the next
    // one's. With manoeuvres at 0, 120 and 300 m, the point at 120 belongs to the second. The last
    // manoeuvre also takes the end point, which no range after it would cover.
    for (size_t k = 0; k < leg.manoeuvres.size(); ++k) {
        const double from = leg.manoeuvres[k].alongLeg;
        const double to = k + 1 < leg.manoeuvres.size() ? leg.manoeuvres[k + 1].alongLeg : from;
        for (size_t i = 0; i < shape.size(); ++i)
            if (along[i] >= from && (along[i] < to || (k + 1 == leg.manoeuvres.size() && along[i] <= to)))
                leg.manoeuvres[k].elevation.push_back(
                    {along[i], std::round(r.elevationAt(shape[i]) * 10) / 10});
    }
    return leg;
}

// One per pattern, in the order of r.patterns. raptor searches starts with lower_bound, so they
// must be sorted.
struct PatternTimes {
    std::vector<Seconds> starts; // sorted, absolute, over the service days around the query
};

std::vector<PatternTimes> patternTimes(const Region& r, Seconds around) {
    std::vector<PatternTimes> out(r.patterns.size());
    const Seconds today = regionMidnight(around);
    for (size_t p = 0; p < r.patterns.size(); ++p) {
        // The day before is needed for trips still running after midnight, and the day after for
        // trips caught late in the evening.
        for (int dayShift = -1; dayShift <= 1; ++dayShift) {
            // Aims at about noon of the shifted day and takes its midnight from there. Where
            // clocks change, a day has 23 or 25 hours, and stepping by 86400 from midnight alone
            // could land on the wrong day.
            const Seconds midnight = regionMidnight(today + dayShift * 86400 + 12 * 3600);
            const int weekday = regionWeekday(midnight + 12 * 3600);
            for (int s : r.tripStarts(r.patterns[p].line, weekday))
                out[p].starts.push_back(regionWallTime(midnight, s));
        }
        std::sort(out[p].starts.begin(), out[p].starts.end());
    }
    return out;
}

// How a stop was reached in one round. The kind says which fields count: a ride uses the pattern,
// trip start, indices and boardRound, a transfer only fromStop, and access only the arrival.
struct Label {
    Seconds arrival = kInf;
    int kind = -1; // 0 access, 1 ride, 2 transfer
    int pattern = -1;
    Seconds tripStart = 0;
    int boardIndex = 0, alightIndex = 0;
    // The round whose label got the rider to the boarding stop. It can be lower than the round
    // before this one, and reconstruct goes on from it.
    int boardRound = 0;
    int fromStop = -1;
};

// Labels are indexed by round, then by stop, with round 0 for the way to the first stop. An
// arrival still at kInf means no trip was found, and then lastStop and lastRound are -1.
struct TransitPlan {
    Seconds arrival = kInf;
    int lastStop = -1, lastRound = -1;
    std::vector<std::vector<Label>> labels;
};

struct AccessInfo {
    // Includes the way from the spot to its street and from the stop's node to the stop.
    std::vector<Seconds> seconds; // per stop; kInf when out of reach
    ShortestPaths paths;
    Anchor anchor;
};

// Serves both ends of a trip. For the destination the paths also lead outwards from the spot, so
// transitLegs has to turn them round.
AccessInfo accessFrom(const Region& r, LatLng p, StreetMode m, double limitSeconds) {
    AccessInfo a;
    a.anchor = anchorOf(r, p, m);
    const double snap = distanceMeters(p, a.anchor.point) / (m == StreetMode::Bike ? kBikeSpeed : kWalkSpeed);
    // Always by this profile and not the query's, because the costs are used as seconds here: they
    // are compared with the limit and added to departure times.
    a.paths = dijkstra(r, a.anchor, m, "maas_fastest", limitSeconds);
    a.seconds.assign(r.stops.size(), kInf);
    for (size_t s = 0; s < r.stops.size(); ++s) {
        const double c = a.paths.cost[static_cast<size_t>(r.stops[s].node)];
        // The last piece is on foot even when the rest is cycled, so it uses kWalkSpeed.
        const double toStop =
            distanceMeters(r.stops[s].pos, r.nodes[static_cast<size_t>(r.stops[s].node)].pos) / kWalkSpeed;
        // dijkstra limits only the way along streets, so the whole sum is tested again. That also
        // drops nodes it gave a cost beyond the limit.
        if (std::isfinite(c) && c + snap + toStop <= limitSeconds)
            a.seconds[s] = static_cast<Seconds>(std::ceil(c + snap + toStop));
    }
    return a;
}

// Finds the earliest arrival in rounds, one more ride in each: ride along each pattern from stops
// reached in earlier rounds, then walk from the stops this improved. A label is written only when
// it beats all earlier arrivals at its stop, so a row holds just what its round made better.
TransitPlan raptor(const Region& r, const std::vector<PatternTimes>& times, const AccessInfo& access,
                   const AccessInfo& egress, Seconds departAt) {
    const size_t n = r.stops.size();
    TransitPlan plan;
    // One row more than there are rounds, as row 0 holds the access labels.
    plan.labels.assign(kMaxRounds + 1, std::vector<Label>(n));
    std::vector<Seconds> best(n, kInf), prevBest(n, kInf);
    std::vector<int> prevRound(n, -1);
    for (size_t s = 0; s < n; ++s)
        if (access.seconds[s] < kInf) {
            Label& l = plan.labels[0][s];
            l.arrival = departAt + access.seconds[s];
            l.kind = 0;
            best[s] = l.arrival;
        }
    for (int k = 1; k <= kMaxRounds; ++k) {
        // Fixes the best arrivals of the earlier rounds before any pattern is scanned, so a ride
        // cannot be boarded on an arrival of its own round. prevRound notes where each came from,
        // for the way back.
        for (size_t s = 0; s < n; ++s)
            if (plan.labels[static_cast<size_t>(k - 1)][s].arrival < prevBest[s]) {
                prevBest[s] = plan.labels[static_cast<size_t>(k - 1)][s].arrival;
                prevRound[s] = k - 1;
            }
        std::vector<int> improved;
        for (size_t p = 0; p < r.patterns.size(); ++p) {
            const Pattern& pat = r.patterns[p];
            const std::vector<Seconds>& starts = times[p].starts;
            bool onTrip = false;
            Seconds tripStart = 0;
            int boardIndex = 0, boardRound = 0;
            // One pass along the stops carries at most one trip. Getting off is tested before
            // getting on, so a trip is not left at the stop where it was boarded.
            for (size_t i = 0; i < pat.stops.size(); ++i) {
                const int s = pat.stops[i];
                const size_t su = static_cast<size_t>(s);
                if (onTrip) {
                    const Seconds arr = tripStart + pat.offsets[i];
                    if (arr < best[su] && arr < plan.labels[static_cast<size_t>(k)][su].arrival) {
                        Label& l = plan.labels[static_cast<size_t>(k)][su];
                        // Cleared first, so no field of an earlier label for this stop stays
                        // behind.
                        l = Label{};
                        l.arrival = arr;
                        l.kind = 1;
                        l.pattern = static_cast<int>(p);
                        l.tripStart = tripStart;
                        l.boardIndex = boardIndex;
                        l.alightIndex = static_cast<int>(i);
                        l.boardRound = boardRound;
                        best[su] = arr;
                        improved.push_back(s);
                    }
                }
                // The last stop of a pattern is no place to board.
                if (prevBest[su] < kInf && i + 1 < pat.stops.size()) {
                    const Seconds ready = prevBest[su] + (prevRound[su] > 0 ? kMinTransfer : 0);
                    // Looks for the first trip that passes this stop at ready or later. Its start
                    // is that time less the offset: ready at 36000 with an offset of 300 needs a
                    // start of 35700 or more.
                    auto it = std::lower_bound(starts.begin(), starts.end(), ready - pat.offsets[i]);
                    // Changes only to a trip that started earlier than the one carried, which can
                    // happen when a later stop was reached early enough. The boarding stop then
                    // moves with it.
                    if (it != starts.end() && (!onTrip || *it < tripStart)) {
                        onTrip = true;
                        tripStart = *it;
                        boardIndex = static_cast<int>(i);
                        boardRound = prevRound[su];
                    }
                }
            }
        }
        // Walks belong to the same round, as they are no ride, so the next round can board at
        // either stop. A stop may be listed twice; the second time changes nothing, since only
        // strictly better arrivals are stored.
        for (int s : improved) {
            const Seconds at = plan.labels[static_cast<size_t>(k)][static_cast<size_t>(s)].arrival;
            for (const auto& [t, walk] : r.transfers[static_cast<size_t>(s)]) {
                const size_t tu = static_cast<size_t>(t);
                if (at + walk < best[tu] && at + walk < plan.labels[static_cast<size_t>(k)][tu].arrival) {
                    Label& l = plan.labels[static_cast<size_t>(k)][tu];
                    l = Label{};
                    l.arrival = at + walk;
                    l.kind = 2;
                    l.fromStop = s;
                    best[tu] = l.arrival;
                }
            }
        }
    }
    // Begins at round 1, so an answer always has a ride. Going straight to the destination is left
    // to streetTrip.
    for (int k = 1; k <= kMaxRounds; ++k)
        for (size_t s = 0; s < n; ++s) {
            const Label& l = plan.labels[static_cast<size_t>(k)][s];
            if (l.arrival >= kInf || egress.seconds[s] >= kInf)
                continue;
            const Seconds total = l.arrival + egress.seconds[s];
            if (total < plan.arrival) { // strictly better only: fewer rides win ties
                plan.arrival = total;
                plan.lastStop = static_cast<int>(s);
                plan.lastRound = k;
            }
        }
    return plan;
}

struct Segment {
    int kind; // 1 ride, 2 transfer
    int fromStop, toStop;
    // Points into the plan's labels, so the plan must outlive the segments and its labels must not
    // be resized.
    const Label* label;
};

// Goes back from the last stop: a transfer leads to fromStop in the same round, a ride to its
// boarding stop in boardRound, and round 0 is the end. The pieces are found last first, hence the
// reversal.
std::vector<Segment> reconstruct(const Region& r, const TransitPlan& plan) {
    std::vector<Segment> out;
    int stop = plan.lastStop, round = plan.lastRound;
    // The guard bounds the number of steps, whatever the labels hold.
    for (int guard = 0; guard < 16 && round > 0; ++guard) {
        const Label& l = plan.labels[static_cast<size_t>(round)][static_cast<size_t>(stop)];
        if (l.kind == 2) {
            out.push_back({2, l.fromStop, stop, &l});
            stop = l.fromStop;
            continue;
        }
        if (l.kind != 1)
            break;
        const Pattern& pat = r.patterns[static_cast<size_t>(l.pattern)];
        const int boardStop = pat.stops[static_cast<size_t>(l.boardIndex)];
        out.push_back({1, boardStop, stop, &l});
        stop = boardStop;
        round = l.boardRound;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// The trip's reference as a rider knows a service: the first line ridden and the time it is
// boarded ("T1-0842"), or how a street trip goes and when it starts ("CYCLE-0842").
std::string tripReference(const std::vector<BuiltLeg>& legs, const std::string& transportType) {
    // A trip without a ride is named after the transport type and timed by its first leg, so legs
    // must not be empty.
    const auto ride =
        std::find_if(legs.begin(), legs.end(), [](const BuiltLeg& l) { return !l.routeIds.empty(); });
    const std::string service = ride != legs.end()           ? ride->routeIds.front()
                                : transportType == "bicycle" ? "CYCLE"
                                : transportType == "road"    ? "DRIVE"
                                                             : "WALK";
    const std::string time = formatRegionTime(ride != legs.end() ? ride->depart : legs.front().depart);
    // Takes the hour and the minute out of a time written like YYYY-MM-DDThh:mm, where they begin
    // at characters 11 and 14.
    return service + "-" + time.substr(11, 2) + time.substr(14, 2);
}

// The lines and disruptions are kept beside the JSON so that planJourneys can list each of them
// once for all journeys together.
struct Assembled {
    json journey;
    std::set<int> lines;
    std::set<std::string> disruptions;
};

// Needs at least one leg, in travel order. The whole distance and the arrival are worked out
// first, because each direction states what remains from its point on.
Assembled assemble(const Region& r, std::vector<BuiltLeg> legs, const std::string& transportType,
                   int orderIndex) {
    Assembled out;
    double total = 0;
    for (const BuiltLeg& l : legs)
        total += l.distance;
    const Seconds arrival = legs.back().arrive;
    json jlegs = json::array();
    json directions = json::array();
    // Metres covered by the legs before this one. Manoeuvres know only their place within their
    // own leg: at the start of a second leg of 5000 m after one of 400 m, 5400 - 400 - 0 leaves
    // 5000.
    double before = 0;
    for (const BuiltLeg& l : legs) {
        json steps = json::array();
        for (const auto& [name, pos] : l.steps)
            steps.push_back({{"name", name}, {"lat", pos.lat}, {"long", pos.lng}});
        jlegs.push_back({{"type", l.type},
                         {"durationSec", l.arrive - l.depart},
                         {"distanceMeters", std::round(l.distance)},
                         {"departure", l.departure},
                         {"steps", steps},
                         {"polyline", encodePolyline(l.shape)},
                         {"departureTime", formatRegionTime(l.depart)},
                         {"arrivalTime", formatRegionTime(l.arrive)},
                         {"departureTimeZone", regionZoneName(r.flavour)},
                         {"arrivalTimeZone", regionZoneName(r.flavour)}});
        for (const BuiltLeg::Manoeuvre& m : l.manoeuvres) {
            json elevation = json::array();
            for (const auto& [d, h] : m.elevation)
                elevation.push_back({std::round((before + d) * 10) / 10, h});
            json dir = {{"instruction", m.instruction},
                        {"action", m.action},
                        {"lat", m.at.lat},
                        {"long", m.at.lng},
                        {"transportType", l.type},
                        {"remaining",
                         {{"distanceMeters", metres(std::max(0.0, total - before - m.alongLeg))},
                          {"time", formatDuration(arrival - m.time)}}},
                        {"elevation", elevation}};
            if (!m.direction.empty())
                dir["direction"] = m.direction;
            directions.push_back(dir);
        }
        before += l.distance;
        for (const std::string& d : l.disruptionIds)
            out.disruptions.insert(d);
    }
    for (const BuiltLeg& l : legs)
        for (const std::string& id : l.routeIds)
            out.lines.insert(r.findLine(id));
    // The journey lasts from the first departure to the last arrival, so waiting at stops counts
    // in it although no leg includes it.
    const Seconds depart = legs.front().depart;
    out.journey = {{"routeId", tripReference(legs, transportType)},
                   {"orderIndex", orderIndex},
                   {"transportType", transportType},
                   {"durationSec", arrival - depart},
                   {"distanceMeters", std::round(total)},
                   {"departureTime", formatRegionTime(depart)},
                   {"arrivalTime", formatRegionTime(arrival)},
                   {"departureTimeZone", regionZoneName(r.flavour)},
                   {"arrivalTimeZone", regionZoneName(r.flavour)},
                   {"legs", jlegs},
                   {"directions", directions}};
    return out;
}

// Builds the legs of a transit plan whose first ride is reached by leaving at `departAt`.
std::vector<BuiltLeg> transitLegs(const Region& r, const TransitPlan& plan, const AccessInfo& access,
                                  const AccessInfo& egress, LatLng from, LatLng to, StreetMode accessMode) {
    std::vector<Segment> segs = reconstruct(r, plan);
    std::vector<BuiltLeg> legs;
    // The access leg is built to meet a ride, so a plan that does not begin with one gives no
    // legs. runFrom takes that as no option.
    if (segs.empty() || segs.front().kind != 1)
        return legs;
    const int firstStop = segs.front().fromStop;
    const Stop& fs = r.stops[static_cast<size_t>(firstStop)];
    const Label& firstRide = *segs.front().label;
    const Pattern& firstPat = r.patterns[static_cast<size_t>(firstRide.pattern)];
    // Trip times are kept as the start of the trip, so the offset of the boarding stop gives the
    // time it leaves there.
    const Seconds boardAt = firstRide.tripStart + firstPat.offsets[static_cast<size_t>(firstRide.boardIndex)];
    // Leave just in time for the first departure.
    const Seconds accessSeconds = access.seconds[static_cast<size_t>(firstStop)];
    {
        std::vector<int> path = pathTo(r, access.paths, fs.node);
        // Boarding at 08:42 after an access of 300 seconds means leaving at 08:37. raptor only
        // took trips it could reach, so this is not before the time it was started with.
        BuiltLeg l = streetLeg(r, wayOf(r, from, &access.anchor, path, nullptr, fs.pos), accessMode,
                               boardAt - accessSeconds, "Origin", fs.name);
        // streetLeg works out its own time along the shape, which may differ slightly from the
        // access seconds. The leg must end exactly when the ride begins.
        l.arrive = boardAt;
        legs.push_back(std::move(l));
    }
    for (const Segment& seg : segs) {
        const Stop& a = r.stops[static_cast<size_t>(seg.fromStop)];
        const Stop& b = r.stops[static_cast<size_t>(seg.toStop)];
        if (seg.kind == 2) {
            // There is always a leg before, at least the access leg.
            const Seconds start = legs.back().arrive;
            BuiltLeg l;
            l.type = "walk";
            l.departure = nullptr;
            l.depart = start;
            // The duration is the region's transfer time taken from the label, while shape and
            // distance are the straight line between the two stops.
            l.arrive = seg.label->arrival;
            l.shape = {a.pos, b.pos};
            l.distance = distanceMeters(a.pos, b.pos);
            l.steps = {{a.name, a.pos}, {b.name, b.pos}};
            // The values follow the order of Manoeuvre's fields, here and for the others built
            // this way, so a field added in between would shift them.
            BuiltLeg::Manoeuvre m1{
                "Walk to " + b.name, "start", compass(bearingDegrees(a.pos, b.pos)), a.pos, 0, 0, start, {}};
            m1.elevation = {{0, std::round(r.elevationAt(a.pos) * 10) / 10}};
            BuiltLeg::Manoeuvre m2{"Arrive at " + b.name, "finish", "", b.pos, 0, l.distance, l.arrive, {}};
            m2.elevation = {{l.distance, std::round(r.elevationAt(b.pos) * 10) / 10}};
            l.manoeuvres = {m1, m2};
            legs.push_back(std::move(l));
            continue;
        }
        const Label& lab = *seg.label;
        const Pattern& pat = r.patterns[static_cast<size_t>(lab.pattern)];
        const Line& line = r.lines[static_cast<size_t>(pat.line)];
        const Stop& terminus = r.stops[static_cast<size_t>(pat.stops.back())];
        BuiltLeg l;
        l.type = line.mode;
        l.depart = lab.tripStart + pat.offsets[static_cast<size_t>(lab.boardIndex)];
        l.arrive = lab.arrival;
        // Both the boarding and the alighting stop are included.
        for (int i = lab.boardIndex; i <= lab.alightIndex; ++i) {
            const Stop& s = r.stops[static_cast<size_t>(pat.stops[static_cast<size_t>(i)])];
            l.steps.push_back({s.name, s.pos});
        }
        // The ride follows the line's course between the two stops.
        const int stopCount = static_cast<int>(line.stops.size());
        auto shapeIndex = [&](int patternIndex) {
            // Patterns in the other direction count the line's stops from its far end: with 10
            // stops, index 2 of the pattern is stop 7 of the line.
            const int forward = pat.direction == 0 ? patternIndex : stopCount - 1 - patternIndex;
            return line.stopShapeIndex[static_cast<size_t>(forward)];
        };
        const int first = shapeIndex(lab.boardIndex), last = shapeIndex(lab.alightIndex);
        // Runs up or down the line's shape depending on the direction of travel. The end is tested
        // after the point is added, so both stops' points are in, and equal indices give a single
        // point.
        for (int k = first;; k += first <= last ? 1 : -1) {
            l.shape.push_back(line.shape[static_cast<size_t>(k)]);
            if (l.shape.size() > 1)
                l.distance += distanceMeters(l.shape[l.shape.size() - 2], l.shape.back());
            if (k == last)
                break;
        }
        l.routeIds = {line.id};
        l.disruptionIds = line.disruptionIds;
        const std::string area = line.mode == "train" ? (pat.direction == 0 ? "Platform 1" : "Platform 2")
                                                      : (pat.direction == 0 ? "Stop A" : "Stop B");
        l.departure = {{"routeId", line.id},
                       {"disruptionIds", line.disruptionIds},
                       {"departureArea", area},
                       {"direction", terminus.name},
                       {"departureDescription", line.name + " to " + terminus.name}};
        // Modes other than train, tram and ferry are spoken of as a bus.
        const std::string what = (line.mode == "train"   ? "train "
                                  : line.mode == "tram"  ? "tram "
                                  : line.mode == "ferry" ? "ferry "
                                                         : "bus ") +
                                 line.name;
        BuiltLeg::Manoeuvre board{"Take the " + what + " towards " + terminus.name + " from " + a.name,
                                  "switch-mode",
                                  "",
                                  a.pos,
                                  0,
                                  0,
                                  l.depart,
                                  {}};
        BuiltLeg::Manoeuvre alight{"Get off at " + b.name, "exit", "", b.pos, 0, l.distance, l.arrive, {}};
        l.manoeuvres = {board, alight};
        legs.push_back(std::move(l));
    }
    {
        const Stop& last = r.stops[static_cast<size_t>(plan.lastStop)];
        // The paths lead from the destination to the stop, so the nodes are reversed to be walked
        // from the stop.
        std::vector<int> path = pathTo(r, egress.paths, last.node);
        std::reverse(path.begin(), path.end());
        // No first anchor is given, since the stop joins the streets at its own node. The leg
        // leaves as soon as the ride or transfer before it ends.
        BuiltLeg l = streetLeg(r, wayOf(r, last.pos, nullptr, path, &egress.anchor, to), accessMode,
                               legs.back().arrive, last.name, r.nameAt(to));
        legs.push_back(std::move(l));
    }
    return legs;
}

// The street trip from the query's origin to its destination, leaving at the query's time or
// arriving by it; none when the network does not join them.
std::optional<BuiltLeg> streetTrip(const Region& r, const JourneyQuery& q, StreetMode m) {
    const Anchor from = anchorOf(r, q.from, m), to = anchorOf(r, q.to, m);
    const ShortestPaths sp = dijkstra(r, from, m, q.profile, std::numeric_limits<double>::infinity());
    // The destination's edge is reached at one of its ends, or, from a spot on the same edge,
    // straight along it.
    const StreetEdge& last = r.edges[static_cast<size_t>(to.edge)];
    // Stays -1 when going straight along the shared edge is cheapest; wayOf then gets an empty
    // path.
    int end = -1;
    // On a shared edge only the part between the two spots counts: from share 0.2 to 0.7 is half
    // the edge's cost. The node passed on is the end the travel comes from, which matters for
    // climbs.
    double best = from.edge == to.edge
                      ? edgeCost(r, last, m, q.profile, to.share > from.share ? last.a : last.b) *
                            std::fabs(to.share - from.share)
                      : std::numeric_limits<double>::infinity();
    for (const int node : {last.a, last.b})
        if (const double c = sp.cost[static_cast<size_t>(node)] + costAlong(r, to, node, false, m, q.profile);
            c < best) {
            best = c;
            end = node;
        }
    // Neither end of the destination's edge was reached and the spots share no edge.
    if (!std::isfinite(best))
        return std::nullopt;
    const Way way = wayOf(r, q.from, &from, end >= 0 ? pathTo(r, sp, end) : std::vector<int>{}, &to, q.to);
    const std::string finish = r.nameAt(q.to);
    BuiltLeg leg = streetLeg(r, way, m, q.time, "Origin", finish);
    // The first leg built tells how long the trip takes. It is built again and not just shifted,
    // because its manoeuvres carry absolute times: a trip of 600 seconds to arrive by 09:00 leaves
    // at 08:50.
    if (q.arriveBy)
        leg = streetLeg(r, way, m, q.time - (leg.arrive - leg.depart), "Origin", finish);
    return leg;
}

void addStreet(const Region& r, const JourneyQuery& q, StreetMode m, const std::string& transportType,
               std::vector<Assembled>& out, int& order) {
    std::optional<BuiltLeg> leg = streetTrip(r, q, m);
    // Returns before order is raised, so a mode without a trip leaves no gap in the order indices.
    if (!leg)
        return;
    std::vector<BuiltLeg> legs;
    legs.push_back(std::move(*leg));
    out.push_back(assemble(r, std::move(legs), transportType, order++));
}

// Public transport with `accessMode` to and from the stops. A destination within the reach of
// that mode is a trip of its own by it: ridden options that get there no sooner than going
// straight (the first bus of the morning for a few hundred metres at night) are left out, and the
// straight trip is given too unless `directTripAskedFor` says the answer has it already.
void addTransit(const Region& r, const JourneyQuery& q, StreetMode accessMode, bool directTripAskedFor,
                std::vector<Assembled>& out, int& order) {
    const double reach = accessMode == StreetMode::Bike ? 900 : 1200; // seconds of walking or cycling
    const AccessInfo access = accessFrom(r, q.from, accessMode, reach);
    const AccessInfo egress = accessFrom(r, q.to, accessMode, reach);
    // Worked out once and shared by all the searches below, which differ only in their start time.
    const std::vector<PatternTimes> times = patternTimes(r, q.time);
    struct Option {
        std::vector<BuiltLeg> legs;
    };
    std::vector<Option> options;
    // The best option for leaving at start or later, or none when no ride joins the two ends.
    auto runFrom = [&](Seconds start) -> std::optional<Option> {
        TransitPlan plan = raptor(r, times, access, egress, start);
        if (plan.arrival >= kInf)
            return std::nullopt;
        Option o{transitLegs(r, plan, access, egress, q.from, q.to, accessMode)};
        if (o.legs.empty())
            return std::nullopt;
        return o;
    };
    if (!q.arriveBy) {
        Seconds start = q.time;
        for (int i = 0; i < 3; ++i) {
            auto o = runFrom(start);
            if (!o)
                break;
            // Starting a minute after this option leaves makes its first ride out of reach by the
            // same way, so the next search finds a later one: after leaving at 08:37 it starts
            // from 08:38.
            start = o->legs.front().depart + 60;
            options.push_back(std::move(*o));
        }
    } else {
        // Walk forward from two hours before the deadline and keep the latest options that make it.
        Seconds start = q.time - 2 * 3600;
        for (int i = 0; i < 40; ++i) {
            auto o = runFrom(start);
            // Stops at the first option that misses the deadline.
            if (!o || o->legs.back().arrive > q.time)
                break;
            start = o->legs.front().depart + 60;
            options.push_back(std::move(*o));
        }
        // Options were found from early to late, so the last three are the latest. The reversal
        // below puts the one that leaves last in front.
        if (options.size() > 3)
            options.erase(options.begin(), options.end() - 3);
        std::reverse(options.begin(), options.end());
    }
    std::optional<BuiltLeg> direct = streetTrip(r, q, accessMode);
    // Beyond the reach the straight trip neither removes ridden options nor is given itself.
    if (direct && direct->arrive - direct->depart > reach)
        direct.reset();
    if (direct)
        std::erase_if(options, [&](const Option& o) {
            // With a deadline an option is worth keeping only if it leaves later than the straight
            // trip, otherwise only if it arrives sooner. Equal times go to the straight trip.
            return q.arriveBy ? o.legs.front().depart <= direct->depart
                              : o.legs.back().arrive >= direct->arrive;
        });
    for (Option& o : options)
        out.push_back(assemble(r, std::move(o.legs), "public_transport", order++));
    if (direct && !directTripAskedFor) {
        std::vector<BuiltLeg> legs;
        legs.push_back(std::move(*direct));
        out.push_back(assemble(r, std::move(legs), legTypeOf(accessMode), order++));
    }
}

} // namespace

json planJourneys(const Region& r, const JourneyQuery& q) {
    // As a set, a type named twice gives its trips once.
    std::set<std::string> types(q.transportTypes.begin(), q.transportTypes.end());
    const bool all = types.count("all") > 0;
    std::vector<Assembled> found;
    int order = 0;
    if (all || types.count("public_transport")) {
        // Public transport with cycling to and from the stops when bicycles are asked for together.
        const bool bike = !all && types.count("bicycle") && !types.count("walk");
        // The walk the answer gives anyway is not given twice.
        addTransit(r, q, bike ? StreetMode::Bike : StreetMode::Walk, !bike && (all || types.count("walk")),
                   found, order);
    }
    if (all || types.count("walk"))
        addStreet(r, q, StreetMode::Walk, "walk", found, order);
    // Together with public transport no cycling trip is added here. addTransit gives one within
    // its reach when it cycles to the stops.
    if (all || (types.count("bicycle") && !types.count("public_transport")))
        addStreet(r, q, StreetMode::Bike, "bicycle", found, order);
    if (all || types.count("road"))
        addStreet(r, q, StreetMode::Car, "road", found, order);

    json journeys = json::array();
    std::set<int> lines;
    std::set<std::string> disruptions;
    // Journeys keep the order they were found in, which is that of their order indices.
    for (Assembled& a : found) {
        journeys.push_back(std::move(a.journey));
        lines.insert(a.lines.begin(), a.lines.end());
        disruptions.insert(a.disruptions.begin(), a.disruptions.end());
    }
    json routes = json::array();
    // The set lists each line once, by its index. A negative index stands for no line and is
    // skipped.
    for (int li : lines)
        if (li >= 0)
            routes.push_back(routeJson(r.lines[static_cast<size_t>(li)]));
    json jd = json::array();
    // An id the region does not know gives a null pointer and is left out.
    for (const std::string& id : disruptions)
        if (const Disruption* d = r.findDisruption(id))
            jd.push_back(
                {{"id", d->id}, {"title", d->title}, {"description", d->description}, {"url", d->url}});
    return {{"journeys", journeys}, {"routes", routes}, {"disruptions", jd}};
}

json routeJson(const Line& l) {
    return {{"id", l.id}, {"name", l.name}, {"color", l.colour}, {"nightService", l.night}};
}

} // namespace orvel::backend
