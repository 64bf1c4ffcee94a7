/*
 * Builds a made-up city from a region's flavour, giving the same result on each run because its
 * choices come from seeded hashes of text labels. buildCityLayout first collects uncut street
 * lines as drafts: bank roads, district grids, borders, a ring road, radials and park paths. It
 * then cuts them at their crossings into raw edges, prunes those by flags, and writes the
 * survivors to the region as nodes, edges and adjacency. Geometry is worked out in a flat frame
 * centred on the region and converted to latitude and longitude on output. The order of the steps
 * matters, since names, node numbers and many labels depend on what came before.
 */
#include "CityLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace orvel::backend {

namespace {

Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
Vec2 operator*(Vec2 a, double k) {
    return {a.x * k, a.y * k};
}
double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
// Positive when b points counter-clockwise of a, and zero when the two are parallel, which is what
// the crossing test relies on.
double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
double length(Vec2 a) {
    return std::hypot(a.x, a.y);
}
// Quarter turn counter-clockwise: (1, 0) becomes (0, 1). Seen along a direction of travel this is
// its left side, so positive offsets along it lie to the left.
Vec2 perp(Vec2 a) {
    return {-a.y, a.x};
}
// Unit vector at `degrees` counter-clockwise from east.
Vec2 heading(double degrees) {
    return {std::cos(degrees * std::numbers::pi / 180.0), std::sin(degrees * std::numbers::pi / 180.0)};
}

// A number in [lo, hi) drawn from the flavour's seed and a label: the same on every run.
struct Dice {
    std::uint64_t seed;
    double between(const std::string& label, double lo, double hi) const {
        // The remainder is at most 1000002, so the fraction stays below 1 and hi is left out. A
        // remainder of 500001 between 0.72 and 1.3 gives about 1.01. Each draw depends on its own
        // label alone, so adding a draw under a new label does not shift the others.
        return lo + (hi - lo) * static_cast<double>(stableHash(label, seed) % 1000003) / 1000003.0;
    }
    // The shifted seed keeps this draw apart from the one between() makes for the same label.
    std::uint64_t pick(const std::string& label) const { return stableHash(label, seed + 17); }
};

// What shapes one flavour's region.
struct Plan {
    std::uint64_t seed;
    // Half the side of the square region: 3600 covers -3600 to 3600 on both axes.
    double extent;
    double centreAngle; // the central grid's heading, degrees
    double ringPhase;   // where the first outer district sits, degrees
    int outerDistricts;
    bool harbour;
    double waterHeading; // direction of the waterway's flow, degrees
    double waterOffset;  // its centre line's distance to the left of the region's centre
    // How far the main bend sways to each side, and the length of one full bend.
    double meander, meanderLength;
    double minHalfWidth, maxHalfWidth;
    int radials;
    double radialPhase;
};

// The rows fill Plan by position, so a field added or moved there must be matched in all three. An
// unknown flavour gets the last row, whose offset of -700 is to the right of a flow heading 7
// degrees, which puts the water south of the centre.
Plan planFor(const std::string& flavour) {
    if (flavour == "zelvi") // a harbour north of the centre with a north shore beyond it
        return {3, 3600, -9, 20, 7, true, 3, 1250, 120, 2600, 240, 520, 5, 62};
    if (flavour == "pell") // a river north-west of the centre flowing south-west
        return {2, 3600, -33, 45, 6, false, -30, 900, 200, 1900, 38, 46, 5, 12};
    return {1, 3600, 19, 0, 7, false, 7, -700, 170, 2100, 42, 50, 6, 30};
}

const char* const kRoots[] = {
    "Ashgrove", "Barrow",    "Kelso",     "Dunmore",  "Elkstone",  "Fenwick",    "Garnet",    "Halloway",
    "Inchley",  "Juniper",   "Kestrel",   "Larkin",   "Marlow",    "Nettle",     "Oakhurst",  "Pemberly",
    "Quarry",   "Redfern",   "Saltash",   "Tamsin",   "Ulverton",  "Vesper",     "Wren",      "Yarrow",
    "Alder",    "Brindle",   "Corvin",    "Dapple",   "Ember",     "Fallow",     "Glenmore",  "Hawthorn",
    "Ivel",     "Jessop",    "Kilbride",  "Linden",   "Mayfield",  "Norcott",    "Orchard",   "Parrish",
    "Quinlan",  "Rowan",     "Sorrel",    "Thistle",  "Underwood", "Varley",     "Whitcombe", "Yelland",
    "Amberley", "Bellbird",  "Coldwater", "Drover",   "Elmstead",  "Foxglove",   "Gannet",    "Heron",
    "Ironbark", "Jarrah",    "Karri",     "Lorikeet", "Mallee",    "Nightjar",   "Osprey",    "Pardalote",
    "Quandong", "Rosella",   "Saltbush",  "Tallow",   "Umber",     "Violet",     "Wattle",    "Yellowbox",
    "Ansell",   "Blackwood", "Cobham",    "Dervish",  "Eastcote",  "Fairlie",    "Gresham",   "Hollis",
    "Ingram",   "Jardine",   "Kingsley",  "Lambeth",  "Merrick",   "Newbold",    "Ormond",    "Prentice",
    "Radley",   "Stanmore",  "Tilbury",   "Upwey",    "Vickery",   "Wetherby",   "Winslow",   "Yorkton",
    "Arden",    "Bramble",   "Calder",    "Denholm",  "Eskdale",   "Farleigh",   "Gilmour",   "Harcourt",
    "Islay",    "Kendal",    "Lockhart",  "Melrose",  "Nairn",     "Otterburn",  "Penrose",   "Rutland",
    "Selkirk",  "Tavistock", "Wardell",   "Ainslie",  "Boronia",   "Carrick",    "Delacombe", "Eyre",
    "Finch",    "Goshawk",   "Hobart",    "Ibis",     "Jacana",    "Kookaburra", "Lyrebird",  "Magpie",
};
// Roots are picked by a hash modulo this count, so adding or dropping one root changes the names
// in nearly the whole city.
constexpr std::size_t kRootCount = sizeof kRoots / sizeof kRoots[0];

const char* const kSuburbs[] = {"City Centre",  "Kestrel Hill",    "Marlow Park", "Eastcote",
                                "Wattle Grove", "Saltash",         "Riverbend",   "Northgate",
                                "Ashvale",      "Fenwick Heights", "Larkin Bay",  "Stanmore"};

// Both sets fill up as names are handed out, so a name depends on the calls made before it as well
// as on its label. Moving a naming call can rename streets that come later.
struct NameBook {
    Dice dice;
    std::set<std::string> used;
    std::set<std::string> usedRoots;

