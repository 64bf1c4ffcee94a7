/*
 * Serves stops near a point, the details of one stop, its next departures, and the stops and times
 * of one run. Departures are not stored: they are worked out per request from the region's
 * patterns and trip starts. Each departure carries a run id that spells out line, direction, day
 * and trip start, and run rebuilds the trip from that text alone, so runIdFor and the pattern in
 * run must stay in step. Stops, lines and patterns refer to each other by index into the region's
 * lists.
 */
#include "BackendImpl.h"

#include <regex>
#include <set>

namespace orvel::backend {

namespace {

// A disruption as a stop's answers list it, in the words it has for that stop.
json disruptionJson(const Disruption& d, const Stop& stop) {
    // The address is null when the disruption has none, so the member itself is present either
    // way.
    return {{"id", d.id},
            {"title", d.title},
            {"description", d.descriptionAt(stop.id)},
            {"url", d.url.empty() ? json(nullptr) : json(d.url)}};
}

// The words "all" and "public_transport" are not in this set; pois accepts them separately.
bool isKnownPoiType(const std::string& t) {
    static const std::set<std::string> types = {"train_station", "tram_stop",      "bus_stop",
                                                "ferry_stop",    "night_bus_stop", "tarni_station"};
    return types.count(t) > 0;
}

} // namespace

// The id appears both on the feature and in its properties. poiDetails adds its details member to
// the properties made here.
json Backend::Impl::stopFeature(const Stop& s) const {
    return {
        {"type", "Feature"},
        {"id", s.id},
        {"geometry", point(s.pos)},
        {"properties",
         {{"property-identifier", "point_of_interest"}, {"type", s.type}, {"id", s.id}, {"name", s.name}}}};
}

void Backend::Impl::pois(const Request& req, Response& res) {
    const std::string type = req.has_param("type") ? req.get_param_value("type") : "all";
    std::set<std::string> types;
    for (const std::string& t : splitList(type)) {
        // "public_transport" is the map's own word for every kind of stop.
        if (t != "all" && t != "public_transport" && !isKnownPoiType(t))
            badRequest("Unknown point-of-interest type '" + t + "'.");
        types.insert(t);
    }
    const LatLng at = parseLocation(param(req, "location"), "location");
    const long long radius = integerParam(param(req, "radius"), "radius", 0, 200000);
    const double zoom = doubleParam(req, "zoom", 0, 24);
    // Extra stops raise the default cap with them, so that they are all served.
    size_t limit = 500 + static_cast<size_t>(options.extraStops);
    if (auto l = optionalParam(req, "limit")) {
        const auto v = parseDouble(*l);
        if (!v || *v < 1 || *v > 10000)
            badRequest("The parameter 'limit' must be a number from 1 to 10000.");
        limit = static_cast<size_t>(*v);
    }
    std::vector<std::pair<double, const Stop*>> found;
    for (const Stop& s : region.stops) {
        // An empty set of types lets all stops through, just like the two general words.
        const bool typeOk =
            types.empty() || types.count("all") || types.count("public_transport") || types.count(s.type);
        // Far out only the stations are worth showing.
        const bool zoomOk = zoom >= 12 || s.type == "train_station" || s.type == "tarni_station";
        // Here a radius of 0 is a real limit and matches nothing but a stop at the very point,
        // unlike in the parking list, where it means no limit.
        const double d = distanceMeters(at, s.pos);
        if (typeOk && zoomOk && d <= static_cast<double>(radius))
            found.push_back({d, &s});
    }
    // Nearest first, so that the cut below drops the stops furthest away.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (found.size() > limit)
        found.resize(limit);
    json features = json::array();
    for (const auto& [d, s] : found)
        features.push_back(stopFeature(*s));
    sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
}

// Returns a reference into region.stops, valid while that list is unchanged. It relies on notFound
// not returning, as the index is negative in that case.
const Stop& Backend::Impl::stopOr404(const std::string& id) const {
    const int i = region.findStop(id);
    if (i < 0)
        notFound("No stop with the id '" + id + "'.");
    return region.stops[static_cast<size_t>(i)];
}

void Backend::Impl::poiDetails(const Request& req, Response& res) {
    const Stop& s = stopOr404(req.matches[1]);
    json routes = json::array(), disruptions = json::array();
    std::set<std::string> seen;
    for (int li : s.lines) {
        const Line& l = region.lines[static_cast<size_t>(li)];
        routes.push_back(routeJson(l));
        // The set keeps a disruption shared by several of the stop's lines from being listed
        // twice; an id that the region does not know is skipped.
        for (const std::string& d : l.disruptionIds)
            if (seen.insert(d).second)
                if (const Disruption* dis = region.findDisruption(d))
                    disruptions.push_back(disruptionJson(*dis, s));
    }
    json feature = stopFeature(s);
    feature["properties"]["point-of-interest-details"] = {
        {"address", s.address}, {"routes", routes}, {"disruptions", disruptions}};
    sendJson(res, {{"type", "FeatureCollection"}, {"features", json::array({feature})}});
}

// Builds ids such as T1_0_20240305_30600 for line T1, direction 0, 5 March 2024 and trip start
// 30600. The date is read at twelve hours past midnight with the offset in force then, which keeps
// it on the right day when the clocks change during the night. The day is the one the trip belongs
// to, even if it reaches a stop after midnight.
std::string Backend::Impl::runIdFor(const Line& l, int direction, Seconds midnight, int start) {
    const CivilTime c = civilFromSeconds(midnight + 12 * 3600 + regionOffsetSeconds(midnight + 12 * 3600));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s_%d_%04d%02d%02d_%d", l.id.c_str(), direction, c.year, c.month, c.day,
                  start);
    return buf;
}

