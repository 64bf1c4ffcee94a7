#include "ExtraStops.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace orvel::backend {

void addExtraStops(Region& region, int count) {
    std::vector<size_t> streets;
    for (size_t i = 0; i < region.edges.size(); ++i)
        if (region.edges[i].car && !region.edges[i].bridge)
            streets.push_back(i);
    if (streets.empty())
        return;
    region.stops.reserve(region.stops.size() + static_cast<size_t>(std::max(0, count)));
    for (int k = 1; k <= count; ++k) {
        char id[16];
        std::snprintf(id, sizeof id, "X%05d", k);
        const std::uint64_t h = stableHash(id, 0x5709);
        const StreetEdge& edge = region.edges[streets[h % streets.size()]];
        const LatLng a = region.nodes[static_cast<size_t>(edge.a)].pos;
        const LatLng b = region.nodes[static_cast<size_t>(edge.b)].pos;
        const double t = 0.1 + 0.8 * static_cast<double>((h >> 32) % 1000) / 1000.0; // clear of corners
        const std::string& street = region.streets[static_cast<size_t>(edge.street)].name;
        Stop s;
        s.id = id;
        s.name = street + " stop " + std::to_string(k);
        s.type = "bus_stop";
        s.mode = "bus";
        s.pos = {a.lat + (b.lat - a.lat) * t, a.lng + (b.lng - a.lng) * t};
        s.node = t < 0.5 ? edge.a : edge.b;
        s.address = street;
        region.stops.push_back(std::move(s));
    }
    // No line calls at these stops; the planner still looks up every stop's transfers.
    region.transfers.resize(region.stops.size());
}

} // namespace orvel::backend
