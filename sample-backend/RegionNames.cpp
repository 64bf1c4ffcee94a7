/*
 * Gives points of the region names and addresses, and finds the points of addresses. indexStreets
 * lays each street out as one measured course: it joins the street's edges into chains, orders the
 * chains outwards from the frame's centre and runs one distance through them. House numbers are
 * computed from that distance and the side of the course, so indexStreets has to run before the
 * methods that read courses, and a change in the courses changes the numbers. project leads from a
 * point to a distance along the course, pointAlong leads back.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

// What a spot of the region is called: the street address of its spot on the street, or the place
// or stop standing there; and the house numbers along every street that those addresses use.
namespace orvel::backend {

namespace {

// How far beside the street's centre line a house number is placed.
constexpr double kHouseSetback = 6;

// project fills every field; pointAlong leaves distance and left as they were.
struct Projection {
    double along = 0;      // metres along the course
    double distance = 0;   // metres from the course
    bool left = true;      // which side of the course
    double x = 0, y = 0;   // the nearest point, in the region's frame
    double dx = 1, dy = 0; // unit direction of the course there
};

// A segment in the region's frame: from (ax, ay), direction (dx, dy) of length len.
struct CourseSegment {
    // dx and dy span the whole segment, so a share of 0..1 times them lands on it. For a unit
    // direction they have to be divided by len.
    double ax = 0, ay = 0, dx = 0, dy = 0, len = 0;

    CourseSegment(const LocalFrame& frame, LatLng a, LatLng b) {
        double bx = 0, by = 0;
        frame.toXY(a, ax, ay);
        frame.toXY(b, bx, by);
        dx = bx - ax;
        dy = by - ay;
        len = std::hypot(dx, dy);
    }
    // The share of the way along to the point nearest (px, py), 0..1.
    double nearest(double px, double py) const {
        // For a segment from (0, 0) to (10, 0) and the point (4, 3) this is 40 / 100 = 0.4. The
        // clamp moves points beyond an end onto that end, and a segment without length answers its
        // start instead of dividing by zero.
        return len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / (len * len), 0.0, 1.0) : 0.0;
    }
    double distance(double px, double py) const {
        const double t = nearest(px, py);
        return std::hypot(px - ax - dx * t, py - ay - dy * t);
    }
};

// Tries every segment and keeps the nearest, the earlier one on a tie. A course with no usable
// segment gives the defaults with a distance of 1e300.
Projection project(const LocalFrame& frame, const StreetCourse& course, LatLng p) {
    double px = 0, py = 0;
    frame.toXY(p, px, py);
    Projection best;
    best.distance = 1e300;
    for (const StreetCourse::Stretch& s : course.stretches)
        for (size_t i = 1; i < s.points.size(); ++i) {
            const CourseSegment g(frame, s.points[i - 1], s.points[i]);
            if (g.len <= 0)
                continue;
            const double t = g.nearest(px, py), d = g.distance(px, py);
            // The values follow the field order of Projection. The third is the sign of a cross
            // product: direction (10, 0) and offset (4, 3) give 30, so left; a point exactly on
            // the line counts as left too.
            if (d < best.distance)
                best = {s.along[i - 1] + (s.along[i] - s.along[i - 1]) * t,
                        d,
                        g.dx * (py - g.ay) - g.dy * (px - g.ax) >= 0,
                        g.ax + g.dx * t,
                        g.ay + g.dy * t,
                        g.dx / g.len,
                        g.dy / g.len};
        }
    return best;
}

// The point `along` metres along the course, and the course's direction there.
bool pointAlong(const LocalFrame& frame, const StreetCourse& course, double along, Projection& out) {
    for (const StreetCourse::Stretch& s : course.stretches)
        for (size_t i = 1; i < s.points.size(); ++i) {
            // Skips segments that end before the distance, except the very last, which takes
            // whatever is beyond the end as well. A distance at the joint of two stretches belongs
            // to the earlier one.
            if (along > s.along[i] && !(&s == &course.stretches.back() && i + 1 == s.points.size()))
                continue;
            const CourseSegment g(frame, s.points[i - 1], s.points[i]);
            if (g.len <= 0)
                continue;
            const double t = std::clamp((along - s.along[i - 1]) / (s.along[i] - s.along[i - 1]), 0.0, 1.0);
            out.x = g.ax + g.dx * t;
            out.y = g.ay + g.dy * t;
            out.dx = g.dx / g.len;
            out.dy = g.dy / g.len;
            out.along = along;
            return true;
        }
    return false;
}

} // namespace

// Fills courses with one entry per street in the order of streets, so one index serves both.
void Region::indexStreets() {
    courses.assign(streets.size(), {});
    std::vector<std::vector<int>> byStreet(streets.size());
    for (size_t i = 0; i < edges.size(); ++i)
        byStreet[static_cast<size_t>(edges[i].street)].push_back(static_cast<int>(i));
    auto fromCentre = [&](int node) {
        double x = 0, y = 0;
        frame.toXY(nodes[static_cast<size_t>(node)].pos, x, y);
        return std::hypot(x, y);
    };
    for (size_t s = 0; s < streets.size(); ++s) {
        StreetCourse& course = courses[s];
        std::map<int, std::vector<int>> at; // node -> edges of this street there
        for (int e : byStreet[s]) {
            const StreetEdge& edge = edges[static_cast<size_t>(e)];
            at[edge.a].push_back(e);
            at[edge.b].push_back(e);
            course.car = course.car || edge.car;
        }
        // Chains of nodes, walked from every end or fork, then round any closed loop.
        std::vector<std::vector<int>> chains;
        std::set<int> used;
        // Goes on only through nodes where exactly two edge ends of this street meet, and stops at
        // an end, at a fork or when both edges are used. Marking each edge as used keeps it out of
        // a second chain.
        auto walk = [&](int node, int edge) {
            std::vector<int> chain{node};
            while (edge >= 0) {
                used.insert(edge);
                const StreetEdge& e = edges[static_cast<size_t>(edge)];
                node = e.a == node ? e.b : e.a;
                chain.push_back(node);
                edge = -1;
                if (at[node].size() == 2)
                    for (int next : at[node])
                        if (!used.count(next))
                            edge = next;
            }
            chains.push_back(std::move(chain));
        };
        // A street shaped like a T gives three chains, one per arm. Edges still unused after this
        // pass lie on closed loops, which may be entered anywhere.
        for (const auto& [node, here] : at)
            if (here.size() != 2)
                for (int e : here)
                    if (!used.count(e))
                        walk(node, e);
        for (int e : byStreet[s])
            if (!used.count(e))
                walk(edges[static_cast<size_t>(e)].a, e);
        // Each chain runs out from the centre: a loop starts at its node nearest the centre.
        for (std::vector<int>& chain : chains) {
            // A closed chain holds its first node twice. The copy is dropped for the rotation and
            // added again after it: A B C A with C nearest becomes C A B C.
            if (chain.front() == chain.back() && chain.size() > 2) {
                chain.pop_back();
                const auto nearest = std::min_element(
                    chain.begin(), chain.end(), [&](int a, int b) { return fromCentre(a) < fromCentre(b); });
                std::rotate(chain.begin(), nearest, chain.end());
                chain.push_back(chain.front());
            } else if (fromCentre(chain.back()) < fromCentre(chain.front())) {
                std::reverse(chain.begin(), chain.end());
            }
        }
        // Chains nearer the centre get the lower distances and so the lower house numbers.
        std::stable_sort(chains.begin(), chains.end(), [&](const auto& a, const auto& b) {
            return fromCentre(a.front()) < fromCentre(b.front());
        });
        for (const std::vector<int>& chain : chains) {
            StreetCourse::Stretch stretch;
            for (int n : chain) {
                const LatLng p = nodes[static_cast<size_t>(n)].pos;
                // The first point of a stretch takes over the length so far, so gaps between
                // stretches do not count: after a stretch of 120 m the next one starts at 120.
                stretch.along.push_back(
                    stretch.points.empty() ? course.length
                                           : stretch.along.back() + distanceMeters(stretch.points.back(), p));
                stretch.points.push_back(p);
            }
            course.length = stretch.along.back();
            course.stretches.push_back(std::move(stretch));
        }
    }
}

// Compares the exact text; of equal names the lowest index wins, and -1 means there is none.
int Region::findStreet(const std::string& name) const {
    for (size_t i = 0; i < streets.size(); ++i)
        if (streets[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Picks the suburb with the nearest centre, however far away. The static string gives the
// reference something to refer to when there are no suburbs.
const std::string& Region::suburbAt(LatLng p) const {
    static const std::string none;
    const Suburb* best = nullptr;
    double bestD = 1e300;
    for (const Suburb& s : suburbs)
        if (const double d = distanceMeters(p, s.centre); d < bestD) {
            bestD = d;
            best = &s;
        }
    return best ? best->name : none;
}

// Every started kHouseSpacing holds a pair of numbers. With a spacing of 10 m, say, 95 m make 10
// pairs and the highest number is 20; the shortest street still has 2.
int Region::highestHouseNumber(int street) const {
    const double length = courses[static_cast<size_t>(street)].length;
    return 2 * std::max(1, static_cast<int>(std::ceil(length / kHouseSpacing)));
}

// With a spacing of 10 m, say, a point 37 m along is in pair 3 and gets 7 on the left or 8 on the
// right. The clamp keeps the end of the course in the last pair.
int Region::houseNumberAt(int street, LatLng p) const {
    const StreetCourse& course = courses[static_cast<size_t>(street)];
    const Projection q = project(frame, course, p);
    const int pair =
        std::clamp(static_cast<int>(q.along / kHouseSpacing), 0, highestHouseNumber(street) / 2 - 1);
    return 2 * pair + (q.left ? 1 : 2);
}

std::optional<LatLng> Region::housePosition(int street, int number) const {
    if (street < 0 || static_cast<size_t>(street) >= courses.size() || number < 1 ||
        number > highestHouseNumber(street))
        return std::nullopt;
    const StreetCourse& course = courses[static_cast<size_t>(street)];
    // The middle of the number's pair: 7 gives (7 - 1) / 2 = 3 and so 3.5 spacings, which
    // houseNumberAt maps back to pair 3. The last pair may be cut short by the end of the course.
    const double along = std::min(course.length, ((number - 1) / 2 + 0.5) * kHouseSpacing);
    Projection q;
    if (!pointAlong(frame, course, along, q))
        return std::nullopt;
    // (-dy, dx) points to the left of the course, so a positive side puts odd numbers where
    // project reports left.
    const double side = number % 2 == 1 ? kHouseSetback : -kHouseSetback;
    return frame.toLatLng(q.x - q.dy * side, q.y + q.dx * side);
}

// Falls back to the centre of the frame when the course has no usable segment.
LatLng Region::streetMiddle(int street) const {
    const StreetCourse& course = courses[static_cast<size_t>(street)];
    Projection q;
    if (!pointAlong(frame, course, course.length / 2, q))
        return frame.centre;
    return frame.toLatLng(q.x, q.y);
}

// Only edges with the car flag compete for the nearest street, but the number comes from the whole
// course of that street. Without such an edge the result is empty.
std::string Region::streetAddressAt(LatLng p) const {
    double px = 0, py = 0;
    frame.toXY(p, px, py);
    int street = -1;
    double best = 1e300;
    for (const StreetEdge& e : edges) {
        if (!e.car)
            continue;
        const double d =
            CourseSegment(frame, nodes[static_cast<size_t>(e.a)].pos, nodes[static_cast<size_t>(e.b)].pos)
                .distance(px, py);
        if (d < best) {
            best = d;
            street = e.street;
        }
    }
    if (street < 0)
        return std::string();
    return std::to_string(houseNumberAt(street, p)) + " " + streets[static_cast<size_t>(street)].name;
}

// A place is taken up to and including 15 m; a stop has to be strictly nearer, so a place wins a
// tie.
std::string Region::nameAt(LatLng p) const {
    constexpr double kSameSpotMetres = 15;
    const std::string* best = nullptr;
    double bestD = kSameSpotMetres;
    for (const Place& place : places)
        if (const double d = distanceMeters(p, place.pos); d <= bestD) {
            bestD = d;
            best = &place.name;
        }
    for (const Stop& stop : stops)
        if (const double d = distanceMeters(p, stop.pos); d < bestD) {
            bestD = d;
            best = &stop.name;
        }
    return best ? *best : streetAddressAt(p);
}

} // namespace orvel::backend