void Backend::Impl::departures(const Request& req, Response& res) {
    const Stop& s = stopOr404(req.matches[1]);
    const long long limit =
        req.has_param("limit") ? integerParam(req.get_param_value("limit"), "limit", 1, 200) : 20;
    // An empty set means no filter: all lines of the stop are used.
    std::set<std::string> wanted;
    if (auto r = optionalParam(req, "routes"))
        for (const std::string& id : splitList(*r))
            wanted.insert(id);
    const Seconds now = this->now(req);
    const int stopIndex = region.findStop(s.id);
    // The midnight and start are kept with the times because the run id is built from them after
    // sorting.
    struct Row {
        Seconds estimated, scheduled;
        int line, direction;
        Seconds midnight;
        int start;
    };
    std::vector<Row> rows;
    const Seconds today = regionMidnight(now);
    for (int li : s.lines) {
        const Line& l = region.lines[static_cast<size_t>(li)];
        if (!wanted.empty() && !wanted.count(l.id))
            continue;
        for (const Pattern& p : region.patterns) {
            if (p.line != li)
                continue;
            // The last stop of a pattern is left out, since nothing departs from where the trip
            // ends.
            for (size_t i = 0; i + 1 < p.stops.size(); ++i) {
                if (p.stops[i] != stopIndex)
                    continue;
                // Yesterday's trips can still be under way after midnight, and late in the evening
                // tomorrow's first trips fall within the next six hours.
                for (int shift = -1; shift <= 1; ++shift) {
                    // Aiming at the middle of the day copes with days of 23 or 25 hours. On a
                    // 25-hour day, midnight plus 24 hours is still 23:00 of the same day and would
                    // list its trips twice; twelve hours more lands at 11:00 on the next.
                    const Seconds midnight = regionMidnight(today + shift * 86400 + 12 * 3600);
                    for (int start : region.tripStarts(li, regionWeekday(midnight + 12 * 3600))) {
                        const Seconds tripStart = regionWallTime(midnight, start);
                        const Seconds scheduled = tripStart + p.offsets[i];
                        // The delay is asked for by line and trip start, not by stop, so it is the
                        // same wherever the trip is looked up.
                        const Seconds estimated = scheduled + estimatedDelay(l, tripStart);
                        // A departure stays listed until 60 seconds after its expected time, while
                        // the far end is measured on the timetable time, six hours ahead.
                        if (estimated >= now - 60 && scheduled <= now + 6 * 3600)
                            rows.push_back({estimated, scheduled, li, p.direction, midnight, start});
                    }
                }
            }
        }
    }
    // Line and direction settle ties, so departures of different lines expected in the same second
    // keep a fixed order between requests.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.estimated != b.estimated)
            return a.estimated < b.estimated;
        if (a.line != b.line)
            return a.line < b.line;
        return a.direction < b.direction;
    });
    if (rows.size() > static_cast<size_t>(limit))
        rows.resize(static_cast<size_t>(limit));
    if (options.offSchedule) {
        // The timetable times move, the expected ones stay: the order and the countdowns are kept.
        int moved = 0;
        // The first departure still ahead looks three minutes late and the next two minutes early:
        // expected at 10:10, they would show timetable times of 10:07 and 10:12. This runs after
        // the cut to the limit, so the changed rows are among those sent.
        for (Row& r : rows)
            if (r.estimated > now && moved < 2)
                r.scheduled = r.estimated + (moved++ == 0 ? -180 : 120);
    }
    json deps = json::array(), routes = json::array(), disruptions = json::array();
    std::set<std::string> usedDisruptions;
    for (const Row& r : rows) {
        const Line& l = region.lines[static_cast<size_t>(r.line)];
        const Pattern& p = region.patterns[static_cast<size_t>(r.line * 2 + r.direction)];
        const std::string runId = runIdFor(l, r.direction, r.midnight, r.start);
        const Stop& terminus = region.stops[static_cast<size_t>(p.stops.back())];
        const std::string area = l.mode == "train" ? (r.direction == 0 ? "Platform 1" : "Platform 2")
                                                   : (r.direction == 0 ? "Stop A" : "Stop B");
        // The departure id adds stop and timetable time to the run id, so a shifted timetable time
        // changes it while the run id stays the same. The countdown can go down to -60 for a
        // departure that has just left.
        deps.push_back({{"routeId", l.id},
                        {"runId", runId},
                        {"runUri", "/runs/" + runId},
                        {"disruptionIds", l.disruptionIds},
                        {"departureId", runId + "-" + s.id + "-" + std::to_string(r.scheduled)},
                        {"departureArea", l.mode == "ferry" ? json(nullptr) : json(area)},
                        {"direction", terminus.name},
                        {"scheduledDepartureTime", formatRegionTime(r.scheduled)},
                        {"estimatedDepartureTime", formatRegionTime(r.estimated)},
                        {"scheduledDepartureTimeZone", regionZoneName(region.flavour)},
                        {"estimatedDepartureTimeZone", regionZoneName(region.flavour)},
                        {"departingInSec", r.estimated - now}});
        for (const std::string& d : l.disruptionIds)
            usedDisruptions.insert(d);
    }
    // Lists the stop's lines that pass the filter even if they have no departure in the answer,
    // whereas the disruptions come from the rows that were kept.
    for (int li : s.lines) {
        const Line& l = region.lines[static_cast<size_t>(li)];
        if (wanted.empty() || wanted.count(l.id))
            routes.push_back(routeJson(l));
    }
    for (const std::string& id : usedDisruptions)
        if (const Disruption* d = region.findDisruption(id))
            disruptions.push_back(disruptionJson(*d, s));
    sendJson(res, {{"departures", deps}, {"routes", routes}, {"disruptions", disruptions}});
}