    // Hashes the label with a growing attempt number until a name is free. One hash gives both
    // parts: its remainder picks the root and its bits from the 20th up pick the suffix. No full
    // name is returned twice by the same book.
    std::string street(const std::string& label, StreetClass cls) {
        static const char* const arterial[] = {"Road", "Highway", "Parade", "Boulevard"};
        // "Street" stands twice on purpose of weight: it gets two chances in five here and two in
        // ten in the minor list.
        static const char* const main[] = {"Street", "Avenue", "Road", "Parade", "Street"};
        static const char* const minor[] = {"Street",   "Street",  "Lane", "Place", "Grove",
                                            "Crescent", "Terrace", "Way",  "Row",   "Close"};
        for (std::uint64_t attempt = 0;; ++attempt) {
            const std::uint64_t h = dice.pick(label + "#" + std::to_string(attempt));
            const std::string root = kRoots[h % kRootCount];
            // Roots are shared by at most two streets, and only after every root is taken once.
            if (usedRoots.count(root) && usedRoots.size() < kRootCount && attempt < 400)
                continue;
            std::string suffix;
            switch (cls) {
            case StreetClass::Arterial:
                suffix = arterial[(h >> 20) % 4];
                break;
            case StreetClass::Main:
                suffix = main[(h >> 20) % 5];
                break;
            default:
                suffix = minor[(h >> 20) % 10];
                break;
            }
            const std::string name = root + " " + suffix;
            // The insert fails on a name already given out, and the loop then goes on to the next
            // attempt with a new hash.
            if (used.insert(name).second) {
                usedRoots.insert(root);
                return name;
            }
        }
    }

    // Gives a bare root for water, bank roads and parks, and marks it as used so that street()
    // passes over it while unused roots remain. After attempt 400 a used root is accepted, which
    // bounds the loop.
    std::string root(const std::string& label) {
        for (std::uint64_t attempt = 0;; ++attempt) {
            const std::string root = kRoots[dice.pick(label + "#" + std::to_string(attempt)) % kRootCount];
            if (!usedRoots.count(root) || attempt > 400) {
                usedRoots.insert(root);
                return root;
            }
        }
    }
};

// A street before it is cut at its crossings.
struct Draft {
    std::vector<Vec2> points;
    StreetClass cls = StreetClass::Minor;
    // Index into the region's list of streets; the edges cut from this draft carry it on.
    int street = 0;
    // Permission to cross water, not a promise: each wet edge must still pass the bridge checks
    // after the cutting.
    bool bridgeable = false;
};

// Keeps the part of the line o + t*d inside every half-plane a.p <= b.
bool clipLine(Vec2 o, Vec2 d, const std::vector<std::pair<Vec2, double>>& halfPlanes, double& t0,
              double& t1) {
    t0 = -1e9;
    t1 = 1e9;
    for (const auto& [a, b] : halfPlanes) {
        const double ad = dot(a, d), ao = dot(a, o);
        // The line runs parallel to this border, so there is no t to solve for: the line is either
        // wholly outside or not limited by it.
        if (std::fabs(ad) < 1e-12) {
            if (ao > b)
                return false;
            continue;
        }
        // Where the line meets the border. With o = (100, 0) and d = (1, 0), the border x <= 3600
        // gives t = 3500 as an upper limit, while -x <= 3600 has a negative ad and gives -3700 as
        // a lower one.
        const double t = (b - ao) / ad;
        if (ad > 0)
            t1 = std::min(t1, t);
        else
            t0 = std::max(t0, t);
    }
    return t1 > t0;
}

// The four sides |x| <= e and |y| <= e in the a.p <= b form that clipLine takes. Callers append
// further borders to this list.
std::vector<std::pair<Vec2, double>> squareHalfPlanes(double e) {
    return {{{1, 0}, e}, {{-1, 0}, e}, {{0, 1}, e}, {{0, -1}, e}};
}

// Cuts a polyline where it leaves the square, keeping the longest inside run.
std::vector<Vec2> clipToSquare(const std::vector<Vec2>& line, double e) {
    auto inside = [e](Vec2 p) { return std::fabs(p.x) <= e && std::fabs(p.y) <= e; };
    // Finds the crossing by halving the step between an inside and an outside point. lo is moved
    // just to points found inside, so the result never lies beyond the edge. The arguments must
    // come in that order.
    auto edgePoint = [e](Vec2 in, Vec2 out) {
        double lo = 0, hi = 1;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            const Vec2 p = in + (out - in) * mid;
            (std::fabs(p.x) <= e && std::fabs(p.y) <= e ? lo : hi) = mid;
        }
        return in + (out - in) * lo;
    };
    std::vector<Vec2> best, run;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inside(line[i])) {
            if (run.empty() && i > 0)
                run.push_back(edgePoint(line[i], line[i - 1]));
            run.push_back(line[i]);
        } else if (!run.empty()) {
            run.push_back(edgePoint(line[i - 1], line[i]));
            // Runs are compared by their number of points, not by metres, and the earlier one wins
            // a tie. With evenly spaced points the two measures roughly agree.
            if (run.size() > best.size())
                best = run;
            run.clear();
        }
    }
    if (run.size() > best.size())
        best = run;
    return best;
}

