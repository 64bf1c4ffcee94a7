#pragma once
// The street network of a generated region: districts whose street grids are turned against each
// other, diagonal arterials from a ring road round the centre, a waterway (a winding river, or a
// harbour with a north shore) crossed on bridges, and parks of irregular shape, joined into one
// connected network of named streets. Works in metres around the region's centre (x east,
// y north); everything follows from the flavour, so every run builds the same network.
#include "Region.h"

#include <string>
#include <vector>

namespace orvel::backend {

struct Vec2 {
    double x = 0;
    double y = 0;
};

// A water body as a band around a centre line whose width varies along it.
struct Waterway {
    std::string name;
    bool harbour = false;
    std::vector<Vec2> centre;
    std::vector<double> halfWidth; // one per centre point
    std::vector<double> station;   // metres along the centre line, one per centre point

    // Distance from p to the centre line, with the band's half width and the station there.
    struct Nearest {
        double distance = 0;
        double halfWidth = 0;
        double station = 0;
        Vec2 flow; // unit direction of the centre line there
    };
    Nearest nearest(Vec2 p) const;
    bool contains(Vec2 p, double margin = 0) const;    // margin > 0 also counts the banks as water
    Vec2 pointAt(double station, double across) const; // across: metres to the left of the flow
};

struct District {
    std::string name; // the suburb
    Vec2 centre;
};

struct CityLayout {
    double extent = 0;               // the network covers [-extent, extent] in x and y
    std::vector<Vec2> nodeXY;        // one per region node
    std::vector<District> districts; // the first one is the centre's
    Waterway water;
    std::vector<std::vector<Vec2>> parks; // closed rings, as Region::parks

    int districtOf(Vec2 p) const;
    const std::string& suburbOf(Vec2 p) const { return districts[static_cast<size_t>(districtOf(p))].name; }
    bool inPark(Vec2 p) const;
};

// Fills the region's nodes, edges, adjacency, streets, water and parks, and returns the layout
// they were made from for placing stops, car parks and places.
CityLayout buildCityLayout(Region& r);

// Whether p lies inside the closed ring.
bool insideRing(const std::vector<Vec2>& ring, Vec2 p);

} // namespace orvel::backend