void Backend::Impl::run(const Request& req, Response& res) {
    const std::string runId = req.matches[1];
    // The inverse of runIdFor: line ids must consist of capitals and digits to be found again. The
    // limited digit counts keep stoi within range, and the expression is compiled once.
    static const std::regex pattern(R"(^([A-Z0-9]+)_([01])_(\d{4})(\d{2})(\d{2})_(\d{1,6})$)");
    std::smatch m;
    if (!std::regex_match(runId, m, pattern))
        notFound("No run with the id '" + runId + "'.");
    const int li = region.findLine(m[1]);
    const int direction = std::stoi(m[2]);
    CivilTime day{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), 0, 0, 0};
    const int start = std::stoi(m[6]);
    // The digits alone would let 20240230 through, so the date is checked before it is turned into
    // a time. This comes before the line check, so an impossible day is a bad request even for an
    // unknown line.
    if (!isCalendarDate(day.year, day.month, day.day))
        badRequest("The run id '" + runId + "' names a day that does not exist.");
    if (li < 0)
        notFound("No run with the id '" + runId + "'.");
    const Seconds midnight = regionLocalToUtc(day);
    const std::vector<int> starts = region.tripStarts(li, regionWeekday(midnight + 12 * 3600));
    // The start must be one the line really has on that weekday; a well-formed id with any other
    // start is answered as not found.
    if (std::find(starts.begin(), starts.end(), start) == starts.end())
        notFound("No run with the id '" + runId + "'.");
    const Pattern& p = region.patterns[static_cast<size_t>(li * 2 + direction)];
    const Seconds tripStart = regionWallTime(midnight, start);
    json steps = json::array();
    // Unlike the departures, this includes the last stop, and the times are those of the timetable
    // with no delay added.
    for (size_t i = 0; i < p.stops.size(); ++i) {
        const Stop& s = region.stops[static_cast<size_t>(p.stops[i])];
        steps.push_back({{"stopId", s.id},
                         {"stopName", s.name},
                         {"lat", s.pos.lat},
                         {"long", s.pos.lng},
                         {"departureTime", formatRegionTime(tripStart + p.offsets[i])},
                         {"departureTimeZone", regionZoneName(region.flavour)}});
    }
    sendJson(res, {{"steps", steps}});
}

} // namespace orvel::backend
