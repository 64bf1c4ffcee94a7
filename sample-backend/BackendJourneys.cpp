/*
 * Answers journey searches and takes in the breadcrumbs and feedback that clients post for a
 * route. Each of the three handlers checks its input first and calls the planner or the storage
 * after that, so a refused request stores nothing. The checks rely on badRequest not returning,
 * since the lines after it use the checked value at once. Breadcrumbs and feedback are stored as
 * JSON text under the route id of the address and answered with 201.
 */
#include "BackendImpl.h"

namespace orvel::backend {

void Backend::Impl::journeys(const Request& req, Response& res) {
    JourneyQuery q;
    q.from = parseLocation(param(req, "from"), "from");
    q.to = parseLocation(param(req, "to"), "to");
    const auto departAt = optionalParam(req, "departAt");
    const auto arriveBy = optionalParam(req, "arriveBy");
    // The two flags are equal when both times are given and when neither is. Past this check
    // exactly one optional holds a value, which the dereference below needs.
    if (departAt.has_value() == arriveBy.has_value())
        badRequest("Give exactly one of 'departAt' and 'arriveBy'.");
    q.arriveBy = arriveBy.has_value();
    q.time = q.arriveBy ? timeParam(*arriveBy, "arriveBy") : timeParam(*departAt, "departAt");
    if (auto p = optionalParam(req, "profile")) {
        if (*p != "maas_fastest" && *p != "maas_quietest" && *p != "maas_flattest")
            badRequest("The parameter 'profile' must be maas_fastest, maas_quietest or maas_flattest.");
        // Without the parameter the query keeps the profile that JourneyQuery starts with.
        q.profile = *p;
    }
    static const std::set<std::string> known = {"all",  "public_transport", "walk", "bicycle",
                                                "road", "unknown"};
    q.transportTypes = splitList(param(req, "transportTypes"));
    if (q.transportTypes.empty())
        badRequest("The parameter 'transportTypes' must name at least one transport type.");
    for (const std::string& t : q.transportTypes)
        if (!known.count(t))
            badRequest("Unknown transport type '" + t + "'.");
    // An end more than 20 km from the region's centre is no error: the answer keeps its three
    // members as empty arrays and the planner is not called.
    if (distanceMeters(q.from, region.frame.centre) > 20000 ||
        distanceMeters(q.to, region.frame.centre) > 20000) {
        sendJson(res,
                 {{"journeys", json::array()}, {"routes", json::array()}, {"disruptions", json::array()}});
        return;
    }
    sendJson(res, planJourneys(region, q));
}

void Backend::Impl::breadcrumbs(const Request& req, Response& res) {
    const std::string routeId = req.matches[1];
    if (routeId.empty())
        badRequest("The route id is missing from the address.");
    const json body = parseBody(req);
    // The result is dropped on purpose of the check alone: the member must be there as a string,
    // but the id from the address is the one stored and returned.
    requiredString(body, "routeId");
    const json* reroute = member(body, "rerouteIndex");
    if (!reroute || !reroute->is_number_integer())
        badRequest("The member 'rerouteIndex' must be a whole number.");
    // Like reroute, this points into body, so body has to stay unchanged until the answer is
    // written.
    const json* crumbs = member(body, "breadcrumbs");
    if (!crumbs || !crumbs->is_array())
        badRequest("The member 'breadcrumbs' must be an array.");
    // An empty array passes and is answered with a received count of 0.
    for (const json& c : *crumbs) {
        if (!isCoordinate(member(c, "location")))
            badRequest("Every breadcrumb needs a location with a latitude from -90 to 90 and a longitude "
                       "from -180 to 180.");
        const json* ts = member(c, "recordedTimestamp");
        if (!ts || !ts->is_string() || !parseWireTime(ts->get<std::string>()))
            badRequest("Every breadcrumb needs a 'recordedTimestamp' such as 2024-03-05T14:07:45+11:00.");
    }
    // A client that lost our answer sends the same batch again: it is kept once, and the repeat
    // is answered as a success.
    storage->addBreadcrumbs(routeId, body.dump(), now(req));
    sendJson(res, {{"routeId", routeId}, {"received", crumbs->size()}}, 201);
}

void Backend::Impl::feedback(const Request& req, Response& res) {
    const std::string routeId = req.matches[1];
    if (routeId.empty())
        badRequest("The route id is missing from the address.");
    const json body = parseBody(req);
    const json* score = member(body, "score");
    // The type test comes first, so get is reached for integers alone: 0 and 10 pass, while 7.0 is
    // a floating-point value and is refused.
    if (!score || !score->is_number_integer() || score->get<long long>() < 0 || score->get<long long>() > 10)
        badRequest("The member 'score' must be a whole number from 0 to 10.");
    const std::string code = requiredString(body, "code");
    // An empty code is a rating given with no reason (the top rating, or Submit with none chosen).
    if (!code.empty() && std::none_of(std::begin(kReasonCodes), std::end(kReasonCodes),
                                      [&](const auto& r) { return code == r[0]; }))
        badRequest("The member 'code' must be empty or one of the reason codes of /api/app-config.");
    const std::string comments = requiredString(body, "comments");
    if (comments.size() > 4000)
        badRequest("The comments may hold at most 4000 characters.");
    // Only what the app sends is kept: feedback needs no token, and other members would let anyone
    // store a whole body with each.
    const json kept = {{"score", *score}, {"code", code}, {"comments", comments}};
    storage->addFeedback(routeId, kept.dump(), now(req));
    sendJson(res, {{"routeId", routeId}, {"status", "received"}}, 201);
}

} // namespace orvel::backend
