/*
 * Serves the test-mode endpoints that read back stored feedback and breadcrumbs and that arm,
 * clear or release faults. Each request handler calls requireTestMode before it touches anything.
 * Armed faults sit in a list guarded by armedMutex, released names in a set guarded by
 * releaseMutex, and waitForRelease blocks on that set until releaseFault adds the name.
 */
#include "BackendImpl.h"

namespace orvel::backend {

void Backend::Impl::requireTestMode() const {
    if (!options.testMode)
        notFound("This path is served in test mode only.");
}

void Backend::Impl::testFeedback(const Request& req, Response& res) {
    requireTestMode();
    json items = json::array();
    for (const auto& [route, body] :
         storage->feedback(req.has_param("routeId") ? req.get_param_value("routeId") : ""))
        items.push_back({{"routeId", route}, {"body", json::parse(body, nullptr, false)}});
    sendJson(res, {{"feedback", items}});
}

void Backend::Impl::testBreadcrumbs(const Request& req, Response& res) {
    requireTestMode();
    json items = json::array();
    for (const std::string& body : storage->breadcrumbs(param(req, "routeId")))
        items.push_back(json::parse(body, nullptr, false));
    sendJson(res, {{"batches", items}});
}

void Backend::Impl::armFault(const Request& req, Response& res) {
    requireTestMode();
    const json body = parseBody(req);
    Armed a{requiredString(body, "pathPrefix"), "", "", requiredString(body, "fault"), 1};
    if (const json* s = member(body, "pathSuffix")) {
        if (!s->is_string())
            badRequest("The member 'pathSuffix' must be text.");
        a.pathSuffix = s->get<std::string>();
    }
    if (const json* m = member(body, "method")) {
        if (!m->is_string())
            badRequest("The member 'method' must be text.");
        a.method = m->get<std::string>();
    }
    parseFault(a.fault); // rejects a bad fault now rather than on the request it hits
    if (const json* c = member(body, "count")) {
        // The type is checked before the value is read, and the upper bound means the later
        // conversion to int cannot overflow.
        if (!c->is_number_integer() || c->get<long long>() < 1 || c->get<long long>() > 1000)
            badRequest("The member 'count' must be a whole number from 1 to 1000.");
        a.remaining = c->get<int>();
    }
    // Held until the reply is built, so the count sent is the one right after this push.
    std::lock_guard lock(armedMutex);
    armed.push_back(a);
    sendJson(res, {{"armed", armed.size()}});
}

void Backend::Impl::clearFaults(const Request&, Response& res) {
    requireTestMode();
    {
        // The two mutexes are held one after the other, never together, so no lock order has to be
        // kept here.
        std::lock_guard lock(releaseMutex);
        released.clear();
    }
    std::lock_guard lock(armedMutex);
    armed.clear();
    sendJson(res, {{"armed", 0}});
}

void Backend::Impl::releaseFault(const Request& req, Response& res) {
    requireTestMode();
    const std::string name = requiredString(parseBody(req), "name");
    {
        std::lock_guard lock(releaseMutex);
        released.insert(name);
    }
    releaseChanged.notify_all();
    sendJson(res, {{"released", name}});
}

void Backend::Impl::waitForRelease(const std::string& name) {
    std::unique_lock lock(releaseMutex);
    // The predicate runs before the first wait, so a name released earlier returns at once. After
    // five minutes the call returns anyway, without telling the caller that it timed out.
    releaseChanged.wait_for(lock, std::chrono::minutes(5), [&] { return released.count(name) > 0; });
}

} // namespace orvel::backend