// Joins points closer than a metre into one node.
class NodeIndex {
public:
    // Returns the existing node found within a metre of p, or adds p as a new one. A joined point
    // takes the position of the node already there, so the order of calls decides where a shared
    // node lies. Nodes are just appended, so the returned index stays valid.
    int at(Vec2 p) {
        // Floor, not truncation, keeps cells the same size on both sides of zero: x = -0.5 falls
        // in cell -1 and x = 0.5 in cell 0.
        const long long cx = std::llround(std::floor(p.x / kCell)),
                        cy = std::llround(std::floor(p.y / kCell));
        // Cells are 2 m wide, so a point within a metre of p must be in p's own cell or one of its
        // eight neighbours.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find({cx + dx, cy + dy});
                if (it == cells_.end())
                    continue;
                for (int n : it->second)
                    if (length(points[static_cast<size_t>(n)] - p) < 1.0)
                        return n;
            }
        points.push_back(p);
        cells_[{cx, cy}].push_back(static_cast<int>(points.size()) - 1);
        return static_cast<int>(points.size()) - 1;
    }
    std::vector<Vec2> points;

private:
    static constexpr double kCell = 2.0;
    std::map<std::pair<long long, long long>, std::vector<int>> cells_;
};

// Edges are flagged as removed and never erased, because later steps hold on to their indices and
// build dice labels from them. A set path flag outranks cls when the final edge is written.
struct RawEdge {
    int a, b, street;
    StreetClass cls;
    bool bridgeable;
    bool removed = false;
    bool bridge = false;
    bool path = false;
};

} // namespace

const char* streetClassName(StreetClass c) {
    switch (c) {
    case StreetClass::Arterial:
        return "arterial";
    case StreetClass::Main:
        return "main";
    case StreetClass::Minor:
        return "minor";
    case StreetClass::Path:
        return "path";
    }
    return "minor";
}

