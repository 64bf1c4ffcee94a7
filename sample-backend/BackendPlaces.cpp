/*
 * Finds places by text and names the spot under a given position, both as GeoJSON feature
 * collections built by placeFeature. A text search passes the optional position on to searchPlaces
 * and keeps the order it returns. A position lookup makes up an address entry for the exact spot
 * and adds known places around it.
 */
#include "BackendImpl.h"
#include "PlaceSearch.h"

namespace orvel::backend {

json Backend::Impl::placeFeature(const Place& p) {
    return {{"type", "Feature"},
            {"geometry", point(p.pos)},
            {"properties", {{"id", p.id}, {"name", p.name}, {"address", p.address}, {"type", p.type}}}};
}

void Backend::Impl::placeSearch(const Request& req, Response& res) {
    const std::string query = param(req, "query");
    std::optional<LatLng> near;
    const std::string location = param(req, "location");
    // An empty location leaves near unset, and the search then runs without a position.
    if (!location.empty())
        near = parseLocation(location, "location");
    if (query.size() > 200)
        badRequest("The search text may hold at most 200 characters.");
    json features = json::array();
    for (const Place& p : searchPlaces(region, query, near))
        features.push_back(placeFeature(p));
    sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
}

void Backend::Impl::placeAt(const Request& req, Response& res) {
    const LatLng at = parseLocation(param(req, "location"), "location");
    json features = json::array();
    // Further out the answer is a success with no features, not an error.
    if (distanceMeters(at, region.frame.centre) < 20000) {
        // The street address of the spot first, then named places close by.
        char id[64];
        // The id is made from the position to five decimals, about a metre, for example
        // ADDR_-33.87000_151.21000, so the same spot gets the same id again.
        std::snprintf(id, sizeof id, "ADDR_%.5f_%.5f", at.lat, at.lng);
        // The address is written out whole: the app shows it as the dropped pin's name.
        const std::string line = region.streetAddressAt(at);
        Place address{id, line, line + ", " + region.state + " " + region.postcode, "location", at};
        features.push_back(placeFeature(address));
        std::vector<std::pair<double, const Place*>> close;
        for (const Place& p : region.places) {
            const double d = distanceMeters(at, p.pos);
            if (d <= 300)
                close.push_back({d, &p});
        }
        std::stable_sort(close.begin(), close.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // At most the four nearest places within 300 m follow the address, so the answer holds one
        // to five features here.
        for (size_t i = 0; i < close.size() && i < 4; ++i)
            features.push_back(placeFeature(*close[i].second));
    }
    sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
}

} // namespace orvel::backend
