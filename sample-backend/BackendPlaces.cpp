#include "BackendImpl.h"

namespace orvel::backend {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

json Backend::Impl::placeFeature(const Place& p) {
    return {{"type", "Feature"},
            {"geometry", point(p.pos)},
            {"properties", {{"id", p.id}, {"name", p.name}, {"address", p.address}, {"type", p.type}}}};
}

void Backend::Impl::placeSearch(const Request& req, Response& res) {
    const std::string query = param(req, "query");
    std::optional<LatLng> near;
    const std::string location = param(req, "location");
    if (!location.empty())
        near = parseLocation(location, "location");
    if (query.size() > 200)
        badRequest("The search text may hold at most 200 characters.");
    std::vector<std::string> tokens;
    {
        std::string token;
        for (char c : lower(query) + " ") {
            if (c == ' ' || c == '\t' || c == ',') {
                if (!token.empty())
                    tokens.push_back(token);
                token.clear();
            } else {
                token.push_back(c);
            }
        }
    }
    struct Hit {
        int rank;
        double distance;
        const Place* place;
    };
    std::vector<Hit> hits;
    if (!tokens.empty()) {
        const std::string q = lower(query);
        for (const Place& p : region.places) {
            const std::string name = lower(p.name), text = name + " " + lower(p.address);
            bool all = true;
            for (const std::string& t : tokens)
                all = all && text.find(t) != std::string::npos;
            if (!all)
                continue;
            const int rank = name.rfind(q, 0) == 0 ? 0 : name.find(q) != std::string::npos ? 1 : 2;
            hits.push_back({rank, near ? distanceMeters(*near, p.pos) : 0.0, &p});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.place->id < b.place->id;
    });
    if (hits.size() > 20)
        hits.resize(20);
    json features = json::array();
    for (const Hit& h : hits)
        features.push_back(placeFeature(*h.place));
    sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
}

void Backend::Impl::placeAt(const Request& req, Response& res) {
    const LatLng at = parseLocation(param(req, "location"), "location");
    json features = json::array();
    if (distanceMeters(at, region.frame.centre) < 20000) {
        // The street address of the nearest corner first, then named places close by.
        char id[64];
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
        for (size_t i = 0; i < close.size() && i < 4; ++i)
            features.push_back(placeFeature(*close[i].second));
    }
    sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
}

} // namespace orvel::backend
