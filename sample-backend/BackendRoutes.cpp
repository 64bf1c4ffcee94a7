/*
 * Connects the server's paths and methods to the backend's handlers and sets the fallback answers
 * for errors. Each handler goes through wrap before it is registered, and the parts of a path in
 * brackets reach it as req.matches, counted from 1. The lambdas that call the backend hold this,
 * so the backend must outlive the server. Failures that leave no body, such as unknown paths, end
 * in the error handler, which gives them a JSON body too.
 */
#include "BackendImpl.h"

namespace orvel::backend {

namespace {

// A picture of two pixels, blue beside orange (PNG), for clients that show images from the network.
constexpr char kSamplePicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x01\x08\x02\x00\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0f\x49\x44\x41\x54\x78\xda\x63"
    "\x60\x88\x3a\xf1\xa1\x87\x01\x00\x08\xd1\x02\x9f\xd2\x12\x6d\x79\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82";

} // namespace

// Has to run before the server starts to listen, since it fills the handler tables that requests
// are matched against.
void Backend::Impl::route(httplib::Server& s) {
    s.Get("/health", wrap([this](const Request&, Response& res) {
              sendJson(res, {{"status", "ok"}, {"flavour", options.flavour}});
          }));
    s.Get("/api/app-config", wrap([this](const Request& req, Response& res) { appConfig(req, res); }));
    s.Get(R"(/pages/(terms|privacy|faq))",
          wrap([this](const Request& req, Response& res) { staticPage(req.matches[1].str(), res); }));
    s.Get(R"(/help/articles/(terms|privacy))",
          wrap([this](const Request& req, Response& res) { staticPage(req.matches[1].str(), res); }));
    s.Get("/help", wrap([this](const Request&, Response& res) { staticPage("faq", res); }));
    // The length is passed explicitly because the picture contains zero bytes, at which a plain C
    // string would end. One is taken off for the terminating null that the literal adds.
    s.Get("/images/sample.png", wrap([](const Request&, Response& res) {
              res.set_content(std::string(kSamplePicture, sizeof kSamplePicture - 1), "image/png");
          }));
    s.Get("/api/points-of-interest", wrap([this](const Request& req, Response& res) { pois(req, res); }));
    // The id part cannot contain a slash, so this path and the details path below never match the
    // same request, whichever is registered first.
    s.Get(R"(/api/points-of-interest/([^/]+)/departures)",
          wrap([this](const Request& req, Response& res) { departures(req, res); }));
    s.Get(R"(/api/points-of-interest/([^/]+))",
          wrap([this](const Request& req, Response& res) { poiDetails(req, res); }));
    s.Get(R"(/api/runs/([^/]+))", wrap([this](const Request& req, Response& res) { run(req, res); }));
    s.Get("/api/parking/locations",
          wrap([this](const Request& req, Response& res) { parkingList(req, res); }));
    s.Get(R"(/api/parking/locations/([^/]+)/([^/]+))",
          wrap([this](const Request& req, Response& res) { parkingDetails(req, res); }));
    s.Get("/api/places/search", wrap([this](const Request& req, Response& res) { placeSearch(req, res); }));
    s.Get("/api/places/at", wrap([this](const Request& req, Response& res) { placeAt(req, res); }));
    s.Get("/api/journeys", wrap([this](const Request& req, Response& res) { journeys(req, res); }));
    // The star lets an empty id through to the handler, which then answers that the route id is
    // missing; with a plus the client would get the general 404 instead. The feedback path below
    // works the same way.
    s.Post(R"(/api/routes/([^/]*)/locations)",
           wrap([this](const Request& req, Response& res) { breadcrumbs(req, res); }));
    s.Post(R"(/api/routes/([^/]*)/feedback)",
           wrap([this](const Request& req, Response& res) { feedback(req, res); }));
    // Reading and replacing share one path, and the HTTP method picks the handler;
    // /identity/v1/user does the same with three methods.
    s.Get("/api/user/favourites",
          wrap([this](const Request& req, Response& res) { getFavourites(req, res); }));
    s.Put("/api/user/favourites",
          wrap([this](const Request& req, Response& res) { putFavourites(req, res); }));
    s.Post("/api/authenticate", wrap([this](const Request& req, Response& res) { authenticate(req, res); }));

    s.Post("/identity/v1/verifications",
           wrap([this](const Request& req, Response& res) { sendCode(req, res); }));
    s.Post("/identity/v1/sign-in", wrap([this](const Request& req, Response& res) { signIn(req, res); }));
    s.Post("/identity/v1/token", wrap([this](const Request& req, Response& res) { refresh(req, res); }));
    s.Get("/identity/v1/user", wrap([this](const Request& req, Response& res) { getUser(req, res); }));
    s.Patch("/identity/v1/user", wrap([this](const Request& req, Response& res) { updateUser(req, res); }));
    s.Delete("/identity/v1/user", wrap([this](const Request& req, Response& res) { deleteUser(req, res); }));
    s.Post("/identity/v1/sign-out", wrap([this](const Request& req, Response& res) { signOut(req, res); }));

    // A name with digits or capitals does not match and gets the general 404, while an unknown
    // name in small letters reaches style, which names it in its own not-found answer.
    s.Get(R"(/map/styles/([a-z-]+)\.json)",
          wrap([this](const Request& req, Response& res) { style(req, res); }));
    s.Get("/map/data/region.geojson", wrap([this](const Request& req, Response& res) { baseMap(req, res); }));

    s.Get("/test/feedback", wrap([this](const Request& req, Response& res) { testFeedback(req, res); }));
    s.Get("/test/breadcrumbs",
          wrap([this](const Request& req, Response& res) { testBreadcrumbs(req, res); }));
    s.Post("/test/faults", wrap([this](const Request& req, Response& res) { armFault(req, res); }));
    s.Delete("/test/faults", wrap([this](const Request& req, Response& res) { clearFaults(req, res); }));
    s.Post("/test/release", wrap([this](const Request& req, Response& res) { releaseFault(req, res); }));

    // The library calls this for error statuses, including those a handler set itself. A body that
    // is already there is kept, so the handlers' own error texts are not overwritten.
    s.set_error_handler([](const Request& req, Response& res) {
        if (!res.body.empty())
            return;
        if (res.status == 404)
            sendJson(res, errorBody("Not found", "No resource at " + req.path + "."), 404);
        else
            sendJson(res, errorBody("Request failed", "The request could not be served."), res.status);
    });
    // Takes exceptions that get out of a handler. The exception itself is ignored, so its text
    // does not reach the client.
    s.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        sendJson(res, errorBody("Server error", "The request could not be completed."), 500);
    });
    s.set_tcp_nodelay(true); // small JSON answers must not wait for delayed acknowledgements
    // Slow and stalled clients, header and connection caps: the guarded server's limits.
    s.set_payload_max_length(kMaxPayloadBytes);
}

} // namespace orvel::backend
