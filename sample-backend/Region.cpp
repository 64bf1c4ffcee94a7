#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvel::backend {

namespace {

constexpr int kGrid = 25;          // street lines in each direction
constexpr double kSpacing = 200.0; // metres between parallel streets
constexpr int kRiverRow = 4;       // the river runs between rows 4 and 5
constexpr double kWalkSpeed = 1.35;

const char* const kColumnNames[kGrid] = {
    "Abbott Street",  "Baker Street",    "Carlton Street",  "Dawson Street",  "Elizabeth Street",
    "Fitzroy Street", "Garden Street",   "Harbour Street",  "Irving Street",  "Jolimont Street",
    "Kerr Street",    "Lygon Street",    "Market Street",   "Napier Street",  "Oxford Street",
    "Palmer Street",  "Queen Street",    "Rowena Street",   "Spencer Street", "Tanner Street",
    "Union Street",   "Victoria Street", "Wellington Street", "York Street",  "Zetland Street"};
const char* const kRowNames[kGrid] = {
    "Albert Road",   "Bridge Road",   "Church Road",    "Drummond Road", "Esplanade Road",
    "River Road",    "Gore Road",     "Hoddle Road",    "Inkerman Road", "Johnston Road",
    "King Road",     "Lonsdale Road", "Collins Road",   "Montague Road", "Nicholson Road",
    "Orr Road",      "Park Road",     "Queensberry Road", "Rathdowne Road", "Sturt Road",
    "Toorak Road",   "Upton Road",    "Vere Road",      "Warrigal Road", "Young Road"};
const char* const kSuburbs[9] = {"Southbank", "Riverside", "Docklands", "Carlton", "Central",
                                 "Eastgate", "Northcote", "Hillside", "Parkville"};

int nodeIndex(int col, int row) { return row * kGrid + col; }
double gridX(int col) { return (col - kGrid / 2) * kSpacing; }
double gridY(int row) { return (row - kGrid / 2) * kSpacing; }

std::string suburbOf(int col, int row) {
    const int sx = std::clamp(col * 3 / kGrid, 0, 2);
    const int sy = std::clamp(row * 3 / kGrid, 0, 2);
    return kSuburbs[sy * 3 + sx];
}

std::string fmt2(const char* pattern, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

struct ParkRect {
    const char* name;
    int c0, c1, r0, r1; // inclusive node range of the park
};
const ParkRect kParks[3] = {{"Flagstaff Gardens", 14, 17, 14, 16},
                            {"Treasury Gardens", 3, 5, 16, 19},
                            {"Fawkner Park", 18, 20, 6, 8}};

bool inParkInterior(int col, int row, int col2, int row2) {
    for (const ParkRect& p : kParks) {
        auto inside = [&](int c, int r) { return c >= p.c0 && c <= p.c1 && r >= p.r0 && r <= p.r1; };
        if (inside(col, row) && inside(col2, row2) &&
            !((col == col2 && (col == p.c0 || col == p.c1)) || (row == row2 && (row == p.r0 || row == p.r1))))
            return true;
    }
    return false;
}

} // namespace

std::uint64_t stableHash(const std::string& text, std::uint64_t salt) {
    std::uint64_t h = 1469598103934665603ULL ^ (salt * 0x9E3779B97F4A7C15ULL);
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

Seconds estimatedDelay(const Line& line, Seconds tripStart) {
    if (line.delaySeconds <= 0)
        return 0;
    const std::uint64_t h = stableHash(line.id, static_cast<std::uint64_t>(tripStart));
    // Most trips of a disrupted line run late, a few run slightly early.
    if (h % 10 == 0)
        return -90;
    return static_cast<Seconds>(h % static_cast<std::uint64_t>(line.delaySeconds + 1));
}

std::optional<LatLng> flavourCentre(const std::string& flavour) {
    if (flavour == "orvel" || flavour == "pell")
        return LatLng{-37.8124517, 144.9595111};
    if (flavour == "zelvi")
        return LatLng{-33.8688, 151.2093};
    return std::nullopt;
}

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

int Region::findParking(const std::string& id, bool offStreet) const {
    for (size_t i = 0; i < parking.size(); ++i)
        if (parking[i].id == id && parking[i].offStreet == offStreet)
            return static_cast<int>(i);
    return -1;
}

const Disruption* Region::findDisruption(const std::string& id) const {
    for (const Disruption& d : disruptions)
        if (d.id == id)
            return &d;
    return nullptr;
}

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

double Region::elevationAt(LatLng p) const {
    double x = 0, y = 0;
    frame.toXY(p, x, y);
    // A hill north-east of the centre and gentle rolling ground elsewhere.
    const double hill = 45.0 * std::exp(-((x - 700) * (x - 700) + (y - 700) * (y - 700)) / (2 * 650.0 * 650.0));
    return 12.0 + hill + 6.0 * std::sin(x / 900.0) + 4.0 * std::cos(y / 700.0);
}

std::vector<int> Region::tripStarts(int lineIndex, int weekday) const {
    const Line& line = lines[static_cast<size_t>(lineIndex)];
    std::vector<int> starts;
    const bool weekend = weekday >= 5;
    if (line.night) {
        for (int t = 30 * 60; t <= 4 * 3600 + 30 * 60; t += 30 * 60)
            starts.push_back(t);
        return starts;
    }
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
        t += std::max(3, static_cast<int>(std::lround(line.baseHeadwayMin * factor))) * 60;
    }
    return starts;
}

double Region::occupancy(const Parking& p, Seconds at) const {
    const Seconds local = at + regionOffsetSeconds(at);
    const double hour = static_cast<double>(((local % 86400) + 86400) % 86400) / 3600.0;
    const bool weekend = regionWeekday(at) >= 5;
    double occ = weekend ? 0.1 + 0.5 * std::exp(-((hour - 14) / 3.0) * ((hour - 14) / 3.0))
                         : 0.15 + 0.75 * std::exp(-((hour - 12.5) / 3.5) * ((hour - 12.5) / 3.5));
    occ *= p.busyness;
    const std::uint64_t slot = static_cast<std::uint64_t>(at / 900);
    occ += (static_cast<double>(stableHash(p.id, slot) % 1000) / 1000.0 - 0.5) * 0.16;
    return std::clamp(occ, 0.0, 1.0);
}

int Region::freeBays(const Parking& p, Seconds at) const {
    const int taken = static_cast<int>(std::lround(occupancy(p, at) * p.bays));
    return std::max(0, p.bays - taken);
}

namespace {
int minutesOf(const std::string& hhmm) {
    if (hhmm.size() != 5)
        return 0;
    return ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) * 60 + (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
}
const char* const kDayCodes[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
} // namespace

bool Region::isOpen(const Parking& p, Seconds at) const {
    if (!p.offStreet || p.hours.empty())
        return true;
    const Seconds local = at + regionOffsetSeconds(at);
    const int minute = static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
    const int today = regionWeekday(at);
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
        if (open == close)
            return true;
        if (close > open ? (minute >= open && minute < close) : minute >= open)
            return true;
    }
    // An overnight window of the day before may still be running.
    if (window((today + 6) % 7, open, close) && close < open && minute < close)
        return true;
    return false;
}

double Region::costFor(const Parking& p, Seconds start, Seconds end) const {
    if (end <= start)
        end = start + 3600;
    const double hours = std::ceil(static_cast<double>(end - start) / 3600.0);
    if (!p.offStreet) {
        // Meters run Monday to Saturday 07:30-18:30; outside that parking is free.
        const Seconds local = start + regionOffsetSeconds(start);
        const int minute = static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
        if (regionWeekday(start) == 6 || minute < 7 * 60 + 30 || minute >= 18 * 60 + 30)
            return 0.0;
        return p.hourly * std::min(hours, 4.0);
    }
    double cost = std::min(p.hourly * hours, p.dailyMax * std::ceil(hours / 24.0));
    if (p.earlyBird > 0) {
        const Seconds local = start + regionOffsetSeconds(start);
        const int minute = static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
        if (regionWeekday(start) < 5 && minute >= 6 * 60 && minute < 9 * 60 + 30 && hours <= 14)
            cost = std::min(cost, p.earlyBird);
    }
    return std::round(cost * 100.0) / 100.0;
}

Region generateRegion(const std::string& flavour) {
    Region r;
    r.flavour = flavour;
    r.frame.centre = flavourCentre(flavour).value_or(LatLng{-37.8124517, 144.9595111});
    const bool sydney = flavour == "zelvi";
    r.state = sydney ? "NSW" : "VIC";
    r.postcode = sydney ? "2000" : "3000";

    // Streets: a grid of named streets, every fourth one an arterial.
    for (int c = 0; c < kGrid; ++c)
        r.streets.push_back({kColumnNames[c], c % 4 == 0});
    for (int row = 0; row < kGrid; ++row)
        r.streets.push_back({kRowNames[row], row % 4 == 0});
    const int pathStreetBase = static_cast<int>(r.streets.size());
    for (const ParkRect& p : kParks)
        r.streets.push_back({std::string(p.name) + " Path", false});

    r.nodes.resize(kGrid * kGrid);
    for (int row = 0; row < kGrid; ++row)
        for (int c = 0; c < kGrid; ++c) {
            StreetNode& n = r.nodes[static_cast<size_t>(nodeIndex(c, row))];
            n.pos = r.frame.toLatLng(gridX(c), gridY(row));
            n.elevation = 0;
        }
    for (StreetNode& n : r.nodes)
        n.elevation = r.elevationAt(n.pos);
    r.adjacency.resize(r.nodes.size());
    auto addEdge = [&](int a, int b, int street, double traffic, bool car, double carSpeed) {
        StreetEdge e;
        e.a = a;
        e.b = b;
        e.street = street;
        e.length = distanceMeters(r.nodes[static_cast<size_t>(a)].pos, r.nodes[static_cast<size_t>(b)].pos);
        e.traffic = traffic;
        e.car = car;
        e.carSpeed = carSpeed;
        r.adjacency[static_cast<size_t>(a)].push_back(static_cast<int>(r.edges.size()));
        r.adjacency[static_cast<size_t>(b)].push_back(static_cast<int>(r.edges.size()));
        r.edges.push_back(e);
    };
    auto parkOf = [&](int c, int row, int c2, int row2) -> int {
        for (int i = 0; i < 3; ++i) {
            const ParkRect& p = kParks[i];
            if (c >= p.c0 && c2 <= p.c1 && row >= p.r0 && row2 <= p.r1 && inParkInterior(c, row, c2, row2))
                return i;
        }
        return -1;
    };
    for (int row = 0; row < kGrid; ++row)
        for (int c = 0; c < kGrid; ++c) {
            if (c + 1 < kGrid) { // east-west segment of row street
                const int park = parkOf(c, row, c + 1, row);
                if (park >= 0)
                    addEdge(nodeIndex(c, row), nodeIndex(c + 1, row), pathStreetBase + park, 0.0, false, 0);
                else
                    addEdge(nodeIndex(c, row), nodeIndex(c + 1, row), kGrid + row, row % 4 == 0 ? 0.9 : 0.3, true,
                            row % 4 == 0 ? 16.7 : 11.1);
            }
            if (row + 1 < kGrid) { // north-south segment of column street
                // The river is crossed on bridges only.
                if (row == kRiverRow && c % 4 != 1)
                    continue;
                const int park = parkOf(c, row, c, row + 1);
                if (park >= 0)
                    addEdge(nodeIndex(c, row), nodeIndex(c, row + 1), pathStreetBase + park, 0.0, false, 0);
                else
                    addEdge(nodeIndex(c, row), nodeIndex(c, row + 1), c, c % 4 == 0 ? 0.9 : 0.3, true,
                            c % 4 == 0 ? 16.7 : 11.1);
            }
        }

    // Water: the river between rows 4 and 5, gently winding; parks as green rectangles.
    {
        Polygon river;
        river.name = "Yarrin River";
        const double yMid = (gridY(kRiverRow) + gridY(kRiverRow + 1)) / 2;
        const double x0 = gridX(0) - 400, x1 = gridX(kGrid - 1) + 400;
        for (int i = 0; i <= 20; ++i) {
            const double x = x0 + (x1 - x0) * i / 20.0;
            river.ring.push_back(r.frame.toLatLng(x, yMid + 45 + 25 * std::sin(x / 600.0)));
        }
        for (int i = 20; i >= 0; --i) {
            const double x = x0 + (x1 - x0) * i / 20.0;
            river.ring.push_back(r.frame.toLatLng(x, yMid - 45 + 25 * std::sin(x / 600.0)));
        }
        river.ring.push_back(river.ring.front());
        r.water.push_back(std::move(river));
        for (const ParkRect& p : kParks) {
            Polygon park;
            park.name = p.name;
            const double xa = gridX(p.c0) + 12, xb = gridX(p.c1) - 12, ya = gridY(p.r0) + 12, yb = gridY(p.r1) - 12;
            park.ring = {r.frame.toLatLng(xa, ya), r.frame.toLatLng(xb, ya), r.frame.toLatLng(xb, yb),
                         r.frame.toLatLng(xa, yb), r.frame.toLatLng(xa, ya)};
            r.parks.push_back(std::move(park));
        }
    }

    // Transport lines. Stops of the same mode at the same node are shared between lines.
    std::map<std::pair<std::string, int>, int> stopAt;
    auto crossName = [&](int c, int row) { return std::string(kColumnNames[c]) + " / " + kRowNames[row]; };
    auto stopFor = [&](const std::string& mode, const std::string& type, int c, int row, const std::string& name) {
        const int node = nodeIndex(c, row);
        auto key = std::make_pair(type, node);
        auto it = stopAt.find(key);
        if (it != stopAt.end())
            return it->second;
        Stop s;
        s.id = fmt2("S%04d", static_cast<int>(r.stops.size()) + 1);
        s.name = name;
        s.type = type;
        s.mode = mode;
        s.node = node;
        s.pos = r.nodes[static_cast<size_t>(node)].pos;
        s.address = fmt2("%d ", 1 + static_cast<int>(stableHash(s.id) % 180)) + kColumnNames[c] + ", " +
                    suburbOf(c, row) + " " + r.state + " " + r.postcode;
        r.stops.push_back(s);
        stopAt[key] = static_cast<int>(r.stops.size()) - 1;
        return static_cast<int>(r.stops.size()) - 1;
    };
    auto addLine = [&](Line line, const std::vector<std::pair<int, int>>& cells, int every, const std::string& type,
                       double speed, int dwell, bool stationNames) {
        std::vector<int> stopIdx;
        for (size_t i = 0; i < cells.size(); i += static_cast<size_t>(every)) {
            const auto [c, row] = cells[i];
            std::string name = crossName(c, row);
            if (stationNames)
                name = (c == kGrid / 2 && row == kGrid / 2) ? "Central" : suburbOf(c, row) + " " + kRowNames[row];
            stopIdx.push_back(stopFor(line.mode, type, c, row, name));
        }
        line.stops = stopIdx;
        int t = 0;
        line.offsets.push_back(0);
        for (size_t i = 1; i < stopIdx.size(); ++i) {
            const double d = distanceMeters(r.stops[static_cast<size_t>(stopIdx[i - 1])].pos,
                                            r.stops[static_cast<size_t>(stopIdx[i])].pos);
            t += static_cast<int>(std::lround(d / speed)) + dwell;
            line.offsets.push_back(t);
        }
        const int index = static_cast<int>(r.lines.size());
        for (int s : stopIdx) {
            auto& ls = r.stops[static_cast<size_t>(s)].lines;
            if (std::find(ls.begin(), ls.end(), index) == ls.end())
                ls.push_back(index);
        }
        r.lines.push_back(std::move(line));
    };
    auto column = [](int c, int r0, int r1) {
        std::vector<std::pair<int, int>> cells;
        for (int row = r0; row <= r1; ++row)
            cells.push_back({c, row});
        return cells;
    };
    auto rowCells = [](int row, int c0, int c1) {
        std::vector<std::pair<int, int>> cells;
        for (int c = c0; c <= c1; ++c)
            cells.push_back({c, row});
        return cells;
    };

    r.disruptions = {
        {"D1", "Tram 19 diverted", "Works on Lygon Street: trams 19 run via Market Street until further notice.",
         "https://example.org/disruptions/D1"},
        {"D2", "Delays on route 203", "Road works on Hoddle Road cause delays of up to 10 minutes.",
         "https://example.org/disruptions/D2"},
        {"D3", "Lifts out of service", "The lifts at Central are out of service; use the ramps on Collins Road.", ""},
    };

    Line t1{"T1", "Northern", "#0072CE", "train", false, 8};
    t1.disruptionIds = {"D3"};
    addLine(t1, column(12, 0, 24), 4, "train_station", 16.0, 40, true);
    Line t2{"T2", "Eastern", "#6F2C91", "train", false, 10};
    addLine(t2, rowCells(12, 0, 24), 4, "train_station", 16.0, 40, true);
    const int tarni = r.lines.back().stops.front();
    r.stops[static_cast<size_t>(tarni)].type = "tarni_station";

    const std::array<std::pair<const char*, int>, 4> trams = {{{"11", 4}, {"19", 20}, {"48", 8}, {"96", 16}}};
    for (size_t i = 0; i < trams.size(); ++i) {
        Line l{std::string("TR") + trams[i].first, trams[i].first, "#78BE20", "tram", false, 8};
        if (std::string(trams[i].first) == "19") {
            l.disruptionIds = {"D1"};
            l.delaySeconds = 240;
        }
        const int at = trams[i].second;
        addLine(l, i < 2 ? column(at, 0, 24) : rowCells(at, 0, 24), 2, "tram_stop", 6.0, 20, false);
    }
    const std::array<std::pair<int, bool>, 8> buses = {
        {{2, true}, {6, true}, {10, true}, {14, true}, {18, true}, {22, true}, {2, false}, {22, false}}};
    for (size_t i = 0; i < buses.size(); ++i) {
        const std::string name = std::to_string(200 + i);
        Line l{"B" + name, name, i % 2 ? "#FF8200" : "#E35205", "bus", false, 12};
        if (name == "203") {
            l.disruptionIds = {"D2"};
            l.delaySeconds = 420;
        }
        const auto [at, vertical] = buses[i];
        // Vertical buses cross the river on bridge columns only; shift to the nearest bridge.
        const int col = vertical ? (at % 4 == 1 ? at : at - (at % 4) + 1) : at;
        addLine(l, vertical ? column(std::min(col, kGrid - 1), 0, 24) : rowCells(at, 0, 24), 1, "bus_stop", 7.0, 15,
                false);
    }
    Line night{"N1", "N1", "#1B1B6F", "bus", true, 30};
    addLine(night, rowCells(10, 0, 24), 2, "night_bus_stop", 8.0, 10, false);

    // The ferry runs on the river with stops beside the bridges.
    {
        Line ferry{"F1", "F1", "#00A3AD", "ferry", false, 20};
        std::vector<int> stopIdx;
        for (int c : {1, 9, 17, 21}) {
            Stop s;
            s.id = fmt2("S%04d", static_cast<int>(r.stops.size()) + 1);
            s.name = std::string(kColumnNames[c]) + " Wharf";
            s.type = "ferry_stop";
            s.mode = "ferry";
            s.pos = r.frame.toLatLng(gridX(c) + 30, (gridY(kRiverRow) + gridY(kRiverRow + 1)) / 2);
            s.node = nodeIndex(c, kRiverRow);
            s.address = std::string("Wharf 1, ") + kColumnNames[c] + ", " + suburbOf(c, kRiverRow) + " " + r.state +
                        " " + r.postcode;
            r.stops.push_back(s);
            stopIdx.push_back(static_cast<int>(r.stops.size()) - 1);
        }
        ferry.stops = stopIdx;
        ferry.offsets.push_back(0);
        int t = 0;
        for (size_t i = 1; i < stopIdx.size(); ++i) {
            t += static_cast<int>(std::lround(distanceMeters(r.stops[static_cast<size_t>(stopIdx[i - 1])].pos,
                                                             r.stops[static_cast<size_t>(stopIdx[i])].pos) /
                                              5.0)) +
                 60;
            ferry.offsets.push_back(t);
        }
        const int index = static_cast<int>(r.lines.size());
        for (int s : stopIdx)
            r.stops[static_cast<size_t>(s)].lines.push_back(index);
        r.lines.push_back(std::move(ferry));
    }

    for (size_t li = 0; li < r.lines.size(); ++li) {
        const Line& l = r.lines[li];
        Pattern fwd{static_cast<int>(li), 0, l.stops, l.offsets};
        Pattern bwd{static_cast<int>(li), 1, {}, {}};
        const int total = l.offsets.empty() ? 0 : l.offsets.back();
        for (size_t i = l.stops.size(); i-- > 0;) {
            bwd.stops.push_back(l.stops[i]);
            bwd.offsets.push_back(total - l.offsets[i]);
        }
        r.patterns.push_back(std::move(fwd));
        r.patterns.push_back(std::move(bwd));
    }

    // Walking transfers between nearby stops.
    r.transfers.resize(r.stops.size());
    for (size_t a = 0; a < r.stops.size(); ++a)
        for (size_t b = 0; b < r.stops.size(); ++b) {
            if (a == b)
                continue;
            const double d = distanceMeters(r.stops[a].pos, r.stops[b].pos);
            if (d <= 260)
                r.transfers[a].push_back({static_cast<int>(b), static_cast<int>(std::lround(d * 1.3 / kWalkSpeed)) + 30});
        }

    // Parking: car parks at scattered corners, metered street segments along the arterials.
    const char* const parkNames[] = {"Central", "Market", "Riverside", "Harbour", "Station", "Gallery", "Plaza",
                                     "Arcade",  "Civic",  "Quarter",   "Exchange", "Lanes"};
    for (int i = 0; i < 40; ++i) {
        const std::uint64_t h = stableHash("carpark" + std::to_string(i), 7);
        int c = static_cast<int>(h % kGrid), row = static_cast<int>((h >> 8) % kGrid);
        if (row == kRiverRow || row == kRiverRow + 1)
            row += 2;
        Parking p;
        p.id = fmt2("CP%03d", i + 1);
        p.offStreet = true;
        p.name = std::string(parkNames[i % 12]) + " Car Park" + (i >= 12 ? fmt2(" %d", i / 12 + 1) : "");
        p.suburb = suburbOf(c, row) + " " + r.state + " " + r.postcode;
        p.address = fmt2("%d ", 2 + static_cast<int>((h >> 16) % 200)) + kColumnNames[c];
        p.phone = fmt2("03 9%03d ", static_cast<int>((h >> 20) % 1000)) + fmt2("%04d", static_cast<int>((h >> 30) % 10000));
        p.pos = r.frame.toLatLng(gridX(c) + 40, gridY(row) + 40);
        p.bays = 80 + static_cast<int>((h >> 24) % 600);
        p.liveData = i % 5 != 4;
        p.hourly = 4.0 + static_cast<double>((h >> 12) % 8);
        p.dailyMax = 25.0 + static_cast<double>((h >> 14) % 30);
        p.earlyBird = i % 3 == 0 ? 14.0 + static_cast<double>((h >> 18) % 8) : 0;
        p.clearance = 1.9 + 0.1 * static_cast<double>((h >> 28) % 7);
        p.busyness = 0.6 + static_cast<double>((h >> 32) % 70) / 100.0;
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
        RateBand hourly{"Hourly", std::nullopt, std::string("00:00"), std::string("00:00"),
                        {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, {}};
        for (int hrs : {1, 2, 3})
            hourly.prices.push_back({fmt2(hrs == 1 ? "%d hr" : "%d hrs", hrs), std::min(p.hourly * hrs, p.dailyMax)});
        hourly.prices.push_back({"Daily max", p.dailyMax});
        p.bands.push_back(hourly);
        if (p.earlyBird > 0)
            p.bands.push_back({"Early bird", std::string("Enter 06:00-09:30, exit after 15:00"), std::string("06:00"),
                               std::string("19:00"), {"Mon", "Tue", "Wed", "Thu", "Fri"}, {{"Flat rate", p.earlyBird}}});
        if (i % 4 == 2)
            p.bands.push_back({"Night", std::nullopt, std::string("18:00"), std::string("02:00"),
                               {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, {{"Flat rate", 12.0}}});
        p.facilities = {"CCTV"};
        if (i % 2 == 0)
            p.facilities.push_back("EV charging");
        if (i % 3 == 1)
            p.facilities.push_back("Accessible parking");
        p.bookingUrl = i % 3 == 0 ? "https://example.org/book/" + p.id : "";
        p.websiteUrl = "https://example.org/parking/" + p.id;
        r.parking.push_back(std::move(p));
    }
    for (int i = 0; i < 60; ++i) {
        // Street segments along arterial rows and columns, one block long.
        const std::uint64_t h = stableHash("onstreet" + std::to_string(i), 11);
        const bool vertical = i % 2 == 0;
        const int line = static_cast<int>((h % 6) + 1) * 4 % kGrid;
        int along = static_cast<int>((h >> 8) % (kGrid - 1));
        if (vertical && along == kRiverRow)
            ++along;
        Parking p;
        p.id = fmt2("OS%03d", i + 1);
        p.offStreet = false;
        const int c0 = vertical ? line : along, r0 = vertical ? along : line;
        const int c1 = vertical ? line : along + 1, r1 = vertical ? along + 1 : line;
        p.name = vertical ? kColumnNames[line] : kRowNames[line];
        p.suburb = suburbOf(c0, r0) + " " + r.state + " " + r.postcode;
        p.address = fmt2("%d-", 1 + 2 * along) + fmt2("%d ", 3 + 2 * along) + p.name;
        const double off = (i % 4 < 2) ? 6 : -6; // either side of the street
        const LatLng a = r.frame.toLatLng(gridX(c0) + (vertical ? off : 20), gridY(r0) + (vertical ? 20 : off));
        const LatLng b = r.frame.toLatLng(gridX(c1) + (vertical ? off : -20), gridY(r1) + (vertical ? -20 : off));
        p.multiPolygon = i % 10 == 9;
        if (p.multiPolygon) {
            const LatLng a2 = r.frame.toLatLng(gridX(c0) + (vertical ? off * 2 : 20), gridY(r0) + (vertical ? 20 : off * 2));
            const LatLng b2 = r.frame.toLatLng(gridX(c1) + (vertical ? off * 2 : -20), gridY(r1) + (vertical ? -20 : off * 2));
            p.shape = {a, b, b2, a2, a};
        } else {
            p.shape = {a, b};
        }
        p.pos = {(a.lat + b.lat) / 2, (a.lng + b.lng) / 2};
        p.bays = 6 + static_cast<int>((h >> 16) % 20);
        p.liveData = i % 6 != 5;
        p.hourly = 3.0 + static_cast<double>((h >> 20) % 5);
        p.busyness = 0.7 + static_cast<double>((h >> 24) % 60) / 100.0;
        p.bands.push_back({"Meter", std::string("2P"), std::string("07:30"), std::string("18:30"),
                           {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}, {{"Per hour", p.hourly}}});
        p.bands.push_back({"After hours", std::nullopt, std::string("18:30"), std::string("07:30"),
                           {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, {{"Free", 0.0}}});
        r.parking.push_back(std::move(p));
    }

    // Places: landmarks, stations and street addresses.
    struct Landmark {
        const char* name;
        const char* type;
        int c, row;
    };
    const Landmark landmarks[] = {
        {"State Library", "location", 12, 14},   {"Town Hall", "location", 13, 12},
        {"Central Station", "station", 12, 12},  {"Riverside Market", "location", 9, 6},
        {"Art Gallery", "location", 10, 3},      {"Concert Hall", "location", 11, 2},
        {"Stadium", "location", 20, 10},         {"University", "location", 11, 20},
        {"Royal Hospital", "location", 14, 19},  {"Aquarium", "location", 6, 5},
        {"Museum", "location", 15, 15},          {"Botanic Gardens", "location", 19, 7},
        {"Flagstaff Gardens", "location", 15, 15}, {"Treasury Gardens", "location", 4, 17},
        {"Harbour Bus Interchange", "transit_hub", 2, 12}, {"Eastgate Transit Hub", "transit_hub", 24, 12},
        {"Airport Express Terminal", "airport", 0, 24}, {"Northcote Station", "station", 12, 24},
        {"Docklands Wharf", "location", 1, 5},   {"Convention Centre", "location", 7, 4},
        {"City Baths", "location", 13, 17},      {"Queen Market", "location", 16, 13},
        {"Chinatown", "location", 14, 13},       {"Parliament House", "location", 17, 14},
        {"Cathedral", "location", 12, 11},       {"Ice Arena", "location", 3, 11},
        {"Observation Deck", "location", 11, 9}, {"Cinema Complex", "location", 18, 12},
        {"Public Pool", "location", 21, 18},     {"Zoo", "location", 8, 22},
    };
    int placeNo = 1;
    for (const Landmark& l : landmarks) {
        Place p;
        p.id = fmt2("P%04d", placeNo++);
        p.name = l.name;
        p.type = l.type;
        p.pos = r.frame.toLatLng(gridX(l.c) + 25, gridY(l.row) + 25);
        p.address = fmt2("%d ", 1 + static_cast<int>(stableHash(l.name) % 150)) + kColumnNames[l.c] + ", " +
                    suburbOf(l.c, l.row) + " " + r.state + " " + r.postcode;
        r.places.push_back(std::move(p));
    }
    for (const Stop& s : r.stops) {
        if (s.type != "train_station" && s.type != "tarni_station")
            continue;
        Place p;
        p.id = fmt2("P%04d", placeNo++);
        p.name = s.name + " Station";
        p.type = "station";
        p.pos = s.pos;
        p.address = s.address;
        r.places.push_back(std::move(p));
    }
    for (int i = 0; placeNo <= 300; ++i) {
        const std::uint64_t h = stableHash("address" + std::to_string(i), 3);
        const int c = static_cast<int>(h % kGrid), row = static_cast<int>((h >> 8) % kGrid);
        const bool onColumn = (h >> 16) % 2 == 0;
        const int number = 1 + static_cast<int>((h >> 20) % 240);
        Place p;
        p.id = fmt2("P%04d", placeNo++);
        p.name = std::to_string(number) + " " + (onColumn ? kColumnNames[c] : kRowNames[row]);
        p.type = "location";
        p.pos = r.frame.toLatLng(gridX(c) + (onColumn ? 8 : 60), gridY(row) + (onColumn ? 60 : 8));
        p.address = suburbOf(c, row) + " " + r.state + " " + r.postcode;
        r.places.push_back(std::move(p));
    }
    return r;
}

} // namespace orvel::backend