// Counts how often a ray from p towards greater x crosses the outline; an odd count means inside.
// The first test also rules out level edges, so the division is never by zero, and a repeated
// closing point adds nothing. On an empty ring the loop does not run and the result is false.
bool insideRing(const std::vector<Vec2>& ring, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Vec2 a = ring[i], b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Holds the squared distance in best.distance during the search and takes the root once at the
// end. Width and station are blended along the closest segment: half-widths 40 and 44 a quarter of
// the way along give 41. With fewer than two centre points the huge starting distance is what
// comes back.
Waterway::Nearest Waterway::nearest(Vec2 p) const {
    Nearest best{1e300, 0, 0, {1, 0}};
    for (std::size_t i = 0; i + 1 < centre.size(); ++i) {
        const Vec2 a = centre[i], d = centre[i + 1] - centre[i];
        const double len2 = dot(d, d);
        // The clamp keeps the foot of the perpendicular on the segment; beyond an end, the end
        // point itself is measured.
        const double t = len2 > 0 ? std::clamp(dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
        const Vec2 off = p - (a + d * t);
        const double dist2 = dot(off, off);
        if (dist2 < best.distance)
            best = {dist2, halfWidth[i] + (halfWidth[i + 1] - halfWidth[i]) * t,
                    station[i] + (station[i + 1] - station[i]) * t,
                    d * (1.0 / std::max(1e-9, std::sqrt(len2)))};
    }
    best.distance = std::sqrt(best.distance);
    return best;
}

bool Waterway::contains(Vec2 p, double margin) const {
    if (centre.size() < 2)
        return false;
    const Nearest n = nearest(p);
    // A point on the limit counts as outside. With a half-width of 45 and a margin of 20, a point
    // 60 away is inside and one 65 away is not.
    return n.distance < n.halfWidth + margin;
}

// Turns a distance along the centre line and an offset to its left into a point. On a segment from
// (0, 0) to (40, 0), s = 10 and across = 5 give (10, 5). An s before the start or past the end is
// held to the nearer end.
Vec2 Waterway::pointAt(double s, double across) const {
    for (std::size_t i = 0; i + 1 < centre.size(); ++i) {
        // The last segment is never skipped, so an s beyond the final station still finds a
        // segment to be clamped on.
        if (s > station[i + 1] && i + 2 < centre.size())
            continue;
        const double t = std::clamp((s - station[i]) / std::max(1e-9, station[i + 1] - station[i]), 0.0, 1.0);
        const Vec2 d = centre[i + 1] - centre[i];
        const Vec2 left = perp(d) * (1.0 / std::max(1e-9, length(d)));
        return centre[i] + d * t + left * across;
    }
    return centre.empty() ? Vec2{} : centre.front();
}

// The nearest centre wins, and the lower index on a tie. This is the same division that cellOf
// uses to bound the grids, so a point's district matches the grid it stands in. Without districts
// the result is 0.
int CityLayout::districtOf(Vec2 p) const {
    int best = 0;
    double bestD = 1e300;
    for (std::size_t i = 0; i < districts.size(); ++i) {
        const double d = length(p - districts[i].centre);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool CityLayout::inPark(Vec2 p) const {
    for (const auto& ring : parks)
        if (insideRing(ring, p))
            return true;
    return false;
}

// Fills r and returns the same city in flat coordinates. r must come with its flavour and frame
// set and its node and edge lists empty, because edges number their nodes from zero while nodes
// are appended. On return layout.nodeXY and r.nodes run in parallel.
CityLayout buildCityLayout(Region& r) {
    const Plan plan = planFor(r.flavour);
    const Dice dice{plan.seed};
    NameBook names{dice, {}, {}};
    CityLayout layout;
    layout.extent = plan.extent;
    const double e = plan.extent;
    std::vector<Draft> drafts;
    auto addStreet = [&](const std::string& name, StreetClass cls) {
        r.streets.push_back({name, cls});
        return static_cast<int>(r.streets.size()) - 1;
    };

    // The waterway: its centre line crosses the whole region, winding about a straight course.
    {
        Waterway& w = layout.water;
        w.harbour = plan.harbour;
        w.name = names.root("water") + (plan.harbour ? " Harbour" : " River");
        const Vec2 along = heading(plan.waterHeading), left = perp(along);
        const double phase = dice.between("meander-phase", 0, 2 * std::numbers::pi);
        const double covePhase = dice.between("cove-phase", 0, 2 * std::numbers::pi);
        // The course must leave the square whatever its heading. A corner is about 1.41 e from the
        // centre, so 1.6 e along the flow is always outside. For e = 3600 this runs from -5760 to
        // 5760, and the extra 1 keeps rounding from dropping the last step.
        for (double s = -1.6 * e; s <= 1.6 * e + 1; s += 40) {
            // The second, shorter wave breaks up the regular bends. Together they sway at most 1.3
            // times the meander: 156 for a meander of 120.
            const double sway =
                plan.meander * std::sin(s / plan.meanderLength * 2 * std::numbers::pi + phase) +
                0.3 * plan.meander *
                    std::sin(s / (plan.meanderLength * 0.57) * 2 * std::numbers::pi + 2 * phase);
            w.centre.push_back(along * s + left * (plan.waterOffset + sway));
            // A harbour opens into coves; a river keeps close to one width.
            const double mix = 0.5 + 0.32 * std::sin(s / 980.0 * 2 * std::numbers::pi + covePhase) +
                               0.18 * std::sin(s / 530.0 * 2 * std::numbers::pi + 3 * covePhase);
            w.halfWidth.push_back(plan.minHalfWidth + (plan.maxHalfWidth - plan.minHalfWidth) * mix);
            // Distance measured along the winding line, so it grows faster than s. The new centre
            // point must already be pushed, because this reads the last two.
            w.station.push_back(w.station.empty() ? 0
                                                  : w.station.back() + length(w.centre.back() -
                                                                              w.centre[w.centre.size() - 2]));
        }
        Polygon water;
        water.name = w.name;
        std::vector<Vec2> ring;
        // Down the left bank and back up the right, then closed by repeating the first point. The
        // countdown tests before it decrements, which an unsigned index needs to stop at zero.
        for (std::size_t i = 0; i < w.centre.size(); ++i)
            ring.push_back(w.pointAt(w.station[i], w.halfWidth[i]));
        for (std::size_t i = w.centre.size(); i-- > 0;)
            ring.push_back(w.pointAt(w.station[i], -w.halfWidth[i]));
        ring.push_back(ring.front());
        for (const Vec2& p : ring)
            water.ring.push_back(r.frame.toLatLng(p.x, p.y));
        r.water.push_back(std::move(water));
        // Roads along both banks.
        const char* const bankKinds[2] = {plan.harbour ? "Esplanade" : "Parade",
                                          plan.harbour ? "Quay" : "Esplanade"};
        for (int side = 0; side < 2; ++side) {
            Draft bank;
            bank.cls = StreetClass::Main;
            const std::string root = names.root(std::string("bank") + std::to_string(side));
            bank.street = addStreet(root + " " + bankKinds[side], StreetClass::Main);
            // Side 0 is the left bank and side 1 the right, each 28 beyond the water's edge. These
            // drafts are not bridgeable, so a stretch that still touches water is removed later.
            for (std::size_t i = 0; i < w.centre.size(); ++i)
                bank.points.push_back(w.pointAt(w.station[i], (side == 0 ? 1 : -1) * (w.halfWidth[i] + 28)));
            bank.points = clipToSquare(bank.points, e);
            if (bank.points.size() >= 2)
                drafts.push_back(std::move(bank));
        }
    }

    // Districts: the centre's, and a ring of others, each with its own grid.
    struct GridPlan {
        Vec2 centre;
        double angle, across, along, skew;
        int mainEvery;
    };
    std::vector<GridPlan> grids;
    grids.push_back({{0, 0},
                     plan.centreAngle,
                     dice.between("c-across", 105, 125),
                     dice.between("c-along", 185, 215),
                     0,
                     3});
    for (int i = 0; i < plan.outerDistricts; ++i) {
        const std::string k = "district" + std::to_string(i);
        // Seven districts stand about 51 degrees apart, and a jitter of 12 on each side still
        // leaves at least 27 between neighbours, so their order round the centre holds.
        const double bearing =
            plan.ringPhase + 360.0 * i / plan.outerDistricts + dice.between(k + "b", -12, 12);
        const double radius = dice.between(k + "r", 2000, 2700);
        const bool skewed = dice.between(k + "sk?", 0, 1) < 0.5;
        grids.push_back({heading(bearing) * radius, dice.between(k + "a", -45, 45),
                         dice.between(k + "x", 120, 190), dice.between(k + "y", 150, 270),
                         skewed ? dice.between(k + "sk", -11, 11) : 0,
                         4 + static_cast<int>(dice.pick(k + "m") % 2)});
    }
    {
        std::vector<std::string> suburbs(std::begin(kSuburbs) + 1, std::end(kSuburbs));
        // Sorting by a seeded hash shuffles the names the same way on each run. The first name is
        // left out because it belongs to the central grid.
        std::stable_sort(suburbs.begin(), suburbs.end(), [&](const std::string& a, const std::string& b) {
            return dice.pick(a) < dice.pick(b);
        });
        for (std::size_t i = 0; i < grids.size(); ++i)
            layout.districts.push_back(
                {i == 0 ? kSuburbs[0] : suburbs[(i - 1) % suburbs.size()], grids[i].centre});
    }
    auto cellOf = [&](std::size_t i) {
        std::vector<std::pair<Vec2, double>> planes = squareHalfPlanes(e);
        const Vec2 ci = grids[i].centre;
        for (std::size_t j = 0; j < grids.size(); ++j)
            if (j != i) {
                const Vec2 cj = grids[j].centre;
                // The border halfway between two centres: p is nearer to ci when (cj - ci).p <=
                // (|cj|^2 - |ci|^2) / 2. For ci = (0, 0) and cj = (2000, 0) that is 2000 x <=
                // 2000000, or x <= 1000.
                planes.push_back({cj - ci, (dot(cj, cj) - dot(ci, ci)) / 2});
            }
        return planes;
    };
    constexpr double kOverlap = 3.0; // streets run a little past their ends so T-junctions join
    for (std::size_t i = 0; i < grids.size(); ++i) {
        const GridPlan& g = grids[i];
        const auto cell = cellOf(i);
        for (int family = 0; family < 2; ++family) {
            const Vec2 d = heading(family == 0 ? g.angle : g.angle + 90 + g.skew);
            const Vec2 n = perp(d);
            const double spacing = family == 0 ? g.across : g.along;
            std::vector<double> offsets{0};
            for (int sign : {1, -1}) {
                double o = 0;
                // Lines must reach the far corner of the square even from an outer district: 2700
                // to its centre plus about 5091 to a corner is less than 2.2 e = 7920. Each gap is
                // drawn on its own, so blocks differ in width.
                for (int k = 1; o * sign < 2.2 * e; ++k) {
                    o += sign * spacing *
                         dice.between("off" + std::to_string(i) + "/" + std::to_string(family) + "/" +
                                          std::to_string(sign * k),
                                      0.72, 1.3);
                    offsets.push_back(o);
                }
            }
            std::sort(offsets.begin(), offsets.end());
            // The exact comparison holds because 0 was stored as it is. Rank counts lines from the
            // one through the district's centre.
            const auto zero = std::find(offsets.begin(), offsets.end(), 0.0) - offsets.begin();
            for (std::size_t k = 0; k < offsets.size(); ++k) {
                const Vec2 o = g.centre + n * offsets[k];
                double t0 = 0, t1 = 0;
                if (!clipLine(o, d, cell, t0, t1) || t1 - t0 < 60)
                    continue;
                const long rank = static_cast<long>(k) - static_cast<long>(zero);
                Draft s;
                // The remainder is also zero for negative multiples, so with mainEvery 3 the ranks
                // -3, 0 and 3 are main streets. Rank 0 always is one.
                s.cls = rank % g.mainEvery == 0 ? StreetClass::Main : StreetClass::Minor;
                s.bridgeable = s.cls == StreetClass::Main && !plan.harbour;
                s.points = {o + d * (t0 - kOverlap), o + d * (t1 + kOverlap)};
                s.street = addStreet(names.street("grid" + std::to_string(i) + "/" + std::to_string(family) +
                                                      "/" + std::to_string(rank),
                                                  s.cls),
                                     s.cls);
                drafts.push_back(std::move(s));
            }
        }
    }
    // Main streets along the borders between districts, where the grids meet.
    for (std::size_t i = 0; i < grids.size(); ++i)
        for (std::size_t j = i + 1; j < grids.size(); ++j) {
            const Vec2 ci = grids[i].centre, cj = grids[j].centre;
            const Vec2 mid = (ci + cj) * 0.5, d = perp(cj - ci) * (1.0 / length(cj - ci));
            std::vector<std::pair<Vec2, double>> planes = squareHalfPlanes(e);
            for (std::size_t k = 0; k < grids.size(); ++k)
                if (k != i && k != j) {
                    const Vec2 ck = grids[k].centre;
                    // Points on the border are equally far from i and j, so being nearer to i than
                    // to k is enough to cut the line where a third district takes over.
                    planes.push_back({ck - ci, (dot(ck, ck) - dot(ci, ci)) / 2});
                }
            double t0 = 0, t1 = 0;
            if (!clipLine(mid, d, planes, t0, t1) || t1 - t0 < 80)
                continue;
            Draft s;
            s.cls = StreetClass::Main;
            s.bridgeable = !plan.harbour;
            s.points = {mid + d * (t0 - kOverlap), mid + d * (t1 + kOverlap)};
            s.street =
                addStreet(names.street("border" + std::to_string(i) + "/" + std::to_string(j), s.cls), s.cls);
            drafts.push_back(std::move(s));
        }

    // Arterials: a ring road round the centre and gently bending radials out from it.
    const double ringRadius = dice.between("ring", 620, 760);
    const double ringPhase1 = dice.between("ring1", 0, 2 * std::numbers::pi),
                 ringPhase2 = dice.between("ring2", 0, 2 * std::numbers::pi);
    // The ring keeps to dry land, drawing in where the water comes close to the centre.
    auto ringAt = [&](double a) {
        // The waves change the radius by at most 15 percent, so 700 varies from 595 to 805. Whole
        // multiples of the angle make the outline meet itself after a full turn.
        double rr =
            ringRadius * (1 + 0.1 * std::sin(2 * a + ringPhase1) + 0.05 * std::sin(3 * a + ringPhase2));
        // Stops once the point is 90 clear of the water or the radius has come down to 250, so the
        // loop ends even where no dry radius is found.
        while (rr > 250 && layout.water.contains(heading(a * 180.0 / std::numbers::pi) * rr, 90))
            rr -= 10;
        return rr;
    };
    {
        Draft ring;
        ring.cls = StreetClass::Arterial;
        ring.bridgeable = !plan.harbour;
        ring.street = addStreet(names.street("ring", StreetClass::Arterial), StreetClass::Arterial);
        // A point each 5 degrees. The remainder makes the last one equal to the first, so both
        // land on the same node and the ring closes.
        for (int k = 0; k <= 72; ++k) {
            const double a = 2 * std::numbers::pi * (k % 72) / 72.0;
            ring.points.push_back({ringAt(a) * std::cos(a), ringAt(a) * std::sin(a)});
        }
        drafts.push_back(std::move(ring));
    }
    // An index rather than a pointer, since later pushes can move the drafts in memory. bestNorth
    // starts below any sine, so the first radial that is kept always takes the place.
    int harbourBridge = -1;
    double bestNorth = -2;
    for (int i = 0; i < plan.radials; ++i) {
        const std::string k = "radial" + std::to_string(i);
        const double a0 = plan.radialPhase + 360.0 * i / plan.radials + dice.between(k + "a", -10, 10);
        const double bend = dice.between(k + "bend", 5, 13),
                     phase = dice.between(k + "p", 0, 2 * std::numbers::pi);
        Draft s;
        s.cls = StreetClass::Arterial;
        s.bridgeable = !plan.harbour;
        // The bearing swings by at most bend degrees about a0 as the distance grows, which curves
        // the road.
        auto bearingAt = [&](double rr) { return a0 + bend * std::sin(rr / 1400.0 + phase); };
        // Out from just inside the ring road, so the two meet.
        const double start = ringAt(bearingAt(ringRadius) * std::numbers::pi / 180.0) - kOverlap;
        // Steps run past 1.5 e less one step, 5280 for e = 3600, which is beyond the corners at
        // about 5091. Each radial therefore leaves the square and is trimmed to its edge.
        for (double rr = start; rr < e * 1.5; rr += 120)
            s.points.push_back(heading(bearingAt(rr)) * rr);
        s.points = clipToSquare(s.points, e);
        if (s.points.size() < 2)
            continue;
        s.street = addStreet(names.street(k, StreetClass::Arterial), StreetClass::Arterial);
        // Across a harbour only the radial heading most nearly north is a bridge.
        const double north = heading(a0).y;
        if (plan.harbour && north > bestNorth) {
            bestNorth = north;
            harbourBridge = static_cast<int>(drafts.size());
        }
        drafts.push_back(std::move(s));
    }
    if (harbourBridge >= 0)
        drafts[static_cast<size_t>(harbourBridge)].bridgeable = true;

    // Parks: rounded, uneven outlines on dry land, with a winding path inside.
    std::vector<int> parkPathStreet;
    // Draws places at random and rejects unsuitable ones, ending at five parks or 300 tries, so a
    // region may get fewer than five.
    for (int attempt = 0; attempt < 300 && layout.parks.size() < 5; ++attempt) {
        const std::string k = "park" + std::to_string(attempt);
        const double radius = dice.between(k + "r", 220, 420);
        const Vec2 c{dice.between(k + "x", -0.8 * e, 0.8 * e), dice.between(k + "y", -0.8 * e, 0.8 * e)};
        // Keeps the park's nominal circle off the ring road's mean radius, and its centre at least
        // radius + 80 from the water's edge.
        if (length(c) < ringRadius + radius || layout.water.contains(c, radius + 80))
            continue;
        bool clear = true;
        for (const auto& other : layout.parks) {
            Vec2 oc{};
            // The mean of the outline's corners; the last point is skipped because it repeats the
            // first.
            for (std::size_t i = 0; i + 1 < other.size(); ++i)
                oc = oc + other[i] * (1.0 / static_cast<double>(other.size() - 1));
            clear = clear && length(oc - c) > radius + 900;
        }
        if (!clear)
            continue;
        const double p1 = dice.between(k + "p1", 0, 2 * std::numbers::pi),
                     p2 = dice.between(k + "p2", 0, 2 * std::numbers::pi),
                     p3 = dice.between(k + "p3", 0, 2 * std::numbers::pi),
                     stretch = dice.between(k + "s", 0.7, 1.0),
                     turn = dice.between(k + "t", 0, std::numbers::pi);
        auto outline = [&](double scale) {
            std::vector<Vec2> ring;
            for (int i = 0; i <= 20; ++i) {
                const double a = 2 * std::numbers::pi * (i % 20) / 20.0;
                // The waves add up to at most 0.34, so a radius of 300 ranges from 198 to 402
                // before the stretch. The shape is then flattened along one axis and turned about
                // its centre.
                const double rr = radius * scale *
                                  (1 + 0.18 * std::sin(2 * a + p1) + 0.1 * std::sin(3 * a + p2) +
                                   0.06 * std::sin(5 * a + p3));
                const Vec2 local{rr * std::cos(a), rr * std::sin(a) * stretch};
                ring.push_back(c + Vec2{local.x * std::cos(turn) - local.y * std::sin(turn),
                                        local.x * std::sin(turn) + local.y * std::cos(turn)});
            }
            return ring;
        };
        layout.parks.push_back(outline(1.0));
        static const char* const kinds[] = {"Gardens", "Park", "Reserve", "Common"};
        Polygon park;
        park.name = names.root(k) + " " + kinds[dice.pick(k + "kind") % 4];
        for (const Vec2& p : layout.parks.back())
            park.ring.push_back(r.frame.toLatLng(p.x, p.y));
        Draft loop;
        loop.cls = StreetClass::Path;
        loop.points = outline(0.6);
        loop.street = addStreet(park.name + " Path", StreetClass::Path);
        // Kept in step with layout.parks: entry p is the path street for park p, and the step that
        // turns minor streets into footpaths looks it up that way.
        parkPathStreet.push_back(loop.street);
        drafts.push_back(std::move(loop));
        r.parks.push_back(std::move(park));
    }

    // Cut every street where it crosses another; the crossings become the network's nodes.
    NodeIndex index;
    struct Segment {
        std::size_t draft;
        std::size_t i;
        Vec2 a, b;
        double minX, maxX, minY, maxY;
    };
    std::vector<Segment> segments;
    std::vector<std::vector<std::pair<double, int>>> cuts(drafts.size()); // (position along, node)
    for (std::size_t d = 0; d < drafts.size(); ++d) {
        const auto& pts = drafts[d].points;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // A vertex sits at its whole index and a crossing at index plus fraction: 40 percent
            // of the way from vertex 3 to vertex 4 is 3.4. Sorting these numbers later puts a
            // street's nodes in travel order.
            cuts[d].push_back({static_cast<double>(i), index.at(pts[i])});
            if (i + 1 < pts.size())
                segments.push_back({d, i, pts[i], pts[i + 1], std::min(pts[i].x, pts[i + 1].x),
                                    std::max(pts[i].x, pts[i + 1].x), std::min(pts[i].y, pts[i + 1].y),
                                    std::max(pts[i].y, pts[i + 1].y)});
        }
    }
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const Segment &s = segments[i], &t = segments[j];
            // Each pair of segments is visited, so the cheap box test comes before the real
            // arithmetic. Segments of the same draft are passed over: a street is not cut where it
            // crosses itself.
            if (s.draft == t.draft || s.maxX < t.minX || t.maxX < s.minX || s.maxY < t.minY ||
                t.maxY < s.minY)
                continue;
            const Vec2 p = s.a, rr = s.b - s.a, q = t.a, ss = t.b - t.a;
            const double denom = cross(rr, ss);
            // Parallel segments have no single crossing, and dividing by this value would give
            // nonsense.
            if (std::fabs(denom) < 1e-9)
                continue;
            // Solves p + u rr = q + v ss. For p = (0, 0), rr = (10, 0), q = (4, -5) and ss = (0,
            // 10), denom is 100, u is 0.4 and v is 0.5, so they meet at (4, 0). Both fractions
            // must be within 0 and 1, ends included, so a street that just touches another is
            // joined to it.
            const double u = cross(q - p, ss) / denom, v = cross(q - p, rr) / denom;
            if (u < 0 || u > 1 || v < 0 || v > 1)
                continue;
            // Crossings within a metre of an existing node reuse it, so three streets meeting
            // almost at a point share one junction.
            const int node = index.at(p + rr * u);
            cuts[s.draft].push_back({static_cast<double>(s.i) + u, node});
            cuts[t.draft].push_back({static_cast<double>(t.i) + v, node});
        }
    std::vector<RawEdge> edges;
    std::set<std::pair<int, int>> seen;
    for (std::size_t d = 0; d < drafts.size(); ++d) {
        auto& c = cuts[d];
        std::stable_sort(c.begin(), c.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t i = 1; i < c.size(); ++i) {
            const int a = c[i - 1].second, b = c[i].second;
            // Equal nodes mean two cuts were merged into one. When two drafts link the same pair
            // of nodes, the earlier draft keeps the edge with its street and class, so the order
            // in which drafts were added matters.
            if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second)
                continue;
            edges.push_back({a, b, drafts[d].street, drafts[d].cls, drafts[d].bridgeable});
            if (drafts[d].cls == StreetClass::Path)
                edges.back().path = true;
        }
    }
    // No node may be added from here on: degree, the reached flags and the renumbering are all
    // sized from this list.
    const std::vector<Vec2>& xy = index.points;
    auto mid = [&](const RawEdge& edge) {
        return (xy[static_cast<size_t>(edge.a)] + xy[static_cast<size_t>(edge.b)]) * 0.5;
    };
    auto edgeLength = [&](const RawEdge& edge) {
        return length(xy[static_cast<size_t>(edge.a)] - xy[static_cast<size_t>(edge.b)]);
    };

    // Water: streets stop at the banks, except bridges, kept well apart along the water.
    {
        std::vector<std::pair<double, int>> bridges; // (station, street)
        std::vector<std::size_t> wet;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const Vec2 a = xy[static_cast<size_t>(edges[i].a)], b = xy[static_cast<size_t>(edges[i].b)];
            // Far from the water whole edges are dry; near it every few metres are looked at.
            if (!layout.water.contains((a + b) * 0.5, 1.5 * length(b - a) + 20))
                continue;
            // An edge of 100 gets 9 steps of about 11, and both ends are sampled too.
            const int samples = 1 + static_cast<int>(length(b - a) / 12);
            for (int k = 0; k <= samples; ++k)
                if (layout.water.contains(a + (b - a) * (static_cast<double>(k) / samples))) {
                    wet.push_back(i);
                    break;
                }
        }
        // Bridge places go to the first comers, so the numeric order of StreetClass decides which
        // streets are served first. Equal classes keep their edge order.
        std::stable_sort(wet.begin(), wet.end(), [&](std::size_t x, std::size_t y) {
            return static_cast<int>(edges[x].cls) < static_cast<int>(edges[y].cls);
        });
        for (std::size_t i : wet) {
            RawEdge& edge = edges[i];
            const Waterway::Nearest at = layout.water.nearest(mid(edge));
            const double station = at.station;
            // A bridge crosses the water; a street running along in it does not go on.
            const Vec2 along = xy[static_cast<size_t>(edge.b)] - xy[static_cast<size_t>(edge.a)];
            // The dot product is length times the cosine of the angle to the flow, so an edge must
            // stand more than about 32 degrees off the flow to count as crossing.
            const bool across = std::fabs(dot(along, at.flow)) < 0.85 * length(along);
            bool keep = edge.bridgeable && across;
            if (keep && edge.cls != StreetClass::Arterial)
                for (const auto& [other, street] : bridges)
                    keep = keep && (street == edge.street || std::fabs(other - station) > 420);
            if (keep) {
                edge.bridge = true;
                bridges.push_back({station, edge.street});
            } else {
                edge.removed = true;
            }
        }
    }

    // Parks: their minor streets become footpaths.
    for (RawEdge& edge : edges)
        if (!edge.removed && !edge.bridge && edge.cls == StreetClass::Minor)
            for (std::size_t p = 0; p < layout.parks.size(); ++p)
                if (insideRing(layout.parks[p], mid(edge))) {
                    // cls stays Minor; the path flag is what later closes the edge to cars, and
                    // the park's path street replaces its old name.
                    edge.path = true;
                    edge.street = parkPathStreet[p];
                }

    std::vector<int> degree(xy.size(), 0);
    auto countDegrees = [&] {
        std::fill(degree.begin(), degree.end(), 0);
        for (const RawEdge& edge : edges)
            if (!edge.removed) {
                ++degree[static_cast<size_t>(edge.a)];
                ++degree[static_cast<size_t>(edge.b)];
            }
    };
    // Short stubs past the last crossing go; longer dead ends stay as cul-de-sacs.
    for (int pass = 0; pass < 2; ++pass) {
        countDegrees();
        for (RawEdge& edge : edges)
            if (!edge.removed &&
                (degree[static_cast<size_t>(edge.a)] == 1 || degree[static_cast<size_t>(edge.b)] == 1) &&
                edgeLength(edge) < 45)
                edge.removed = true;
    }
    // Some minor streets stop short of the next crossing: blocks of different sizes.
    countDegrees();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        RawEdge& edge = edges[i];
        // About 11 percent of the remaining minor edges are drawn. The label uses the edge's
        // position in the list, so a change to the cutting above alters which ones.
        if (edge.removed || edge.cls != StreetClass::Minor || edge.path ||
            dice.between("gap" + std::to_string(i), 0, 1) >= 0.11)
            continue;
        // With at least three edges at both ends, each end keeps two or more and no new dead end
        // appears. The counts are lowered at once so that the next removal sees them.
        if (degree[static_cast<size_t>(edge.a)] >= 3 && degree[static_cast<size_t>(edge.b)] >= 3) {
            edge.removed = true;
            --degree[static_cast<size_t>(edge.a)];
            --degree[static_cast<size_t>(edge.b)];
        }
    }

    // Keep the largest connected part, walking; streets only reachable over footpaths are
    // closed to cars.
    auto component = [&](int from, bool carsOnly) {
        std::vector<std::vector<std::size_t>> adj(xy.size());
        for (std::size_t i = 0; i < edges.size(); ++i)
            if (!edges[i].removed && (!carsOnly || !edges[i].path)) {
                adj[static_cast<size_t>(edges[i].a)].push_back(i);
                adj[static_cast<size_t>(edges[i].b)].push_back(i);
            }
        std::vector<char> reached(xy.size(), 0);
        std::vector<int> stack{from};
        reached[static_cast<size_t>(from)] = 1;
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            for (std::size_t ei : adj[static_cast<size_t>(n)]) {
                const int m = edges[ei].a == n ? edges[ei].b : edges[ei].a;
                if (!reached[static_cast<size_t>(m)]) {
                    reached[static_cast<size_t>(m)] = 1;
                    stack.push_back(m);
                }
            }
        }
        return reached;
    };
    {
        countDegrees();
        std::vector<char> assigned(xy.size(), 0);
        std::vector<char> best;
        std::size_t bestSize = 0;
        for (std::size_t n = 0; n < xy.size(); ++n) {
            // Nodes left without edges are passed over, and a node already reached belongs to a
            // part that has been measured.
            if (assigned[n] || degree[n] == 0)
                continue;
            std::vector<char> reached = component(static_cast<int>(n), false);
            std::size_t size = 0;
            for (std::size_t m = 0; m < xy.size(); ++m)
                if (reached[m]) {
                    assigned[m] = 1;
                    ++size;
                }
            if (size > bestSize) {
                bestSize = size;
                best = std::move(reached);
            }
        }
        // Testing one end is enough, since both ends of an edge are always in the same part.
        for (RawEdge& edge : edges)
            if (!edge.removed && !best[static_cast<size_t>(edge.a)])
                edge.removed = true;
        // Car access is measured from the first surviving arterial. If none is left, no further
        // streets are closed.
        int start = -1;
        for (const RawEdge& edge : edges)
            if (!edge.removed && edge.cls == StreetClass::Arterial) {
                start = edge.a;
                break;
            }
        if (start >= 0) {
            const std::vector<char> byCar = component(start, true);
            for (RawEdge& edge : edges)
                if (!edge.removed && !edge.path && !byCar[static_cast<size_t>(edge.a)])
                    edge.path = true;
        }
    }

    // The network as the region's nodes and edges.
    std::vector<int> renumber(xy.size(), -1);
    for (const RawEdge& edge : edges) {
        if (edge.removed)
            continue;
        // Nodes get new numbers in the order the kept edges first use them, which drops unused
        // ones. The edge loop below reads kept edges alone, so it never meets the -1.
        for (int n : {edge.a, edge.b})
            if (renumber[static_cast<size_t>(n)] < 0) {
                renumber[static_cast<size_t>(n)] = static_cast<int>(layout.nodeXY.size());
                layout.nodeXY.push_back(xy[static_cast<size_t>(n)]);
            }
    }
    for (const Vec2& p : layout.nodeXY) {
        StreetNode node;
        node.pos = r.frame.toLatLng(p.x, p.y);
        r.nodes.push_back(node);
    }
    for (StreetNode& n : r.nodes)
        n.elevation = r.elevationAt(n.pos);
    r.adjacency.assign(r.nodes.size(), {});
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const RawEdge& raw = edges[i];
        if (raw.removed)
            continue;
        StreetEdge edge;
        edge.a = renumber[static_cast<size_t>(raw.a)];
        edge.b = renumber[static_cast<size_t>(raw.b)];
        edge.street = raw.street;
        // Measured between the final geographic positions, so it agrees with r.nodes rather than
        // with the flat coordinates.
        edge.length = distanceMeters(r.nodes[static_cast<size_t>(edge.a)].pos,
                                     r.nodes[static_cast<size_t>(edge.b)].pos);
        edge.bridge = raw.bridge;
        edge.car = !raw.path;
        // The path flag is looked at first, so a minor street closed to cars gets the path's
        // traffic and speed, not those of its class.
        switch (raw.path ? StreetClass::Path : raw.cls) {
        case StreetClass::Arterial:
            edge.traffic = 0.9;
            edge.carSpeed = 16.7;
            break;
        case StreetClass::Main:
            edge.traffic = 0.6;
            edge.carSpeed = 13.9;
            break;
        case StreetClass::Minor:
            edge.traffic = dice.between("traffic" + std::to_string(i), 0.15, 0.35);
            edge.carSpeed = 11.1;
            break;
        case StreetClass::Path:
            edge.traffic = 0;
            edge.carSpeed = 5.0;
            break;
        }
        // The size before the push is the index the new edge is about to get, so both adjacency
        // entries must be written ahead of it.
        r.adjacency[static_cast<size_t>(edge.a)].push_back(static_cast<int>(r.edges.size()));
        r.adjacency[static_cast<size_t>(edge.b)].push_back(static_cast<int>(r.edges.size()));
        r.edges.push_back(edge);
    }
    return layout;
}

} // namespace orvel::backend
