#pragma once
// The generated region of one flavour: streets, water and parks, transport lines with stops and
// timetables, parking places and searchable places. Everything derives from the flavour's centre
// and a fixed seed, so two runs (and the tests) see exactly the same region.
#include "Geo.h"
#include "WireTime.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvel::backend {

// A traveller's walking pace, in metres per second: the planner's walking legs and the stops'
// transfer times both use it.
constexpr double kWalkSpeed = 1.35;

struct StreetNode {
    LatLng pos;
    double elevation = 0; // metres
};

struct StreetEdge {
    int a = 0, b = 0;
    int street = 0;       // index into Region::streets
    double length = 0;    // metres
    double traffic = 0;   // 0 quiet path .. 1 busy arterial
    bool car = true;      // open to cars
    double carSpeed = 11; // metres per second
    bool bridge = false;  // crosses water
};

// How big a street is: the map draws and labels each class differently.
enum class StreetClass { Arterial, Main, Minor, Path };
const char* streetClassName(StreetClass c); // "arterial", "main", "minor", "path"

struct Street {
    std::string name;
    StreetClass cls = StreetClass::Minor;
};

// A street's course, along which its houses are numbered: its edges chained end to end, each
// stretch running out from its end nearer the centre, the stretches one after another by how near
// they start. Numbers go up by two every kHouseSpacing metres, odd on the left, even on the right.
struct StreetCourse {
    struct Stretch {
        std::vector<LatLng> points;
        std::vector<double> along; // metres from the start of the course, one per point
    };
    std::vector<Stretch> stretches;
    double length = 0;
    bool car = false; // some of it is open to cars: the map labels it and it has addresses
};
constexpr double kHouseSpacing = 10;

struct Stop {
    std::string id;
    std::string name;
    std::string type; // train_station, tram_stop, bus_stop, ferry_stop, night_bus_stop, tarni_station
    std::string mode; // train, tram, bus, ferry (the leg type that serves it)
    LatLng pos;
    int node = 0; // nearest street node
    std::string address;
    std::vector<int> lines;
};

struct Line {
    std::string id;
    std::string name;
    std::string colour; // "#RRGGBB"
    std::string mode;   // train, tram, bus, ferry
    bool night = false;
    int baseHeadwayMin = 10;
    std::vector<int> stops;          // forward order
    std::vector<int> offsets;        // seconds from the first stop, forward
    std::vector<int> path;           // street nodes the line runs along, forward (empty on the water)
    std::vector<LatLng> shape;       // the line's course, forward
    std::vector<int> stopShapeIndex; // per stop, its point in `shape`
    std::vector<std::string> disruptionIds;
    int delaySeconds = 0; // typical delay on a disrupted line
};

struct Disruption {
    std::string id, title, description, url;
    // The description a stop's own alert gives, by stop id, where it names the stop (a station's
    // lifts); other stops and journeys get `description`.
    std::map<std::string, std::string> descriptionAtStop;

    const std::string& descriptionAt(const std::string& stopId) const {
        const auto it = descriptionAtStop.find(stopId);
        return it == descriptionAtStop.end() ? description : it->second;
    }
};

struct RateBand {
    std::string name;
    std::optional<std::string> notes, startTime, endTime;
    std::vector<std::string> days;
    std::vector<std::pair<std::string, double>> prices;
};

struct OpeningHours {
    std::string open, close; // "HH:mm"; equal texts mean open all day; close <= open runs past midnight
};

struct Parking {
    std::string id;
    bool offStreet = true;
    bool multiPolygon = false;
    std::string name, address, suburb, phone;
    LatLng pos;
    std::vector<LatLng> shape; // on-street segment (line) or outline (multi-polygon ring)
    int bays = 0;
    bool liveData = true;
    double hourly = 0, dailyMax = 0, earlyBird = 0;
    double clearance = 0;                      // metres, 0 = none
    std::map<std::string, OpeningHours> hours; // day code -> hours; a missing day is closed
    std::vector<RateBand> bands;
    std::vector<std::string> facilities;
    std::string bookingUrl, websiteUrl;
    double busyness = 1.0;
};

