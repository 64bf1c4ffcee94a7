/*
 * Lists parking places as GeoJSON features and gives the full details of one place. Both handlers
 * read the stay through parkingWindow, then take availability and free bays at its start and the
 * cost over its whole length, so list and details agree for the same window. The list filters the
 * region's places, sorts them by distance and cuts them to the limit before any JSON is built. The
 * ids and detail addresses it hands out are in the form that parkingDetails takes back.
 */
#include "BackendImpl.h"

namespace orvel::backend {

// Works out the stay as start and end. With neither parameter it is the next hour; with 'arriveBy'
// alone it is one hour from then; with 'departAt' alone it runs from now until then. So an
// 'arriveBy' of 14:00 by itself gives 14:00 to 15:00.
Backend::Impl::Window Backend::Impl::parkingWindow(const Request& req) const {
    const Seconds now = this->now(req);
    Window w{now, now + 3600};
    if (auto a = optionalParam(req, "arriveBy"))
        w.start = timeParam(*a, "arriveBy");
    if (auto d = optionalParam(req, "departAt"))
        w.end = timeParam(*d, "departAt");
    else
        w.end = w.start + 3600;
    // This also catches a 'departAt' in the past sent without 'arriveBy', because the start is
    // then now. The cost is worked out later on the assumption that the window has a positive
    // length.
    if (w.end <= w.start)
        badRequest("The parking time 'departAt' must be later than 'arriveBy'.");
    if (w.end - w.start > 14 * 86400)
        badRequest("A parking window may last at most 14 days.");
    return w;
}

// These words are also the values that the 'type' parameter and the details address accept, so
// they must change together.
const char* Backend::Impl::typeText(const Parking& p) {
    return p.offStreet ? "off_street" : "on_street";
}

// Places without live data are reported as such before the free bays are asked for, so a client
// can tell "unknown" from "full".
std::string Backend::Impl::availability(const Parking& p, Seconds at) const {
    if (!p.liveData)
        return "not_provided";
    return region.freeBays(p, at) == 0 ? "full" : "vacancies";
}

json Backend::Impl::openingHoursJson(const Parking& p) {
    json hours = json::object();
    for (const auto& [day, h] : p.hours)
        hours[day] = {{"openTime", h.open}, {"closeTime", h.close}};
    return hours;
}

void Backend::Impl::parkingList(const Request& req, Response& res) {
    const std::string type = param(req, "type");
    if (type != "parking" && type != "on_street" && type != "off_street")
        badRequest("The parameter 'type' must be parking, on_street or off_street.");
    const LatLng at = parseLocation(param(req, "location"), "location");
    const double north = doubleParam(req, "bound.north", -90, 90);
    const double east = doubleParam(req, "bound.east", -180, 180);
    const double south = doubleParam(req, "bound.south", -90, 90);
    const double west = doubleParam(req, "bound.west", -180, 180);
    if (south > north || west > east)
        badRequest("The bounds must have south below north and west left of east.");
    // The zoom is checked for its range but has no effect on the result.
    doubleParam(req, "zoom", 0, 24);
    // A radius of 0, given or by default, means no distance limit; the bounds still apply.
    long long radius = 0;
    if (auto r = optionalParam(req, "radius"))
        radius = integerParam(*r, "radius", 0, 200000);
    const Window w = parkingWindow(req);
    size_t limit = 1000;
    if (auto l = optionalParam(req, "limit")) {
        const auto v = parseDouble(*l);
        if (!v || *v < 1 || *v > 10000)
            badRequest("The parameter 'limit' must be a number from 1 to 10000.");
        // The limit is read as a decimal number and cut to a whole one, so 2.7 keeps two places.
        // The check above has already ruled out values below 1.
        limit = static_cast<size_t>(*v);
    }
    double height = 0;
    if (auto h = optionalParam(req, "vehicleHeight")) {
        const auto v = parseDouble(*h);
        if (!v || *v < 0 || *v > 10)
            badRequest("The parameter 'vehicleHeight' must be a number of metres from 0 to 10.");
        height = *v;
    }
    // Holds pointers into region.parking with their distances, so the places are not copied while
    // sorting; the region must not change until the answer is built.
    std::vector<std::pair<double, const Parking*>> found;
    for (const Parking& p : region.parking) {
        if ((type == "on_street" && p.offStreet) || (type == "off_street" && !p.offStreet))
            continue;
        if (p.pos.lat < south || p.pos.lat > north || p.pos.lng < west || p.pos.lng > east)
            continue;
        const double d = distanceMeters(at, p.pos);
        if (radius > 0 && d > static_cast<double>(radius))
            continue;
        // The height matters for off-street places with a clearance above 0; a clearance of 0
        // never excludes a place. Vehicle heights below 1 m switch the filter off. A 2.1 m vehicle
        // is kept out of a 2.0 m car park but fits one of 2.1 m.
        if (height >= 1 && p.offStreet && p.clearance > 0 && p.clearance < height)
            continue;
        found.push_back({d, &p});
    }
    // Sorting comes before the cut to the limit, so the nearest places are the ones kept. Places
    // at equal distance stay in the region's order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (found.size() > limit)
        found.resize(limit);
    json features = json::array();
    const Seconds now = this->now(req);
    for (const auto& [d, p] : found) {
        json geometry;
        if (p->offStreet) {
            geometry = point(p->pos);
        } else if (p->multiPolygon) {
            // GeoJSON puts the longitude first, and a MultiPolygon nests its points as polygons,
            // then rings, then positions. The two array calls below add the outer levels around
            // this single ring.
            json ring = json::array();
            for (const LatLng& q : p->shape)
                ring.push_back({q.lng, q.lat});
            geometry = {{"type", "MultiPolygon"}, {"coordinates", json::array({json::array({ring})})}};
        } else {
            json line = json::array();
            for (const LatLng& q : p->shape)
                line.push_back({q.lng, q.lat});
            geometry = {{"type", "LineString"}, {"coordinates", line}};
        }
        // A rough travel estimate from the given location: driving through the grid.
        const double driveSeconds = std::round(d * 1.3 / 8.0);
        // At 800 m the estimate is 800 * 1.3 / 8 = 130 seconds. It is counted from now, not from
        // the start of the parking window.
        const std::string arrival =
            formatRegionTime(now + static_cast<Seconds>(driveSeconds), RegionTimeForm::travelEstimate);
        json props = {{"type", typeText(*p)},
                      {"id", p->id},
                      {"parking-availability", availability(*p, w.start)},
                      {"address", p->address},
                      {"cost", region.costFor(*p, w.start, w.end)},
                      {"detail-url", std::string("/parking/locations/") + typeText(*p) + "/" + p->id},
                      {"name", p->name},
                      {"number-of-bays", p->bays},
                      {"property-identifier", "parking"},
                      {"suburb", p->suburb},
                      {"routes", json::array({{{"transportType", "road"},
                                               {"arrivalTime", arrival},
                                               {"durationSec", driveSeconds}}})},
                      {"distance", std::round(d)}};
        // The member is left out, not set to null, when the place has no live data.
        if (p->liveData)
            props["free-bays"] = region.freeBays(*p, w.start);
        props["opening-hours"] = openingHoursJson(*p);
        features.push_back({{"type", "Feature"},
                            {"id", std::string(typeText(*p)) + "_" + p->id},
                            {"geometry", geometry},
                            {"properties", props}});
    }
    sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
}

void Backend::Impl::parkingDetails(const Request& req, Response& res) {
    const std::string type = req.matches[1];
    if (type != "on_street" && type != "off_street")
        badRequest("The parking type must be on_street or off_street.");
    // The app names a place by the id it composed from the map's answer, "<type>_<id>"; the
    // plain id is accepted as well.
    std::string id = req.matches[2];
    // The test with rfind at position 0 asks whether the id starts with the type: "on_street_12"
    // under on_street becomes "12", while "12" is left as it is.
    if (id.rfind(type + "_", 0) == 0)
        id = id.substr(type.size() + 1);
    // The type takes part in the lookup, so an id asked for under the wrong type need not be
    // found. A negative index must be refused before it is used below.
    const int i = region.findParking(id, type == "off_street");
    if (i < 0)
        notFound("No parking place with the id '" + std::string(req.matches[2]) + "'.");
    const Parking& p = region.parking[static_cast<size_t>(i)];
    const Window w = parkingWindow(req);
    // This local list hides the backend's own options member for the rest of the method.
    json options = json::array();
    for (const RateBand& b : p.bands) {
        json prices = json::array();
        for (const auto& [label, price] : b.prices)
            prices.push_back({{"label", label}, {"price", price}});
        // Missing values are written as null, so each rate band carries the same set of members.
        auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
        options.push_back({{"name", b.name},
                           {"notes", opt(b.notes)},
                           {"startTime", opt(b.startTime)},
                           {"endTime", opt(b.endTime)},
                           {"days", b.days},
                           {"prices", prices}});
    }
    json facilities = json::array();
    for (const std::string& f : p.facilities)
        facilities.push_back({{"name", f}});
    json doc = {{"id", p.id},
                {"description", p.name},
                {"type", typeText(p)},
                {"address", p.address},
                {"suburb", p.suburb},
                {"phoneNumber", p.offStreet && !p.phone.empty() ? json(p.phone) : json(nullptr)},
                {"parkingAvailability", availability(p, w.start)},
                {"cost", region.costFor(p, w.start, w.end)},
                {"numberOfBays", p.bays},
                {"latitude", p.pos.lat},
                {"longitude", p.pos.lng},
                {"parkingOptions", options},
                {"facilities", facilities},
                {"bookingUrl", p.bookingUrl.empty() ? json(nullptr) : json(p.bookingUrl)},
                {"websiteUrl", p.websiteUrl.empty() ? json(nullptr) : json(p.websiteUrl)},
                {"notes", nullptr},
                {"routes", json::array()}};
    if (p.liveData)
        doc["freeBays"] = region.freeBays(p, w.start);
    doc["openingHours"] = openingHoursJson(p);
    // Clearance and the open state are sent for off-street places alone; clients must expect both
    // members to be absent on the street.
    if (p.offStreet) {
        doc["clearance"] = {{"type", "height"}, {"height", p.clearance}};
        doc["isOpen"] = region.isOpen(p, w.start);
    }
    if (auto l = optionalParam(req, "location"))
        doc["distance"] = std::round(distanceMeters(parseLocation(*l, "location"), p.pos));
    sendJson(res, doc);
}

} // namespace orvel::backend
