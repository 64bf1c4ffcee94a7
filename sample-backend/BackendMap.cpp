/*
 * Serves a map style by name, built for the region, or a not-found answer, and the base map as
 * ready-made text sent unchanged.
 */
#include "BackendImpl.h"

namespace orvel::backend {

void Backend::Impl::style(const Request& req, Response& res) {
    const std::string name = req.matches[1];
    const auto document = mapStyle(name, region);
    if (!document)
        notFound("No map style named '" + name + "'.");
    sendJson(res, *document);
}

void Backend::Impl::baseMap(const Request&, Response& res) {
    res.status = 200;
    res.set_content(baseMapText, "application/json; charset=utf-8");
}

} // namespace orvel::backend