struct Place {
    std::string id, name, address, type; // type: location, airport, station, transit_hub
    LatLng pos;
};

struct Suburb {
    std::string name;
    LatLng centre;
};

struct Polygon {
    std::string name;
    std::vector<LatLng> ring; // closed: first == last
};

// One direction of a line: the stops in travel order and the seconds from its first stop.
struct Pattern {
    int line = 0;
    int direction = 0; // 0 forward, 1 backward
    std::vector<int> stops;
    std::vector<int> offsets;
};

struct Region {
    std::string flavour;
    LocalFrame frame;
    std::string state, postcode;
    std::vector<StreetNode> nodes;
    std::vector<StreetEdge> edges;
    std::vector<std::vector<int>> adjacency; // node -> edge indices
    std::vector<Street> streets;
    std::vector<StreetCourse> courses; // one per street
    std::vector<Polygon> water, parks;
    std::vector<Suburb> suburbs; // a spot belongs to the suburb whose centre is nearest
    std::vector<Stop> stops;
    std::vector<Line> lines;
    std::vector<Pattern> patterns;
    std::vector<Disruption> disruptions;
    std::vector<Parking> parking;
    std::vector<Place> places;
    std::vector<std::vector<std::pair<int, int>>> transfers; // stop -> (stop, walking seconds)

    int findStop(const std::string& id) const;
    int findLine(const std::string& id) const;
    int findParking(const std::string& id, bool offStreet) const;
    const Disruption* findDisruption(const std::string& id) const;
    int nearestNode(LatLng p) const;
    int edgeBetween(int a, int b) const; // the street edge joining two nodes, -1 when none
    double elevationAt(LatLng p) const;
    // Chains every street's edges into its course; called once the streets are laid.
    void indexStreets();
    int findStreet(const std::string& name) const; // -1 when none
    const std::string& suburbAt(LatLng p) const;
    // The house number of the spot `p` on a street: the number at the nearest point of its course,
    // odd or even by the side `p` lies on.
    int houseNumberAt(int street, LatLng p) const;
    // Where a house number lies: beside the street on its side, or nullopt past the street's end.
    std::optional<LatLng> housePosition(int street, int number) const;
    int highestHouseNumber(int street) const;
    // The point halfway along a street's course.
    LatLng streetMiddle(int street) const;
    // The street address of the spot `p` on the nearest street open to cars: "12 Queen Street".
    std::string streetAddressAt(LatLng p) const;
    // What a traveller would call the spot `p`: a place or stop within a few metres of it (a
    // picked search result sits exactly there), else its street address.
    std::string nameAt(LatLng p) const;

    // Start times (seconds after local midnight) of a line's trips on a service day.
    std::vector<int> tripStarts(int line, int weekday) const;
    // Fraction of a parking place's bays taken at an instant (0..1).
    double occupancy(const Parking& p, Seconds at) const;
    int freeBays(const Parking& p, Seconds at) const;
    bool isOpen(const Parking& p, Seconds at) const;
    // Price of parking from `start` to `end`.
    double costFor(const Parking& p, Seconds start, Seconds end) const;
};

// How much of [start, end) falls in a rate band's days and times.
Seconds bandSeconds(const RateBand& band, Seconds start, Seconds end);

// Known flavours: orvel, pell, zelvi. Returns nullopt for any other text.
std::optional<LatLng> flavourCentre(const std::string& flavour);
Region generateRegion(const std::string& flavour);

// Delay of one trip of a disrupted line (0 on lines running to time), the same for every request.
Seconds estimatedDelay(const Line& line, Seconds tripStart);

// Deterministic 64-bit hash used for ids, delays and availability noise.
std::uint64_t stableHash(const std::string& text, std::uint64_t salt = 0);

} // namespace orvel::backend
