#include "Region.h"

// What a spot of the region is called: the street address of its corner, or the place or stop
// standing there.
namespace orvel::backend {

std::string Region::streetAddressAt(LatLng p) const {
    const int node = nearestNode(p);
    std::string street;
    for (int ei : adjacency[static_cast<size_t>(node)]) {
        street = streets[static_cast<size_t>(edges[static_cast<size_t>(ei)].street)].name;
        break;
    }
    const int number = 1 + static_cast<int>(stableHash(std::to_string(node)) % 200);
    return std::to_string(number) + " " + street;
}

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
