/*
 * Builds a whole synthetic city region from a flavour name and answers lookups, timetable, parking
 * and pricing questions about it. generateRegion runs once in a fixed order: streets first, then
 * lines and their stops, disruptions, patterns, transfers, parking and places, each step reading
 * what the earlier ones stored. Stops, lines, nodes and edges refer to each other by vector index,
 * so those vectors must keep their order once filled. Variety comes from stableHash rather than a
 * random generator, so the same flavour gives the same region, delays and occupancy on every run.
 * The query methods are const and compute their answers from the stored data and the time passed
 * in.
 */
#include "Region.h"

#include "CityLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>
#include <set>

namespace orvel::backend {

namespace {

// The pattern must hold exactly one int conversion, since one int is passed. Text beyond 63
// characters is cut off by snprintf, not written past the buffer.
std::string fmt2(const char* pattern, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

} // namespace

// Each byte is xored in and then multiplied, and the shifts at the end carry the high bits down to
// the low ones. Callers take small remainders and shifted bit fields of the result, so both ends
// need to be well mixed. std::hash would not do here, as its values may differ between standard
// libraries.
std::uint64_t stableHash(const std::string& text, std::uint64_t salt) {
    // The salt changes the starting state, so the same text can feed unrelated choices: line ids
    // are hashed with trip starts here, parking ids with time slots in occupancy.
    std::uint64_t h = 1469598103934665603ULL ^ (salt * 0x9E3779B97F4A7C15ULL);
    // Reading the bytes as unsigned char gives non-ASCII text the same hash whether or not plain
    // char is signed on the platform.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// The delay depends only on the line and the trip's start, so repeated requests report the same
// delay for the same trip.
Seconds estimatedDelay(const Line& line, Seconds tripStart) {
    if (line.delaySeconds <= 0)
        return 0;
    const std::uint64_t h = stableHash(line.id, static_cast<std::uint64_t>(tripStart));
    // Most trips of a disrupted line run late, a few run slightly early.
    if (h % 10 == 0)
        return -90;
    // The + 1 makes the full delay reachable: with delaySeconds 240 the result runs from 0 to 240.
    return static_cast<Seconds>(h % static_cast<std::uint64_t>(line.delaySeconds + 1));
}

// An unknown flavour gives nullopt, which leaves the choice of a default to the caller;
// generateRegion falls back to the first pair of coordinates.
std::optional<LatLng> flavourCentre(const std::string& flavour) {
    if (flavour == "orvel" || flavour == "pell")
        return LatLng{-37.8124517, 144.9595111};
    if (flavour == "zelvi")
        return LatLng{-33.8688, 151.2093};
    return std::nullopt;
}

// Linear search by public id. The result is an index into stops, the same numbering that lines,
// patterns and transfers use, or -1 when no stop has the id.
int Region::findStop(const std::string& id) const {
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int Region::findLine(const std::string& id) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Both the id and the kind must match, so asking for a car park's id as a street segment gives -1.
int Region::findParking(const std::string& id, bool offStreet) const {
    for (size_t i = 0; i < parking.size(); ++i)
        if (parking[i].id == id && parking[i].offStreet == offStreet)
            return static_cast<int>(i);
    return -1;
}

// The pointer refers to an element of the disruptions vector, so it stays valid only while that
// vector is neither resized nor destroyed.
const Disruption* Region::findDisruption(const std::string& id) const {
    for (const Disruption& d : disruptions)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Scans all nodes by distance. On a tie the lower index wins, and an empty node list gives 0, so
// the result is a usable index only in a region with streets.
int Region::nearestNode(LatLng p) const {
    int best = 0;
    double bestD = 1e300;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const double d = distanceMeters(p, nodes[i].pos);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Only the edges listed at a are looked at, in either direction of travel. If two edges join the
// same corners the first listed is returned; -1 means they are not neighbours.
int Region::edgeBetween(int a, int b) const {
    for (int ei : adjacency[static_cast<size_t>(a)]) {
        const StreetEdge& e = edges[static_cast<size_t>(ei)];
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
            return ei;
    }
    return -1;
}

// A pure function of position, so no height data is stored. The waves take at most 10 off the base
// of 12 and the hill only adds, so the height stays above 2; at the hilltop (700, 700) it is about
// 63.
double Region::elevationAt(LatLng p) const {
    double x = 0, y = 0;
    frame.toXY(p, x, y);
    // A hill north-east of the centre and gentle rolling ground elsewhere.
    const double hill =
        45.0 * std::exp(-((x - 700) * (x - 700) + (y - 700) * (y - 700)) / (2 * 650.0 * 650.0));
    return 12.0 + hill + 6.0 * std::sin(x / 900.0) + 4.0 * std::cos(y / 700.0);
}

// Returns departures from the first stop in seconds after local midnight, in rising order. weekday
// counts from 0 for Monday, so 5 and 6 are the weekend.
std::vector<int> Region::tripStarts(int lineIndex, int weekday) const {
    const Line& line = lines[static_cast<size_t>(lineIndex)];
    std::vector<int> starts;
    const bool weekend = weekday >= 5;
    // Night lines ignore baseHeadwayMin and the weekday: they leave every half hour from 00:30 to
    // 04:30, nine trips in all.
    if (line.night) {
        for (int t = 30 * 60; t <= 4 * 3600 + 30 * 60; t += 30 * 60)
            starts.push_back(t);
        return starts;
    }
    // The first trip leaves between 05:00 and 05:04, depending on the line's id, so that the lines
    // do not all start in the same minute.
    int t = 5 * 3600 + static_cast<int>(stableHash(line.id) % 5) * 60;
    while (t < 24 * 3600) {
        starts.push_back(t);
        const double hour = t / 3600.0;
        double factor = 1.0;
        if (!weekend && ((hour >= 7 && hour < 9.5) || (hour >= 16 && hour < 19)))
            factor = 0.6; // peaks
        else if (hour < 7)
            factor = 1.5;
        else if (hour >= 20)
            factor = 2.0;
        if (weekend)
            factor *= 1.5;
        // The headway in force at this departure sets the gap to the next one. A base of 8 minutes
        // gives lround(4.8) = 5 in a weekday peak and 8 * 2.0 * 1.5 = 24 on a weekend evening. The
        // floor of 3 minutes also guarantees that the loop moves forward and ends.
        t += std::max(3, static_cast<int>(std::lround(line.baseHeadwayMin * factor))) * 60;
    }
    return starts;
}

// Share of bays taken, from 0 to 1, as a bell curve over the local day: before busyness and noise
// it peaks at 0.9 at 12:30 on weekdays and at 0.6 at 14:00 on weekends.
double Region::occupancy(const Parking& p, Seconds at) const {
    const Seconds local = at + regionOffsetSeconds(at);
    // The second modulo keeps the result in 0 to 86399 even for a negative time, where C++'s %
    // gives a negative remainder.
    const double hour = static_cast<double>(((local % 86400) + 86400) % 86400) / 3600.0;
    const bool weekend = regionWeekday(at) >= 5;
    double occ = weekend ? 0.1 + 0.5 * std::exp(-((hour - 14) / 3.0) * ((hour - 14) / 3.0))
                         : 0.15 + 0.75 * std::exp(-((hour - 12.5) / 3.5) * ((hour - 12.5) / 3.5));
    occ *= p.busyness;
    // The noise changes once per quarter hour and is constant within it, so close requests do not
    // jump about. It adds between -0.08 and just under +0.08.
    const std::uint64_t slot = static_cast<std::uint64_t>(at / 900);
    occ += (static_cast<double>(stableHash(p.id, slot) % 1000) / 1000.0 - 0.5) * 0.16;
    // A busyness above 1 can push the peak past full, for example 0.9 * 1.2 = 1.08, so the clamp
    // is what keeps freeBays within the number of bays.
    return std::clamp(occ, 0.0, 1.0);
}

// Derived from occupancy, so both figures agree for the same instant: 200 bays at 0.9 leave 200 -
// 180 = 20.
int Region::freeBays(const Parking& p, Seconds at) const {
    const int taken = static_cast<int>(std::lround(occupancy(p, at) * p.bays));
    return std::max(0, p.bays - taken);
}

namespace {
// Minutes after midnight for a time written as HH:MM, for example 18:30 gives 18 * 60 + 30 = 1110.
// Text of another length counts as midnight, and the characters themselves are not checked, so the
// caller must supply digits.
int minutesOf(const std::string& hhmm) {
    if (hhmm.size() != 5)
        return 0;
    return ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) * 60 + (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
}
// In the order of regionWeekday's result, which is used directly as the index. These are the day
// keys of Parking::hours, while the rate bands spell their days Mon to Sun.
const char* const kDayCodes[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
} // namespace

// Street parking and car parks without published hours count as open at any time. Otherwise both
// today's window and the tail of yesterday's are checked.
bool Region::isOpen(const Parking& p, Seconds at) const {
    if (!p.offStreet || p.hours.empty())
        return true;
    const Seconds local = at + regionOffsetSeconds(at);
    const int minute = static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
    const int today = regionWeekday(at);
    // A day without an entry gives false and leaves open and close untouched, which makes that day
    // closed unless the night before runs into it.
    auto window = [&](int day, int& open, int& close) {
        auto it = p.hours.find(kDayCodes[day]);
        if (it == p.hours.end())
            return false;
        open = minutesOf(it->second.open);
        close = minutesOf(it->second.close);
        return true;
    };
    int open = 0, close = 0;
    if (window(today, open, close)) {
        // Equal times mean the whole day, which is how 00:00 to 00:00 is stored.
        if (open == close)
            return true;
        // The closing minute itself is already closed. When the window passes midnight only its
        // evening part belongs to today; the rest is found below through the day before. For 18:00
        // to 02:00, 01:30 on Tuesday is minute 90, fails today's test of 1080 or later, and passes
        // as Monday's window because 90 < 120.
        if (close > open ? (minute >= open && minute < close) : minute >= open)
            return true;
    }
    // An overnight window of the day before may still be running.
    if (window((today + 6) % 7, open, close) && close < open && minute < close)
        return true;
    return false;
}

// Seconds of the window from start to end that fall inside the band. A band past midnight belongs
// to the day it begins on: for 18:30 to 07:30 and a stay from 06:00 to 09:00 on Tuesday, Monday's
// period supplies 5400 seconds and Tuesday's none.
Seconds bandSeconds(const RateBand& band, Seconds start, Seconds end) {
    static const char* const kDayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // A band without both times, or an empty or reversed window, covers nothing.
    if (!band.startTime || !band.endTime || end <= start)
        return 0;
    const int from = minutesOf(*band.startTime), to = minutesOf(*band.endTime);
    Seconds inside = 0;
    // Each day's period, from the day before the window (a period past midnight) to its last day.
    for (Seconds midnight = regionMidnight(start - 86400); midnight < end;
         midnight = regionMidnight(midnight + 36 * 3600)) {
        // The weekday is read near noon, and the loop steps by 36 hours before rounding down to
        // midnight, so a day of 23 or 25 hours neither repeats nor skips a date.
        const char* day = kDayNames[regionWeekday(midnight + 12 * 3600)];
        if (std::find(band.days.begin(), band.days.end(), day) == band.days.end())
            continue;
        // The band's times are the clocks' times, also on the days of 23 and 25 hours.
        const Seconds a = regionWallTime(midnight, from * 60);
        // An end at or before the start lies on the next day, so 00:00 to 00:00 spans a full day.
        const Seconds b = regionWallTime(midnight, (to > from ? 0 : 86400) + to * 60);
        // The overlap is negative when the period and the window do not meet, and must then count
        // as zero rather than reduce the sum.
        inside += std::max<Seconds>(0, std::min(end, b) - std::max(start, a));
    }
    return inside;
}

// Price of a stay, rounded to cents. Street segments are charged from their rate bands, car parks
// from hourly, dailyMax and earlyBird; the bands of a car park are not read here.
double Region::costFor(const Parking& p, Seconds start, Seconds end) const {
    // A window without length is priced as one hour instead of nothing.
    if (end <= start)
        end = start + 3600;
    const double hours = std::ceil(static_cast<double>(end - start) / 3600.0);
    if (!p.offStreet) {
        // A street is paid by the hour for the time the window spends in its paid bands, pro rata,
        // at the prices those bands publish; the rest of the window is free.
        double cost = 0;
        // Only the first price of a band counts, and it must be a price per hour. A stay from
        // 17:00 to 19:30 on a Monday at 4.00 pays 4.00 * 5400 / 3600 = 6.00 for the time up to
        // 18:30, and the free evening band adds 0. Bands that overlap would both be charged.
        for (const RateBand& band : p.bands)
            if (!band.prices.empty() && band.startTime && band.endTime)
                cost +=
                    band.prices.front().second * static_cast<double>(bandSeconds(band, start, end)) / 3600.0;
        return std::round(cost * 100.0) / 100.0;
    }
    // Started hours are charged in full, capped by one daily maximum per started 24 hours. At 6.00
    // an hour and 30.00 a day, 7 hours cost min(42, 30) = 30.00 and 25 hours cost min(150, 60) =
    // 60.00.
    double cost = std::min(p.hourly * hours, p.dailyMax * std::ceil(hours / 24.0));
    if (p.earlyBird > 0) {
        const Seconds local = start + regionOffsetSeconds(start);
        const int minute = static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
        // The early bird price needs a weekday entry from 06:00 up to, but not including, 09:30
        // and a stay of at most 14 started hours. It applies only when it is cheaper than the
        // ordinary price.
        if (regionWeekday(start) < 5 && minute >= 6 * 60 && minute < 9 * 60 + 30 && hours <= 14)
            cost = std::min(cost, p.earlyBird);
    }
    return std::round(cost * 100.0) / 100.0;
}

namespace {

double lengthOf(Vec2 v) {
    return std::hypot(v.x, v.y);
}

// Shortest run between two nodes over the streets open to cars, weighted so that a line keeps to
// the bigger streets: trains and trams to arterials, buses to arterials and main streets.
std::vector<int> lineRoute(const Region& r, int from, int to, const std::string& mode) {
    // Cost per metre by street class. With 6.0 for the smallest streets, a tram or train accepts
    // up to six times the distance on arterials to avoid them. The factors must stay positive, or
    // the search below could settle a node too early.
    auto weight = [&](StreetClass c) {
        switch (c) {
        case StreetClass::Arterial:
            return 1.0;
        case StreetClass::Main:
            return mode == "bus" ? 1.0 : mode == "tram" ? 1.3 : 1.8;
        default:
            return mode == "bus" ? 1.7 : 6.0;
        }
    };
    // Dijkstra's algorithm: cost holds the cheapest known way to each node and via the node before
    // it on that way. The result runs from the start to the target with both included, and is
    // empty when the target cannot be reached.
    std::vector<double> cost(r.nodes.size(), std::numeric_limits<double>::infinity());
    std::vector<int> via(r.nodes.size(), -1);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    cost[static_cast<size_t>(from)] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [c, n] = queue.top();
        queue.pop();
        // A node's cost is final once it leaves the queue, so the search can stop here.
        if (n == to)
            break;
        // The queue is not updated in place; a node that was improved later is still in it with
        // its older, higher cost, and that entry is dropped.
        if (c > cost[static_cast<size_t>(n)])
            continue;
        for (int ei : r.adjacency[static_cast<size_t>(n)]) {
            const StreetEdge& e = r.edges[static_cast<size_t>(ei)];
            if (!e.car)
                continue;
            const int m = e.a == n ? e.b : e.a;
            const double nc = c + e.length * weight(r.streets[static_cast<size_t>(e.street)].cls);
            if (nc < cost[static_cast<size_t>(m)]) {
                cost[static_cast<size_t>(m)] = nc;
                via[static_cast<size_t>(m)] = n;
                queue.push({nc, m});
            }
        }
    }
    std::vector<int> path;
    if (!std::isfinite(cost[static_cast<size_t>(to)]))
        return path;
    // Walks back from the target; the start keeps its via of -1, which ends the loop.
    for (int n = to; n >= 0; n = via[static_cast<size_t>(n)])
        path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

// Distance from p to the segment a-b, in metres of the local frame.
double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d{b.x - a.x, b.y - a.y};
    const double len2 = d.x * d.x + d.y * d.y;
    // The position of the closest point along the segment, held between its ends. With a at (0, 0)
    // and b at (10, 0), the point (5, 3) is 3 away, while (14, 3) is measured to b and is 5 away.
    // A segment without length is treated as the point a.
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0) : 0.0;
    return lengthOf({p.x - (a.x + d.x * t), p.y - (a.y + d.y * t)});
}

} // namespace

// The order of the steps matters: stop ids, place ids and line indexes are handed out by position,
// so moving or inserting a step renumbers whatever comes after it.
Region generateRegion(const std::string& flavour) {
    Region r;
    r.flavour = flavour;
    r.frame.centre = flavourCentre(flavour).value_or(LatLng{-37.8124517, 144.9595111});
    const bool sydney = flavour == "zelvi";
    r.state = sydney ? "NSW" : "VIC";
    r.postcode = sydney ? "2000" : "3000";

    // The layout's nodeXY and the region's nodes and adjacency share one numbering, which the
    // helpers below rely on when they pass a node index from one to the other.
    const CityLayout layout = buildCityLayout(r);
    r.indexStreets();
    for (const District& d : layout.districts)
        r.suburbs.push_back({d.name, r.frame.toLatLng(d.centre.x, d.centre.y)});
    const double extent = layout.extent;
    auto xyOf = [&](int node) { return layout.nodeXY[static_cast<size_t>(node)]; };
    auto toLatLng = [&](Vec2 p) { return r.frame.toLatLng(p.x, p.y); };
    auto suburbOf = [&](Vec2 p) { return layout.suburbOf(p); };
    auto streetOf = [&](int edge) -> const Street& {
        return r.streets[static_cast<size_t>(r.edges[static_cast<size_t>(edge)].street)];
    };
    // Three or more drivable edges make a crossing; a bend or a continuing street has two.
    auto carEdges = [&](int node) {
        int n = 0;
        for (int ei : r.adjacency[static_cast<size_t>(node)])
            n += r.edges[static_cast<size_t>(ei)].car ? 1 : 0;
        return n;
    };
    // The crossing of roads nearest to p.
    auto junctionNear = [&](Vec2 p) {
        // Node 0 is returned if the region has no crossing at all. The distance is tested first,
        // so edges are counted only for nodes that would improve the result.
        int best = 0;
        double bestD = 1e300;
        for (size_t i = 0; i < layout.nodeXY.size(); ++i) {
            const double d = lengthOf({layout.nodeXY[i].x - p.x, layout.nodeXY[i].y - p.y});
            if (d < bestD && carEdges(static_cast<int>(i)) >= 3) {
                bestD = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    };
    // The biggest street at a node other than `except`: the cross street of a corner.
    auto crossStreet = [&](int node, const std::string& except) {
        // Relies on StreetClass listing bigger streets first, so a lower value wins; equal classes
        // keep the first one found. Getting `except` back means that there is no other street
        // here, which stopFor tests for.
        const Street* best = nullptr;
        for (int ei : r.adjacency[static_cast<size_t>(node)]) {
            const Street& s = streetOf(ei);
            if (s.name != except && (!best || static_cast<int>(s.cls) < static_cast<int>(best->cls)))
                best = &s;
        }
        return best ? best->name : except;
    };
    // The nearest street other than `except` along the streets from a node, for naming a place
    // on a stretch without a corner of its own.
    auto streetNear = [&](int node, const std::string& except) {
        // Breadth-first search over the street graph, so nearest means fewest edges, not metres.
        // It expands at most 64 nodes and returns `except` when they show no other street; paths
        // are walked along but never used as a name.
        std::vector<int> queue{node};
        std::set<int> seen{node};
        for (size_t i = 0; i < queue.size() && i < 64; ++i)
            for (int ei : r.adjacency[static_cast<size_t>(queue[i])]) {
                const Street& s = streetOf(ei);
                if (s.name != except && s.cls != StreetClass::Path)
                    return s.name;
                const StreetEdge& e = r.edges[static_cast<size_t>(ei)];
                const int next = e.a == queue[i] ? e.b : e.a;
                if (seen.insert(next).second)
                    queue.push_back(next);
            }
        return except;
    };
    // The house number of the spot `at` on a street, as the street's numbering gives it.
    auto numberOn = [&](const std::string& street, Vec2 at) {
        const int s = r.findStreet(street);
        return s < 0 ? 1 : r.houseNumberAt(s, toLatLng(at));
    };
    auto addressOf = [&](const std::string& street, Vec2 at) {
        return std::to_string(numberOn(street, at)) + " " + street + ", " + suburbOf(at) + " " + r.state +
               " " + r.postcode;
    };
    // The shared centre of the network: it is the node that both train lines are sent through and
    // that stationName calls Central.
    const int centralNode = junctionNear({0, 0});

    // Transport lines along the streets. Stops of the same type at the same corner are shared.
    std::map<std::pair<std::string, int>, int> stopAt;
    // The names given so far. stopFor must add each new station name, or stationName would hand
    // out the same one again.
    std::set<std::string> stationNames;
    auto stationName = [&](int node, const std::string& street) {
        if (node == centralNode)
            return std::string("Central");
        // Tries the suburb, then the first word of the cross street, then both together. A second
        // station in a suburb, at King Street, becomes King; if that is taken too, it gets the
        // suburb followed by King.
        std::string name = suburbOf(xyOf(node));
        const std::string cross = crossStreet(node, street);
        const std::string root = cross.substr(0, cross.find(' '));
        if (stationNames.count(name))
            name = root;
        if (stationNames.count(name))
            name = suburbOf(xyOf(node)) + " " + root;
        return name;
    };
    auto stopFor = [&](const Line& line, const std::string& type, int node, const std::string& street,
                       bool stations) {
        // Keyed by type and corner, so two tram lines meeting there share one stop while a bus
        // stop at the same corner is separate. A shared stop keeps the name, mode and address that
        // the first line gave it.
        auto key = std::make_pair(type, node);
        if (auto it = stopAt.find(key); it != stopAt.end())
            return it->second;
        Stop s;
        // The ids count from 1 and the indexes from 0: the stop at index 0 is S0001.
        s.id = fmt2("S%04d", static_cast<int>(r.stops.size()) + 1);
        const std::string cross = crossStreet(node, street);
        s.name = stations          ? stationName(node, street)
                 : cross != street ? street + " / " + cross
                                   : street + " near " + streetNear(node, street);
        if (stations)
            stationNames.insert(s.name);
        s.type = type;
        s.mode = line.mode;
        s.node = node;
        s.pos = r.nodes[static_cast<size_t>(node)].pos;
        s.address = addressOf(street, xyOf(node));
        r.stops.push_back(s);
        stopAt[key] = static_cast<int>(r.stops.size()) - 1;
        return static_cast<int>(r.stops.size()) - 1;
    };
    // Computes the running times and registers the line. It needs shape, stops and stopShapeIndex
    // filled in, with the indexes rising along the shape, and it moves the line away, so the
    // caller must not read the line afterwards.
    auto finishLine = [&](Line& line, double speed, int dwell) {
        // Times between stops follow the line's course.
        std::vector<double> along{0};
        for (size_t i = 1; i < line.shape.size(); ++i)
            along.push_back(along.back() + distanceMeters(line.shape[i - 1], line.shape[i]));
        line.offsets = {0};
        int t = 0;
        for (size_t i = 1; i < line.stops.size(); ++i) {
            const double d = along[static_cast<size_t>(line.stopShapeIndex[i])] -
                             along[static_cast<size_t>(line.stopShapeIndex[i - 1])];
            // Each hop is its length along the shape over the speed, plus the dwell time. A train
            // hop of 1000 metres at 16 metres a second takes 63 seconds after rounding, plus 40,
            // so 103.
            t += static_cast<int>(std::lround(d / speed)) + dwell;
            line.offsets.push_back(t);
        }
        // Taken before the line is appended, so it is the position the line is about to get.
        const int index = static_cast<int>(r.lines.size());
        for (int s : line.stops) {
            auto& ls = r.stops[static_cast<size_t>(s)].lines;
            if (std::find(ls.begin(), ls.end(), index) == ls.end())
                ls.push_back(index);
        }
        r.lines.push_back(std::move(line));
    };
    // Joins the waypoints along the streets, removes loops, picks the stops and hands over to
    // finishLine. The line is passed by value, so disruptions and delays must be set on it before
    // the call.
    auto addLine = [&](Line line, const std::vector<Vec2>& waypoints, double spacing, const std::string& type,
                       double speed, int dwell, bool stations) {
        std::vector<int> path;
        int previous = -1;
        for (const Vec2& w : waypoints) {
            const int node = w.x == 0 && w.y == 0 ? centralNode : junctionNear(w);
            if (previous >= 0 && node != previous) {
                std::vector<int> leg = lineRoute(r, previous, node, line.mode);
                // Each leg begins with the node that ended the one before, so that node is left
                // out except on the first leg.
                path.insert(path.end(), leg.begin() + (path.empty() ? 0 : 1), leg.end());
            }
            previous = node;
        }
        // A line never passes the same corner twice: loops and spurs at the waypoints go.
        std::vector<int> simple;
        std::map<int, size_t> at;
        for (int n : path) {
            // On returning to a corner, the path is cut back to its first visit: A B C D B E
            // becomes A B E. The dropped corners also leave the map, so the line may still pass
            // them later. Neighbours in the result remain joined by an edge, which the street
            // lookup further down depends on.
            if (auto it = at.find(n); it != at.end()) {
                for (size_t i = it->second + 1; i < simple.size(); ++i)
                    at.erase(simple[i]);
                simple.resize(it->second + 1);
                continue;
            }
            at[n] = simple.size();
            simple.push_back(n);
        }
        // A line that shrinks to a single corner is not added at all.
        if (simple.size() < 2)
            return;
        line.path = simple;
        for (int n : simple)
            line.shape.push_back(r.nodes[static_cast<size_t>(n)].pos);
        // Stops at corners about `spacing` apart, and at both ends.
        std::vector<size_t> calls;
        // Metres since the last call. Trams, with a spacing of 380, stop at the first crossing
        // from 380 metres on, or at any node from 684 metres on if no crossing comes.
        double run = 0;
        for (size_t i = 0; i < simple.size(); ++i) {
            if (i > 0)
                run += distanceMeters(line.shape[i - 1], line.shape[i]);
            const bool last = i + 1 == simple.size();
            const bool corner = carEdges(simple[i]) >= 3;
            const bool central = stations && simple[i] == centralNode; // every train calls at Central
            if (!(i == 0 || last || central || (run >= spacing && corner) || run >= 1.8 * spacing))
                continue;
            // A stop just short of the terminus or of Central gives way to it.
            if ((last || central) && run < 0.35 * spacing && calls.size() > 1)
                calls.pop_back();
            // The index is a position in simple, and so in shape as well, because both have one
            // entry per corner.
            calls.push_back(i);
            run = 0;
        }
        for (size_t i : calls) {
            // The street a stop is named after is the one the line arrives on; the first stop has
            // no arrival and uses the edge it leaves by.
            const int e = r.edgeBetween(simple[i], simple[i == 0 ? 1 : i - 1]);
            const std::string street = e >= 0 ? streetOf(e).name : std::string();
            line.stops.push_back(stopFor(line, type, simple[i], street, stations));
            line.stopShapeIndex.push_back(static_cast<int>(i));
        }
        finishLine(line, speed, dwell);
    };
    // Three points across the region: in at one side, past the centre at `offset`, out the other.
    auto across = [&](double bearing, double offset) {
        // The bearing is an angle from the x axis and a positive offset lies to the left of that
        // direction. Bearing 0 with offset 250 gives (0.9 * extent, 250), (0, 250) and (-0.9 *
        // extent, 250).
        const double rad = bearing * 3.14159265358979323846 / 180.0;
        const Vec2 d{std::cos(rad), std::sin(rad)}, n{-d.y, d.x};
        const double reach = 0.9 * extent;
        return std::vector<Vec2>{{d.x * reach + n.x * offset, d.y * reach + n.y * offset},
                                 {n.x * offset, n.y * offset},
                                 {-d.x * reach + n.x * offset, -d.y * reach + n.y * offset}};
    };
    // A whole number of degrees from -20 to 19, fixed per flavour. It turns the trams one way and
    // the day buses the other.
    const double turn = static_cast<double>(stableHash(flavour, 5) % 40) - 20.0;

    // The ids in disruptionIds must match the entries of r.disruptions further down, as they are
    // what links a line to its disruption.
    Line t1{"T1", "Northern", "#0072CE", "train", false, 8};
    t1.disruptionIds = {"D3"};
    addLine(t1, {{-0.15 * extent, -0.9 * extent}, {0, 0}, {0.2 * extent, 0.9 * extent}}, 1000,
            "train_station", 16.0, 40, true);
    Line t2{"T2", "Eastern", "#6F2C91", "train", false, 10};
    addLine(t2, {{-0.9 * extent, 0.05 * extent}, {0, 0}, {0.9 * extent, -0.1 * extent}}, 1000,
            "train_station", 16.0, 40, true);
    // Reads the line just added, so this must directly follow T2. The first stop of T2 gets its
    // own type, and the loop that lists stations as places accepts that type too.
    const int tarni = r.lines.back().stops.front();
    r.stops[static_cast<size_t>(tarni)].type = "tarni_station";

    const std::array<std::pair<const char*, double>, 4> trams = {
        {{"11", 250}, {"19", -300}, {"48", 420}, {"96", -150}}};
    for (size_t i = 0; i < trams.size(); ++i) {
        Line l{std::string("TR") + trams[i].first, trams[i].first, "#78BE20", "tram", false, 8};
        if (std::string(trams[i].first) == "19") {
            l.disruptionIds = {"D1"};
            l.delaySeconds = 240;
        }
        addLine(l, across(30 + 45.0 * static_cast<double>(i) + turn, trams[i].second), 380, "tram_stop", 6.0,
                20, false);
    }
    for (size_t i = 0; i < 8; ++i) {
        const std::string name = std::to_string(200 + i);
        Line l{"B" + name, name, i % 2 ? "#FF8200" : "#E35205", "bus", false, 12};
        if (name == "203") {
            l.disruptionIds = {"D2"};
            l.delaySeconds = 420;
        }
        // Even buses pass on one side of the centre and odd ones on the other, each further out
        // than the last: 203 has i = 3 and an offset of -(700 + 390) = -1090.
        const double offset = (i % 2 ? -1.0 : 1.0) * (700.0 + 130.0 * static_cast<double>(i));
        addLine(l, across(10 + 22.5 * static_cast<double>(i) - turn, offset), 300, "bus_stop", 7.0, 15,
                false);
    }
    // The night flag selects the half-hourly timetable in tripStarts. The separate stop type gives
    // the line its own stops even at corners where day buses call.
    Line night{"N1", "N1", "#1B1B6F", "bus", true, 30};
    addLine(night, across(100 + turn, 350), 650, "night_bus_stop", 8.0, 10, false);

    // The ferry runs on the water between wharves off the banks.
    {
        const Waterway& w = layout.water;
        // Finds the stretch of water inside the region. If no point of it lies inside, last stays
        // below first, no wharf is placed and the ferry is left out.
        double first = 1e300, last = -1e300;
        for (size_t i = 0; i < w.centre.size(); ++i)
            if (std::fabs(w.centre[i].x) < 0.8 * extent && std::fabs(w.centre[i].y) < 0.8 * extent) {
                first = std::min(first, w.station[i]);
                last = std::max(last, w.station[i]);
            }
        Line ferry{"F1", "F1", "#00A3AD", "ferry", false, 20};
        std::set<std::string> wharfNames;
        std::vector<double> stations;
        // Four wharves in the middle of four equal parts: on a stretch of 8000 metres they lie
        // 1000, 3000, 5000 and 7000 metres from its start.
        for (int k = 0; k < 4 && last > first; ++k)
            stations.push_back(first + (last - first) * (k + 0.5) / 4.0);
        for (size_t k = 0; k < stations.size(); ++k) {
            const double half = w.nearest(w.pointAt(stations[k], 0)).halfWidth;
            // In a harbour the wharves alternate between the shores, so the ferry crosses;
            // elsewhere they keep to one bank.
            const double side = w.harbour ? (k % 2 ? -1.0 : 1.0) : 1.0;
            const Vec2 at = w.pointAt(stations[k], side * (half - (w.harbour ? 35.0 : 15.0)));
            if (k > 0) // along the middle of the water from the previous wharf
                for (size_t i = 0; i < w.centre.size(); ++i)
                    if (w.station[i] > stations[k - 1] + 20 && w.station[i] < stations[k] - 20)
                        ferry.shape.push_back(toLatLng(w.centre[i]));
            Stop s;
            s.id = fmt2("S%04d", static_cast<int>(r.stops.size()) + 1);
            // The wharf floats off the bank, and this node ties it to the street network.
            s.node = r.nearestNode(toLatLng(at));
            // Named after the street that leads down to it; the bank road is a wharf's address.
            const std::string street = streetOf(r.adjacency[static_cast<size_t>(s.node)].front()).name;
            const std::string lead = streetNear(s.node, street);
            s.name = lead.substr(0, lead.find(' ')) + " Wharf";
            // insert reports whether the name was new. A repeated name falls back to the suburb,
            // and if that is taken too, the wharf's number is added.
            if (!wharfNames.insert(s.name).second) {
                s.name = suburbOf(at) + " Wharf";
                if (!wharfNames.insert(s.name).second)
                    s.name += " " + std::to_string(k + 1);
            }
            s.type = "ferry_stop";
            s.mode = "ferry";
            s.pos = toLatLng(at);
            s.address = "Wharf " + std::to_string(k + 1) + ", " + street + ", " + suburbOf(at) + " " +
                        r.state + " " + r.postcode;
            // Both this index and the stop index below are taken before the matching push_back, so
            // they point at the wharf itself. The centre points added earlier lie between the
            // wharves, and finishLine thus measures along the water.
            ferry.stopShapeIndex.push_back(static_cast<int>(ferry.shape.size()));
            ferry.shape.push_back(s.pos);
            ferry.stops.push_back(static_cast<int>(r.stops.size()));
            r.stops.push_back(s);
        }
        // The ferry skips addLine, so its path stays empty: it has a shape but no street nodes.
        if (ferry.stops.size() >= 2)
            finishLine(ferry, 5.0, 60);
    }

    // Disruptions name the streets of the lines they touch.
    auto streetAtMiddle = [&](const std::string& lineId) {
        // Gives the street at the middle of a line's path and the street crossing it there. Lines
        // from addLine have at least two nodes, so mid is at least 1 and mid - 1 exists; a line
        // with an empty path, such as the ferry, must not be passed in.
        const int li = r.findLine(lineId);
        if (li < 0)
            return std::pair<std::string, std::string>{"the route", "a nearby street"};
        const std::vector<int>& path = r.lines[static_cast<size_t>(li)].path;
        const size_t mid = path.size() / 2;
        const int e = r.edgeBetween(path[mid], path[mid - 1]);
        const std::string street = e >= 0 ? streetOf(e).name : std::string("the route");
        return std::pair<std::string, std::string>{street, crossStreet(path[mid], street)};
    };
    // Must come after the lines are built, since the texts of the disruptions quote their streets.
    const auto [d1Street, d1Via] = streetAtMiddle("TR19");
    const auto [d2Street, d2Via] = streetAtMiddle("B203");
    r.disruptions = {
        {"D1", "Tram 19 diverted",
         "Works on " + d1Street + ": trams 19 run via " + d1Via + " until further notice.",
         "https://example.org/disruptions/D1"},
        {"D2", "Delays on route 203", "Road works on " + d2Street + " cause delays of up to 10 minutes.",
         "https://example.org/disruptions/D2"},
        {"D3", "Lifts out of service",
         "Lifts are out of service at stations of the Northern line; use the ramps.", ""},
    };
    // Each station of a line with lift works names itself and its own street.
    for (Disruption& d : r.disruptions) {
        if (d.id != "D3")
            continue;
        for (const Line& l : r.lines) {
            if (std::find(l.disruptionIds.begin(), l.disruptionIds.end(), d.id) == l.disruptionIds.end())
                continue;
            // The texts are keyed by stop id, so a station shared with another line, such as
            // Central, has one entry.
            for (int si : l.stops) {
                const Stop& s = r.stops[static_cast<size_t>(si)];
                d.descriptionAtStop[s.id] = "The lifts at " + s.name +
                                            " are out of service; use the ramps on " +
                                            crossStreet(s.node, "") + ".";
            }
        }
    }

    // Each line gets two patterns side by side, so line li owns patterns 2 * li and 2 * li + 1,
    // direction 0 first.
    for (size_t li = 0; li < r.lines.size(); ++li) {
        const Line& l = r.lines[li];
        Pattern fwd{static_cast<int>(li), 0, l.stops, l.offsets};
        Pattern bwd{static_cast<int>(li), 1, {}, {}};
        const int total = l.offsets.empty() ? 0 : l.offsets.back();
        for (size_t i = l.stops.size(); i-- > 0;) {
            bwd.stops.push_back(l.stops[i]);
            // Mirrors the times: offsets 0, 103, 250 become 0, 147, 250 for the way back.
            bwd.offsets.push_back(total - l.offsets[i]);
        }
        r.patterns.push_back(std::move(fwd));
        r.patterns.push_back(std::move(bwd));
    }

    // Walking transfers between nearby stops.
    r.transfers.resize(r.stops.size());
    // Runs after the ferry so that the wharves take part too. Each close pair is entered from both
    // sides, as a transfer is looked up by the stop it starts from.
    for (size_t a = 0; a < r.stops.size(); ++a)
        for (size_t b = 0; b < r.stops.size(); ++b) {
            if (a == b)
                continue;
            // The straight distance is stretched by 1.3 for the way round, and 30 seconds are
            // added: 200 metres apart counts as a walk of 260.
            const double d = distanceMeters(r.stops[a].pos, r.stops[b].pos);
            if (d <= 260)
                r.transfers[a].push_back(
                    {static_cast<int>(b), static_cast<int>(std::lround(d * 1.3 / kWalkSpeed)) + 30});
        }

    // A point beside an edge: `t` of the way along it, `off` metres to its left.
    auto beside = [&](const StreetEdge& e, double t, double off) {
        // Left is seen when going from e.a to e.b, and a negative `off` means the right. On an
        // edge from (0, 0) to (100, 0), t = 0.5 and off = 30 give (50, 30). The lower bound on the
        // length avoids dividing by zero.
        const Vec2 a = xyOf(e.a), b = xyOf(e.b);
        const Vec2 d{b.x - a.x, b.y - a.y};
        const double len = std::max(1e-9, lengthOf(d));
        return Vec2{a.x + d.x * t - d.y / len * off, a.y + d.y * t + d.x / len * off};
    };
    auto clearOfStreets = [&](Vec2 p, double clearance) {
        // The edge that a car park stands beside is tested as well, so the clearance asked for
        // must be less than the distance from it: 18 against 30 below.
        for (const StreetEdge& e : r.edges)
            if (distanceToSegment(p, xyOf(e.a), xyOf(e.b)) < clearance)
                return false;
        return true;
    };

    // Car parks: beside main and minor streets, off the water and out of the parks.
    const char* const parkNames[] = {"Central", "Market", "Riverside", "Harbour", "Station",  "Gallery",
                                     "Plaza",   "Arcade", "Civic",     "Quarter", "Exchange", "Lanes"};
    // Positions already used, against which each new car park is checked for a distance of more
    // than 150 metres.
    std::vector<Vec2> carParks;
    for (int i = 0; i < 40; ++i) {
        std::uint64_t h = 0;
        int edge = -1;
        Vec2 at{};
        for (int attempt = 0; attempt < 500 && edge < 0; ++attempt) {
            // The attempt number is part of the text, so each try draws another edge. The hash of
            // the accepted try stays in h and supplies the phone number, bays and prices below;
            // changing the filters therefore changes those as well.
            h = stableHash("carpark" + std::to_string(i) + "/" + std::to_string(attempt), 7);
            const int candidate = static_cast<int>(h % r.edges.size());
            const StreetEdge& e = r.edges[static_cast<size_t>(candidate)];
            const StreetClass cls = r.streets[static_cast<size_t>(e.street)].cls;
            if (!e.car || e.bridge || e.length < 70 || cls == StreetClass::Arterial)
                continue;
            // The first dozen gather round the centre, where the car parks are busiest.
            const Vec2 p = beside(e, 0.5, ((h >> 40) % 2 ? 1 : -1) * 30.0);
            if (i < 12 && lengthOf(p) > 1500)
                continue;
            if (std::fabs(p.x) > 0.9 * extent || std::fabs(p.y) > 0.9 * extent ||
                layout.water.contains(p, 15) || layout.inPark(p) || !clearOfStreets(p, 18))
                continue;
            bool apart = true;
            for (const Vec2& other : carParks)
                apart = apart && lengthOf({other.x - p.x, other.y - p.y}) > 150;
            if (!apart)
                continue;
            edge = candidate;
            at = p;
        }
        // If no try fits, the position remains the centre and edge 0 lends its street, so there
        // are 40 car parks in any case.
        carParks.push_back(at);
        const std::string& street = streetOf(std::max(edge, 0)).name;
        Parking p;
        p.id = fmt2("CP%03d", i + 1);
        p.offStreet = true;
        // The names repeat after twelve, with a number from the second round on: i = 12 is Central
        // Car Park 2.
        p.name = std::string(parkNames[i % 12]) + " Car Park" + (i >= 12 ? fmt2(" %d", i / 12 + 1) : "");
        p.suburb = suburbOf(at) + " " + r.state + " " + r.postcode;
        p.address = std::to_string(numberOn(street, at)) + " " + street;
        // Every fifth car park has no number to call.
        if (i % 5 != 3)
            p.phone = fmt2("03 9%03d ", static_cast<int>((h >> 20) % 1000)) +
                      fmt2("%04d", static_cast<int>((h >> 30) % 10000));
        p.pos = toLatLng(at);
        p.bays = 80 + static_cast<int>((h >> 24) % 600);
        p.liveData = i % 5 != 4;
        p.hourly = 4.0 + static_cast<double>((h >> 12) % 8);
        p.dailyMax = 25.0 + static_cast<double>((h >> 14) % 30);
        // Zero stands for no early bird price, both in costFor and for the band added below.
        p.earlyBird = i % 3 == 0 ? 14.0 + static_cast<double>((h >> 18) % 8) : 0;
        p.clearance = 1.9 + 0.1 * static_cast<double>((h >> 28) % 7);
        // From 0.60 to 1.29; above about 1.1 the car park can fill up completely at weekday noon.
        p.busyness = 0.6 + static_cast<double>((h >> 32) % 70) / 100.0;
        // The four kinds of hours take different ways through isOpen: equal times for the whole
        // day, a missing day for closed, a window past midnight and an ordinary one.
        switch (i % 4) {
        case 0: // open all day, every day
            for (const char* d : kDayCodes)
                p.hours[d] = {"00:00", "00:00"};
            p.hours["holiday"] = {"00:00", "00:00"};
            break;
        case 1: // business hours, closed on Sundays
            for (int d = 0; d < 5; ++d)
                p.hours[kDayCodes[d]] = {"06:00", "22:00"};
            p.hours["sat"] = {"08:00", "20:00"};
            break;
        case 2: // evenings and nights, past midnight
            for (const char* d : kDayCodes)
                p.hours[d] = {"18:00", "02:00"};
            break;
        default:
            for (const char* d : kDayCodes)
                p.hours[d] = {"07:00", "23:00"};
            p.hours["holiday"] = {"09:00", "17:00"};
            p.hours["other"] = {"10:00", "16:00"};
            break;
        }
        RateBand hourly{"Hourly",
                        std::nullopt,
                        std::string("00:00"),
                        std::string("00:00"),
                        {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                        {}};
        // The same formula as in costFor, so the price list and the computed cost agree: 10.00 an
        // hour with a maximum of 26.00 lists 10.00, 20.00 and 26.00. A change to one needs the
        // same change in the other.
        for (int hrs : {1, 2, 3})
            hourly.prices.push_back(
                {fmt2(hrs == 1 ? "%d hr" : "%d hrs", hrs), std::min(p.hourly * hrs, p.dailyMax)});
        hourly.prices.push_back({"Daily max", p.dailyMax});
        p.bands.push_back(hourly);
        if (p.earlyBird > 0)
            p.bands.push_back({"Early bird",
                               std::string("Enter 06:00-09:30, exit after 15:00"),
                               std::string("06:00"),
                               std::string("19:00"),
                               {"Mon", "Tue", "Wed", "Thu", "Fri"},
                               {{"Flat rate", p.earlyBird}}});
        if (i % 4 == 2)
            p.bands.push_back({"Night flat rate, in after 6pm and out by 2am the next morning",
                               std::nullopt,
                               std::string("18:00"),
                               std::string("02:00"),
                               {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                               {{"Flat rate", 12.0}}});
        p.facilities = {"CCTV"};
        if (i % 2 == 0)
            p.facilities.push_back("EV charging on level 1: ask at the office for a charging card");
        if (i % 3 == 1)
            p.facilities.push_back("Accessible parking");
        p.bookingUrl = i % 3 == 0 ? "https://example.org/book/" + p.id : "";
        p.websiteUrl = "https://example.org/parking/" + p.id;
        r.parking.push_back(std::move(p));
    }
    // Metered street segments: pieces of main streets and arterials, along one side of the street.
    std::set<int> metered;
    // The first 20 segments lie within 1400 metres of the centre, the others within 0.85 of the
    // extent.
    for (int i = 0; i < 60; ++i) {
        std::uint64_t h = 0;
        int edge = -1;
        for (int attempt = 0; attempt < 2000 && edge < 0; ++attempt) {
            h = stableHash("onstreet" + std::to_string(i) + "/" + std::to_string(attempt), 11);
            const int candidate = static_cast<int>(h % r.edges.size());
            const StreetEdge& e = r.edges[static_cast<size_t>(candidate)];
            const StreetClass cls = r.streets[static_cast<size_t>(e.street)].cls;
            const Vec2 m = beside(e, 0.5, 0);
            // An edge carries at most one segment as long as tries succeed, because chosen edges
            // are kept in `metered` and refused here.
            if (!e.car || e.bridge || e.length < 90 || cls == StreetClass::Minor ||
                metered.count(candidate) || lengthOf(m) > (i < 20 ? 1400 : 0.85 * extent))
                continue;
            edge = candidate;
        }
        // When all tries fail, edge 0 is used, so the lookups below have a valid index.
        edge = std::max(edge, 0);
        metered.insert(edge);
        const StreetEdge& e = r.edges[static_cast<size_t>(edge)];
        Parking p;
        p.id = fmt2("OS%03d", i + 1);
        p.offStreet = false;
        p.name = streetOf(edge).name;
        p.suburb = suburbOf(beside(e, 0.5, 0)) + " " + r.state + " " + r.postcode;
        const double off = (i % 4 < 2) ? 6 : -6; // either side of the street
        // The house numbers the metered stretch runs past, on its side of the street.
        const int n1 = numberOn(p.name, beside(e, 0.2, off)), n2 = numberOn(p.name, beside(e, 0.8, off));
        // The numbering may run against the edge's direction, so the two numbers are put in rising
        // order.
        p.address = std::to_string(std::min(n1, n2)) + "-" + std::to_string(std::max(n1, n2)) + " " + p.name;
        const LatLng a = toLatLng(beside(e, 0.2, off)), b = toLatLng(beside(e, 0.8, off));
        // Every tenth segment is an area instead of a line: a strip from 6 to 12 metres beside the
        // street, whose ring ends on the point it began with.
        p.multiPolygon = i % 10 == 9;
        if (p.multiPolygon)
            p.shape = {a, b, toLatLng(beside(e, 0.8, off * 2)), toLatLng(beside(e, 0.2, off * 2)), a};
        else
            p.shape = {a, b};
        p.pos = {(a.lat + b.lat) / 2, (a.lng + b.lng) / 2};
        p.bays = 6 + static_cast<int>((h >> 16) % 20);
        p.liveData = i % 6 != 5;
        p.hourly = 3.0 + static_cast<double>((h >> 20) % 5);
        p.busyness = 0.7 + static_cast<double>((h >> 24) % 60) / 100.0;
        // The street is there to park in at any hour; the bands say when it is paid.
        for (const char* d : kDayCodes)
            p.hours[d] = {"00:00", "00:00"};
        // costFor multiplies the first price by the hours inside the band, so on a street that
        // price has to be per hour. On Sundays between 07:30 and 18:30 neither band applies, and
        // costFor adds nothing for that time.
        p.bands.push_back({"Meter",
                           std::string("2P"),
                           std::string("07:30"),
                           std::string("18:30"),
                           {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
                           {{"Per hour", p.hourly}}});
        p.bands.push_back({"After hours",
                           std::nullopt,
                           std::string("18:30"),
                           std::string("07:30"),
                           {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                           {{"Free", 0.0}}});
        r.parking.push_back(std::move(p));
    }

    // Places: landmarks at corners round the region, stations, parks and street addresses.
    struct Landmark {
        const char* name;
        const char* type;
        double reach; // how far from the centre, as a share of the region
    };
    const Landmark landmarks[] = {
        {"State Library", "location", 0.08},
        {"Town Hall", "location", 0.06},
        {"Art Gallery", "location", 0.2},
        {"Concert Hall", "location", 0.25},
        {"Stadium", "location", 0.5},
        {"University", "location", 0.45},
        {"Royal Hospital", "location", 0.3},
        {"Aquarium", "location", 0.3},
        {"Museum", "location", 0.15},
        {"Botanic Gardens", "location", 0.4},
        {"Harbour Bus Interchange", "transit_hub", 0.55},
        {"Eastgate Transit Hub", "transit_hub", 0.65},
        {"Airport Express Terminal", "airport", 0.85},
        {"Convention Centre", "location", 0.3},
        {"City Baths", "location", 0.2},
        {"Queen Market", "location", 0.12},
        {"Chinatown", "location", 0.1},
        {"Parliament House", "location", 0.14},
        {"Cathedral", "location", 0.07},
        {"Ice Arena", "location", 0.5},
        {"Observation Deck", "location", 0.1},
        {"Cinema Complex", "location", 0.35},
        {"Public Pool", "location", 0.6},
        {"Zoo", "location", 0.7},
        {"Riverside Market", "location", 0.3},
    };
    // Shared by all the calls of addPlace, so the ids run on from P0001 in the order in which
    // places are added.
    int placeNo = 1;
    auto addPlace = [&](const std::string& name, const std::string& type, LatLng pos,
                        const std::string& address) {
        r.places.push_back({fmt2("P%04d", placeNo++), name, address, type, pos});
    };
    {
        const int node = centralNode;
        const Vec2 at{xyOf(node).x + 20, xyOf(node).y + 20};
        addPlace("Central Station", "station", toLatLng(at), addressOf(crossStreet(node, ""), at));
    }
    const auto addLandmark = [&](const Landmark& l) {
        // Hashing the name alone gives a landmark the same bearing in every flavour; the junction
        // it lands on depends on the flavour's streets.
        const std::uint64_t h = stableHash(l.name, 13);
        const double bearing = static_cast<double>(h % 3600) / 10.0 * 3.14159265358979323846 / 180.0;
        const double reach = l.reach * extent;
        const int node = junctionNear({reach * std::cos(bearing), reach * std::sin(bearing)});
        const Vec2 at{xyOf(node).x + 20, xyOf(node).y + 20};
        addPlace(l.name, l.type, toLatLng(at), addressOf(crossStreet(node, ""), at));
    };
    for (const Landmark& l : landmarks)
        addLandmark(l);
    for (const Polygon& park : r.parks) {
        Vec2 c{};
        // The last point of the ring repeats the first, so it is left out and the sum is divided
        // by one less than the size. The result is the mean of the corners: (5, 5) for a square
        // from (0, 0) to (10, 10).
        for (size_t i = 0; i + 1 < park.ring.size(); ++i) {
            double x = 0, y = 0;
            r.frame.toXY(park.ring[i], x, y);
            c = {c.x + x / static_cast<double>(park.ring.size() - 1),
                 c.y + y / static_cast<double>(park.ring.size() - 1)};
        }
        // The middle of a park need not lie on a street, so the nearest node supplies the street
        // for the address.
        const int node = r.nearestNode(toLatLng(c));
        addPlace(park.name, "location", toLatLng(c), addressOf(crossStreet(node, ""), c));
    }
    for (const Stop& s : r.stops) {
        if (s.type != "train_station" && s.type != "tarni_station")
            continue;
        addPlace(s.name + " Station", "station", s.pos, s.address);
    }
    // A name with a letter beyond ASCII and an ampersand, which a query must carry escaped.
    addLandmark({"Café Amélie & Bakery", "location", 0.09});
    // Fills up with street addresses until P0300 is used. Skipped edges advance i but not placeNo,
    // so the loop needs at least one drivable edge that is not a bridge to come to an end.
    for (int i = 0; placeNo <= 300; ++i) {
        const std::uint64_t h = stableHash("address" + std::to_string(i), 3);
        const StreetEdge& e = r.edges[static_cast<size_t>(h % r.edges.size())];
        if (!e.car || e.bridge)
            continue;
        // Between 0.20 and 0.79 of the way along the edge, which keeps the address away from the
        // corners, and 10 metres to either side.
        const Vec2 at =
            beside(e, 0.2 + static_cast<double>((h >> 12) % 60) / 100.0, (h >> 20) % 2 ? 10 : -10);
        const std::string& street = r.streets[static_cast<size_t>(e.street)].name;
        addPlace(std::to_string(r.houseNumberAt(e.street, toLatLng(at))) + " " + street, "location",
                 toLatLng(at), suburbOf(at) + " " + r.state + " " + r.postcode);
    }
    // The water, named where it passes nearest the centre.
    {
        // pointAt with an offset of 0 lies on the middle line of the water, at the station nearest
        // the centre.
        const Vec2 at = layout.water.pointAt(layout.water.nearest({0, 0}).station, 0);
        addPlace(layout.water.name, "location", toLatLng(at),
                 suburbOf(at) + " " + r.state + " " + r.postcode);
    }
    return r;
}

} // namespace orvel::backend
