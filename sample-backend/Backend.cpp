#include "Backend.h"

#include "ExtraStops.h"
#include "GuardedServer.h"
#include "MapStyles.h"
#include "Planner.h"
#include "Region.h"
#include "Storage.h"
#include "Tokens.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#ifndef ORVEL_BACKEND_TLS_DIR
#define ORVEL_BACKEND_TLS_DIR "."
#endif

namespace orvel::backend {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

namespace {

// A failure answered with the error body {"errors":[{"title","detail"}]}.
struct ApiError {
    int status;
    std::string title, detail;
};

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned min = 0, cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            length = 2, min = 0x80, cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3, min = 0x800, cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// The text as it may appear in an answer: bytes that are not UTF-8 are written as \xNN so a
// message can quote what the client sent without making the answer itself invalid.
std::string quotable(std::string_view text) {
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

json errorBody(const std::string& title, const std::string& detail) {
    return {{"errors", json::array({{{"title", quotable(title)}, {"detail", quotable(detail)}}})}};
}

void sendJson(Response& res, const json& body, int status = 200) {
    res.status = status;
    // Replacement characters rather than an exception should anything unchecked slip through.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

[[noreturn]] void badRequest(const std::string& detail) {
    throw ApiError{400, "Bad request", detail};
}
[[noreturn]] void notFound(const std::string& detail) {
    throw ApiError{404, "Not found", detail};
}
[[noreturn]] void unauthorized(const std::string& detail) {
    throw ApiError{401, "Unauthorized", detail};
}

Seconds systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<double> parseDouble(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

std::string param(const Request& req, const char* name) {
    if (!req.has_param(name))
        badRequest(std::string("The parameter '") + name + "' is required.");
    return req.get_param_value(name);
}

std::optional<std::string> optionalParam(const Request& req, const char* name) {
    if (!req.has_param(name))
        return std::nullopt;
    return req.get_param_value(name);
}

LatLng parseLocation(const std::string& text, const char* name) {
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        const auto lat = parseDouble(text.substr(0, comma));
        const auto lng = parseDouble(text.substr(comma + 1));
        if (lat && lng && *lat >= -90 && *lat <= 90 && *lng >= -180 && *lng <= 180)
            return {*lat, *lng};
    }
    badRequest(std::string("The parameter '") + name +
               "' must be a latitude and a longitude, as in -37.81245,144.95951.");
}

double doubleParam(const Request& req, const char* name, double min, double max) {
    const auto v = parseDouble(param(req, name));
    if (!v || *v < min || *v > max)
        badRequest(std::string("The parameter '") + name + "' must be a number from " + std::to_string(min) +
                   " to " + std::to_string(max) + ".");
    return *v;
}

long long integerParam(const std::string& text, const char* name, long long min, long long max) {
    const auto v = parseInteger(text);
    if (!v || *v < min || *v > max)
        badRequest(std::string("The parameter '") + name + "' must be a whole number from " +
                   std::to_string(min) + " to " + std::to_string(max) + ".");
    return *v;
}

Seconds timeParam(const std::string& text, const char* name) {
    const auto t = parseWireTime(text);
    if (!t)
        badRequest(std::string("The parameter '") + name +
                   "' must be a time such as 2024-03-05T14:07:00+11:00.");
    return *t;
}

// Deepest nesting of arrays and objects a request body may have. Reading and writing JSON
// recurses once per level, so a body nested far deeper would exhaust the worker's stack.
constexpr int kMaxBodyDepth = 64;

// True when the raw text opens more than `limit` arrays or objects inside one another. A flat
// scan that skips string contents, so it is safe on any input, parsed or not.
bool nestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

json parseBody(const Request& req) {
    if (nestedDeeperThan(req.body, kMaxBodyDepth))
        badRequest("The request body is nested more than " + std::to_string(kMaxBodyDepth) + " levels deep.");
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded())
        badRequest("The request body is not JSON.");
    return body;
}

const json* member(const json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isCoordinate(const json* lat, const json* lng) {
    return lat && lng && lat->is_number() && lng->is_number() && std::abs(lat->get<double>()) <= 90 &&
           std::abs(lng->get<double>()) <= 180;
}

std::string requiredString(const json& object, const char* key) {
    const json* v = member(object, key);
    if (!v || !v->is_string())
        badRequest(std::string("The member '") + key + "' must be a string.");
    return v->get<std::string>();
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty())
            out.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

json point(LatLng p) {
    return {{"type", "Point"}, {"coordinates", {p.lng, p.lat}}};
}

json disruptionJson(const Disruption& d) {
    return {{"id", d.id},
            {"title", d.title},
            {"description", d.description},
            {"url", d.url.empty() ? json(nullptr) : json(d.url)}};
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool isKnownPoiType(const std::string& t) {
    static const std::set<std::string> types = {"train_station", "tram_stop",      "bus_stop",
                                                "ferry_stop",    "night_bus_stop", "tarni_station"};
    return types.count(t) > 0;
}

struct FaultPlan {
    int delayMs = 0;
    int status = 0;
    bool drop = false, truncate = false, malformed = false;
    // The answer padded with blanks to this many bytes, or padded without end.
    long long oversize = 0;
    bool endless = false;
    bool any() const {
        return delayMs > 0 || status > 0 || drop || truncate || malformed || oversize > 0 || endless;
    }
};

FaultPlan parseFault(const std::string& text) {
    FaultPlan f;
    for (const std::string& part : splitList(text)) {
        if (part == "drop")
            f.drop = true;
        else if (part == "truncate")
            f.truncate = true;
        else if (part == "malformed")
            f.malformed = true;
        else if (part == "endless")
            f.endless = true;
        else if (part.rfind("oversize=", 0) == 0)
            f.oversize = integerParam(part.substr(9), "oversize", 1, 1LL << 34);
        else if (part.rfind("delay=", 0) == 0)
            f.delayMs = static_cast<int>(integerParam(part.substr(6), "delay", 0, 30000));
        else if (part.rfind("status=", 0) == 0)
            f.status = static_cast<int>(integerParam(part.substr(7), "status", 400, 599));
        else
            badRequest("Unknown fault '" + part +
                       "': use delay=MS, status=CODE, drop, truncate, malformed, oversize=BYTES or endless.");
    }
    return f;
}

// Closes the connection of a request at the socket, so the client sees it end without an answer.
void dropConnection(const Request& req) {
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage peer{}, local{};
        socklen_t peerLen = sizeof peer, localLen = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
            continue;
        auto portOf = [](const sockaddr_storage& a) -> int {
            if (a.ss_family == AF_INET)
                return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
            if (a.ss_family == AF_INET6)
                return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
            return -1;
        };
        if (portOf(peer) == req.remote_port && (req.local_port <= 0 || portOf(local) == req.local_port)) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

constexpr size_t kMaxPayloadBytes = 1024 * 1024;
constexpr int kDefaultWorkers = 64;

const char* const kReasonCodes[][2] = {
    {"WRONG_DIRECTIONS", "The directions were wrong"},
    {"ROUTE_UNSAFE", "The route felt unsafe"},
    {"GPS_INACCURATE", "My position was not accurate"},
    {"TOO_SLOW", "The trip took longer than planned"},
    {"OTHER", "Something else"},
};

} // namespace

struct Backend::Impl {
    BackendOptions options;
    Region region;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<TokenSigner> idTokens, bearerTokens;
    std::unique_ptr<GuardedSslServer> https;
    std::unique_ptr<GuardedServer> http;
    std::thread httpsThread, httpThread;
    int httpsPort = -1, httpPort = -1;
    std::string tempDir;
    std::mutex armedMutex;
    struct Armed {
        std::string pathPrefix;
        std::string fault;
        int remaining;
    };
    std::vector<Armed> armed;
    std::mutex logMutex;

    void log(const std::string& line) {
        std::lock_guard lock(logMutex);
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    Seconds now(const Request& req) const {
        // Tests pin the clock per request so timetables and availability are reproducible.
        if (options.testMode && req.has_header("X-Orvel-Now")) {
            if (auto t = parseWireTime(req.get_header_value("X-Orvel-Now")))
                return *t;
            badRequest("The header 'X-Orvel-Now' must be a time such as 2024-03-05T14:07:00+11:00.");
        }
        return systemNow();
    }

    // ---- faults ----------------------------------------------------------------------------------
    FaultPlan faultFor(const Request& req) {
        if (!options.testMode)
            return {};
        std::string text;
        if (req.has_header("X-Orvel-Fault"))
            text = req.get_header_value("X-Orvel-Fault");
        else if (req.has_param("orvelFault"))
            text = req.get_param_value("orvelFault");
        else {
            std::lock_guard lock(armedMutex);
            for (auto it = armed.begin(); it != armed.end(); ++it)
                if (req.path.rfind(it->pathPrefix, 0) == 0) {
                    text = it->fault;
                    if (--it->remaining <= 0)
                        armed.erase(it);
                    break;
                }
        }
        return text.empty() ? FaultPlan{} : parseFault(text);
    }

    // ---- handler boundary ------------------------------------------------------------------------
    // Every value is text the handlers may quote back; bytes that are not UTF-8 are refused up front.
    static void requireUtf8(const Request& req) {
        if (!isValidUtf8(req.path))
            badRequest("The address '" + quotable(req.path) + "' is not valid UTF-8.");
        for (const auto& [name, value] : req.params)
            if (!isValidUtf8(name) || !isValidUtf8(value))
                badRequest("The parameter '" + quotable(name) + "' has a value that is not valid UTF-8: '" +
                           quotable(value) + "'.");
    }

    using Handler = std::function<void(const Request&, Response&)>;
    httplib::Server::Handler wrap(Handler handler) {
        return [this, handler](const Request& req, Response& res) {
            FaultPlan fault;
            try {
                requireUtf8(req);
                fault = faultFor(req);
                if (fault.delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
                if (fault.drop) {
                    dropConnection(req);
                    res.status = 500;
                    return;
                }
                if (fault.status > 0) {
                    sendJson(res, errorBody("Injected fault", "This status was asked for by the request."),
                             fault.status);
                } else {
                    handler(req, res);
                }
            } catch (const ApiError& e) {
                sendJson(res, errorBody(e.title, e.detail), e.status);
            } catch (const std::exception& e) {
                log(std::string("error: ") + e.what());
                sendJson(res, errorBody("Server error", "The request could not be completed."), 500);
            } catch (...) {
                sendJson(res, errorBody("Server error", "The request could not be completed."), 500);
            }
            if (fault.malformed && !res.body.empty()) {
                // Same status and headers, a body that no JSON reader accepts.
                res.body = res.body.substr(0, res.body.size() / 2) + "<<malformed>>";
            }
            if (fault.truncate) {
                auto body = std::make_shared<std::string>(std::move(res.body));
                const std::string type = res.get_header_value("Content-Type");
                res.body.clear();
                res.set_content_provider(body->size(), type.empty() ? "application/json" : type.c_str(),
                                         [body](size_t offset, size_t, httplib::DataSink& sink) {
                                             // Half of the announced body, then the connection closes.
                                             if (offset == 0 && body->size() > 1)
                                                 sink.write(body->data(), body->size() / 2);
                                             return false;
                                         });
            }
            if (fault.oversize > 0 || fault.endless)
                padAnswer(res, fault);
            if (!options.quiet)
                log(req.method + " " + req.path + " -> " + std::to_string(res.status));
        };
    }

    // The answer followed by blanks (still the same JSON): up to `oversize` bytes in all, announced
    // up front, or without end in chunks until the client goes away.
    static void padAnswer(Response& res, const FaultPlan& fault) {
        auto body = std::make_shared<std::string>(std::move(res.body));
        std::string type = res.get_header_value("Content-Type");
        if (type.empty())
            type = "application/json";
        res.body.clear();
        auto write = [body](size_t offset, size_t length, httplib::DataSink& sink) {
            static const std::string blanks(64 * 1024, ' ');
            if (offset < body->size())
                return sink.write(body->data() + offset, std::min(length, body->size() - offset));
            return sink.write(blanks.data(), std::min(length, blanks.size()));
        };
        if (fault.endless) {
            res.set_chunked_content_provider(type, [write](size_t offset, httplib::DataSink& sink) {
                return write(offset, 64 * 1024, sink);
            });
            return;
        }
        const auto total =
            static_cast<size_t>(std::max<long long>(fault.oversize, static_cast<long long>(body->size())));
        res.set_content_provider(total, type.c_str(), write);
    }

    // The web pages each flavour links to (terms of use, privacy notice, questions and answers)
    // and the help-centre articles of the other flavours: small static HTML, one per kind, named
    // after the backend's flavour. The terms page links to the privacy notice and opens the
    // questions in a new window, so a web view's navigation can be exercised.
    void staticPage(const std::string& kind, Response& res) {
        std::string name = options.flavour;
        if (!name.empty())
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        std::string title, body;
        if (kind == "terms") {
            title = name + " terms of use";
            body = "<p>These terms apply to every use of " + name +
                   ", the traveller's map of the region.</p>"
                   "<ol><li>Departure times, journeys and parking availability are estimates.</li>"
                   "<li>Keep your eyes on the road: guidance speaks so you do not need to look.</li>"
                   "<li>Your favourites stay yours; you can delete your account at any time.</li></ol>"
                   "<p>How we handle your data is in the <a id=\"privacy\" href=\"/pages/privacy\">privacy "
                   "notice</a>. Questions? See the <a id=\"faq\" href=\"/pages/faq\" target=\"_blank\">"
                   "questions and answers</a>.</p>";
        } else if (kind == "privacy") {
            title = name + " privacy notice";
            body =
                "<p>" + name +
                " keeps your phone number, name and e-mail to sign you in, and your favourites to show them "
                "on every device.</p><p>Your position is used on this device for the map and guidance; "
                "during "
                "guidance, positions are sent to improve routes and are deleted after 30 days.</p>"
                "<p><a id=\"terms\" href=\"/pages/terms\">Back to the terms of use</a></p>";
        } else {
            title = name + " questions and answers";
            body = "<h2>Why is a departure missing?</h2><p>Only services of the next hours are listed.</p>"
                   "<h2>Can I plan a trip for later?</h2><p>Yes: choose a departure or arrival time in the "
                   "journey planner.</p><p><a id=\"map\" href=\"maps:?q=Central%20Station\">Central "
                   "Station on the map</a></p>";
        }
        res.set_content(
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
            "content=\"width=device-width\"><title>" +
                title +
                "</title><style>body{font-family:sans-serif;margin:24px;line-height:1.5;color:#1c2f5e}"
                "a{color:#2f6fde}@media(prefers-color-scheme:dark){body{background:#15181f;color:#e8ecf4}"
                "a{color:#8ab4ff}}</style></head><body><h1>" +
                title + "</h1>" + body + "</body></html>",
            "text/html; charset=utf-8");
    }

    void route(httplib::Server& s) {
        s.Get("/health", wrap([this](const Request&, Response& res) {
                  sendJson(res, {{"status", "ok"}, {"flavour", options.flavour}});
              }));
        s.Get("/api/app-config", wrap([this](const Request& req, Response& res) { appConfig(req, res); }));
        s.Get(R"(/pages/(terms|privacy|faq))",
              wrap([this](const Request& req, Response& res) { staticPage(req.matches[1].str(), res); }));
        s.Get(R"(/help/articles/(terms|privacy))",
              wrap([this](const Request& req, Response& res) { staticPage(req.matches[1].str(), res); }));
        s.Get("/help", wrap([this](const Request&, Response& res) { staticPage("faq", res); }));
        s.Get("/api/points-of-interest", wrap([this](const Request& req, Response& res) { pois(req, res); }));
        s.Get(R"(/api/points-of-interest/([^/]+)/departures)",
              wrap([this](const Request& req, Response& res) { departures(req, res); }));
        s.Get(R"(/api/points-of-interest/([^/]+))",
              wrap([this](const Request& req, Response& res) { poiDetails(req, res); }));
        s.Get(R"(/api/runs/([^/]+))", wrap([this](const Request& req, Response& res) { run(req, res); }));
        s.Get("/api/parking/locations",
              wrap([this](const Request& req, Response& res) { parkingList(req, res); }));
        s.Get(R"(/api/parking/locations/([^/]+)/([^/]+))",
              wrap([this](const Request& req, Response& res) { parkingDetails(req, res); }));
        s.Get("/api/places/search",
              wrap([this](const Request& req, Response& res) { placeSearch(req, res); }));
        s.Get("/api/places/at", wrap([this](const Request& req, Response& res) { placeAt(req, res); }));
        s.Get("/api/journeys", wrap([this](const Request& req, Response& res) { journeys(req, res); }));
        s.Post(R"(/api/routes/([^/]*)/locations)",
               wrap([this](const Request& req, Response& res) { breadcrumbs(req, res); }));
        s.Post(R"(/api/routes/([^/]*)/feedback)",
               wrap([this](const Request& req, Response& res) { feedback(req, res); }));
        s.Get("/api/user/favourites",
              wrap([this](const Request& req, Response& res) { getFavourites(req, res); }));
        s.Put("/api/user/favourites",
              wrap([this](const Request& req, Response& res) { putFavourites(req, res); }));
        s.Post("/api/authenticate",
               wrap([this](const Request& req, Response& res) { authenticate(req, res); }));

        s.Post("/identity/v1/verifications",
               wrap([this](const Request& req, Response& res) { sendCode(req, res); }));
        s.Post("/identity/v1/sign-in", wrap([this](const Request& req, Response& res) { signIn(req, res); }));
        s.Post("/identity/v1/token", wrap([this](const Request& req, Response& res) { refresh(req, res); }));
        s.Get("/identity/v1/user", wrap([this](const Request& req, Response& res) { getUser(req, res); }));
        s.Patch("/identity/v1/user",
                wrap([this](const Request& req, Response& res) { updateUser(req, res); }));
        s.Delete("/identity/v1/user",
                 wrap([this](const Request& req, Response& res) { deleteUser(req, res); }));
        s.Post("/identity/v1/sign-out",
               wrap([this](const Request& req, Response& res) { signOut(req, res); }));

        s.Get(R"(/map/styles/([a-z-]+)\.json)",
              wrap([this](const Request& req, Response& res) { style(req, res); }));
        s.Get("/map/data/region.geojson",
              wrap([this](const Request& req, Response& res) { baseMap(req, res); }));

        s.Get("/test/feedback", wrap([this](const Request& req, Response& res) { testFeedback(req, res); }));
        s.Get("/test/breadcrumbs",
              wrap([this](const Request& req, Response& res) { testBreadcrumbs(req, res); }));
        s.Post("/test/faults", wrap([this](const Request& req, Response& res) { armFault(req, res); }));
        s.Delete("/test/faults", wrap([this](const Request& req, Response& res) { clearFaults(req, res); }));

        s.set_error_handler([](const Request& req, Response& res) {
            if (!res.body.empty())
                return;
            if (res.status == 404)
                sendJson(res, errorBody("Not found", "No resource at " + req.path + "."), 404);
            else
                sendJson(res, errorBody("Request failed", "The request could not be served."), res.status);
        });
        s.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
            sendJson(res, errorBody("Server error", "The request could not be completed."), 500);
        });
        s.set_tcp_nodelay(true); // small JSON answers must not wait for delayed acknowledgements
        // Slow and stalled clients, header and connection caps: the guarded server's limits.
        s.set_payload_max_length(kMaxPayloadBytes);
    }

    // ---- launch configuration --------------------------------------------------------------------
    void appConfig(const Request& req, Response& res) {
        const std::string flavour = param(req, "flavour");
        if (!flavourCentre(flavour))
            badRequest("Unknown flavour '" + flavour + "': use orvel, zelvi or pell.");
        json reasons = json::array();
        for (const auto& r : kReasonCodes)
            reasons.push_back({{"code", r[0]}, {"codeDescription", r[1]}});
        json doc = {{"ios",
                     {{"currentVersion", options.currentVersion},
                      {"minVersion", options.minVersion},
                      {"denylist", options.denylist}}},
                    {"defaultZoomLevel", 14.0},
                    {"minimumPollingIntervalSec", 30},
                    {"searchPaddingPercent", 0.7},
                    {"requeryPaddingTolerancePercent", 0.7},
                    {"gpsUpdateIntervalSec", 5.0},
                    {"gpsUpdateDistanceMeters", 5.0},
                    {"id", "sample-" + flavour},
                    {"features",
                     {{"turnByTurn",
                       {{"zoom", 17.0},
                        {"tilt", 45.0},
                        {"zoomInitial", 16.0},
                        {"tiltInitial", 30.0},
                        {"destinationCompleteMeters", 30.0},
                        {"reroutingDeviationMeters", 30.0},
                        {"announcementDistanceMeters", 10.0},
                        {"stepCompleteRangeMeters", 10.0},
                        {"feedback", {{"reasonCodes", reasons}}},
                        {"positionRecordingIntervalSec", 15.0},
                        {"positionRecordingBatchIntervalSec", 60.0}}},
                      {"parking", json::object()},
                      {"favourites", json::object()},
                      {"offersAndDiscounts", json::object()}}}};
        sendJson(res, doc);
    }

    // ---- stops -----------------------------------------------------------------------------------
    json stopFeature(const Stop& s) const {
        return {{"type", "Feature"},
                {"id", s.id},
                {"geometry", point(s.pos)},
                {"properties",
                 {{"property-identifier", "point_of_interest"},
                  {"type", s.type},
                  {"id", s.id},
                  {"name", s.name}}}};
    }

    void pois(const Request& req, Response& res) {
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
            const bool typeOk =
                types.empty() || types.count("all") || types.count("public_transport") || types.count(s.type);
            // Far out only the stations are worth showing.
            const bool zoomOk = zoom >= 12 || s.type == "train_station" || s.type == "tarni_station";
            const double d = distanceMeters(at, s.pos);
            if (typeOk && zoomOk && d <= static_cast<double>(radius))
                found.push_back({d, &s});
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (found.size() > limit)
            found.resize(limit);
        json features = json::array();
        for (const auto& [d, s] : found)
            features.push_back(stopFeature(*s));
        sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
    }

    const Stop& stopOr404(const std::string& id) const {
        const int i = region.findStop(id);
        if (i < 0)
            notFound("No stop with the id '" + id + "'.");
        return region.stops[static_cast<size_t>(i)];
    }

    void poiDetails(const Request& req, Response& res) {
        const Stop& s = stopOr404(req.matches[1]);
        json routes = json::array(), disruptions = json::array();
        std::set<std::string> seen;
        for (int li : s.lines) {
            const Line& l = region.lines[static_cast<size_t>(li)];
            routes.push_back(routeJson(l));
            for (const std::string& d : l.disruptionIds)
                if (seen.insert(d).second)
                    if (const Disruption* dis = region.findDisruption(d))
                        disruptions.push_back(disruptionJson(*dis));
        }
        json feature = stopFeature(s);
        feature["properties"]["point-of-interest-details"] = {
            {"address", s.address}, {"routes", routes}, {"disruptions", disruptions}};
        sendJson(res, {{"type", "FeatureCollection"}, {"features", json::array({feature})}});
    }

    static std::string runIdFor(const Line& l, int direction, Seconds midnight, int start) {
        const CivilTime c =
            civilFromSeconds(midnight + 12 * 3600 + regionOffsetSeconds(midnight + 12 * 3600));
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s_%d_%04d%02d%02d_%d", l.id.c_str(), direction, c.year, c.month,
                      c.day, start);
        return buf;
    }

    void departures(const Request& req, Response& res) {
        const Stop& s = stopOr404(req.matches[1]);
        const long long limit =
            req.has_param("limit") ? integerParam(req.get_param_value("limit"), "limit", 1, 200) : 20;
        std::set<std::string> wanted;
        if (auto r = optionalParam(req, "routes"))
            for (const std::string& id : splitList(*r))
                wanted.insert(id);
        const Seconds now = this->now(req);
        const int stopIndex = region.findStop(s.id);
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
                for (size_t i = 0; i + 1 < p.stops.size(); ++i) {
                    if (p.stops[i] != stopIndex)
                        continue;
                    for (int shift = -1; shift <= 1; ++shift) {
                        const Seconds midnight = regionMidnight(today + shift * 86400 + 12 * 3600);
                        for (int start : region.tripStarts(li, regionWeekday(midnight + 12 * 3600))) {
                            const Seconds tripStart = midnight + start;
                            const Seconds scheduled = tripStart + p.offsets[i];
                            const Seconds estimated = scheduled + estimatedDelay(l, tripStart);
                            if (estimated >= now - 60 && scheduled <= now + 6 * 3600)
                                rows.push_back({estimated, scheduled, li, p.direction, midnight, start});
                        }
                    }
                }
            }
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            if (a.estimated != b.estimated)
                return a.estimated < b.estimated;
            if (a.line != b.line)
                return a.line < b.line;
            return a.direction < b.direction;
        });
        if (rows.size() > static_cast<size_t>(limit))
            rows.resize(static_cast<size_t>(limit));
        json deps = json::array(), routes = json::array(), disruptions = json::array();
        std::set<std::string> usedDisruptions;
        for (const Row& r : rows) {
            const Line& l = region.lines[static_cast<size_t>(r.line)];
            const Pattern& p = region.patterns[static_cast<size_t>(r.line * 2 + r.direction)];
            const std::string runId = runIdFor(l, r.direction, r.midnight, r.start);
            const Stop& terminus = region.stops[static_cast<size_t>(p.stops.back())];
            const std::string area = l.mode == "train" ? (r.direction == 0 ? "Platform 1" : "Platform 2")
                                                       : (r.direction == 0 ? "Stop A" : "Stop B");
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
        for (int li : s.lines) {
            const Line& l = region.lines[static_cast<size_t>(li)];
            if (wanted.empty() || wanted.count(l.id))
                routes.push_back(routeJson(l));
        }
        for (const std::string& id : usedDisruptions)
            if (const Disruption* d = region.findDisruption(id))
                disruptions.push_back(disruptionJson(*d));
        sendJson(res, {{"departures", deps}, {"routes", routes}, {"disruptions", disruptions}});
    }

    void run(const Request& req, Response& res) {
        const std::string runId = req.matches[1];
        static const std::regex pattern(R"(^([A-Z0-9]+)_([01])_(\d{4})(\d{2})(\d{2})_(\d{1,6})$)");
        std::smatch m;
        if (!std::regex_match(runId, m, pattern))
            notFound("No run with the id '" + runId + "'.");
        const int li = region.findLine(m[1]);
        const int direction = std::stoi(m[2]);
        CivilTime day{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), 0, 0, 0};
        const int start = std::stoi(m[6]);
        if (!isCalendarDate(day.year, day.month, day.day))
            badRequest("The run id '" + runId + "' names a day that does not exist.");
        if (li < 0)
            notFound("No run with the id '" + runId + "'.");
        const Seconds midnight = regionLocalToUtc(day);
        const std::vector<int> starts = region.tripStarts(li, regionWeekday(midnight + 12 * 3600));
        if (std::find(starts.begin(), starts.end(), start) == starts.end())
            notFound("No run with the id '" + runId + "'.");
        const Pattern& p = region.patterns[static_cast<size_t>(li * 2 + direction)];
        json steps = json::array();
        for (size_t i = 0; i < p.stops.size(); ++i) {
            const Stop& s = region.stops[static_cast<size_t>(p.stops[i])];
            steps.push_back({{"stopId", s.id},
                             {"stopName", s.name},
                             {"lat", s.pos.lat},
                             {"long", s.pos.lng},
                             {"departureTime", formatRegionTime(midnight + start + p.offsets[i])},
                             {"departureTimeZone", regionZoneName(region.flavour)}});
        }
        sendJson(res, {{"steps", steps}});
    }

    // ---- parking ---------------------------------------------------------------------------------
    struct Window {
        Seconds start, end;
    };
    Window parkingWindow(const Request& req) const {
        const Seconds now = this->now(req);
        Window w{now, now + 3600};
        if (auto a = optionalParam(req, "arriveBy"))
            w.start = timeParam(*a, "arriveBy");
        if (auto d = optionalParam(req, "departAt"))
            w.end = timeParam(*d, "departAt");
        else
            w.end = w.start + 3600;
        if (w.end <= w.start)
            badRequest("The parking time 'departAt' must be later than 'arriveBy'.");
        if (w.end - w.start > 14 * 86400)
            badRequest("A parking window may last at most 14 days.");
        return w;
    }

    static const char* typeText(const Parking& p) { return p.offStreet ? "off_street" : "on_street"; }

    std::string availability(const Parking& p, Seconds at) const {
        if (!p.liveData)
            return "not_provided";
        return region.freeBays(p, at) == 0 ? "full" : "vacancies";
    }

    static json openingHoursJson(const Parking& p) {
        json hours = json::object();
        for (const auto& [day, h] : p.hours)
            hours[day] = {{"openTime", h.open}, {"closeTime", h.close}};
        return hours;
    }

    void parkingList(const Request& req, Response& res) {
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
        doubleParam(req, "zoom", 0, 24);
        long long radius = 0;
        if (auto r = optionalParam(req, "radius"))
            radius = integerParam(*r, "radius", 0, 200000);
        const Window w = parkingWindow(req);
        size_t limit = 1000;
        if (auto l = optionalParam(req, "limit")) {
            const auto v = parseDouble(*l);
            if (!v || *v < 1 || *v > 10000)
                badRequest("The parameter 'limit' must be a number from 1 to 10000.");
            limit = static_cast<size_t>(*v);
        }
        double height = 0;
        if (auto h = optionalParam(req, "vehicleHeight")) {
            const auto v = parseDouble(*h);
            if (!v || *v < 0 || *v > 10)
                badRequest("The parameter 'vehicleHeight' must be a number of metres from 0 to 10.");
            height = *v;
        }
        std::vector<std::pair<double, const Parking*>> found;
        for (const Parking& p : region.parking) {
            if ((type == "on_street" && p.offStreet) || (type == "off_street" && !p.offStreet))
                continue;
            if (p.pos.lat < south || p.pos.lat > north || p.pos.lng < west || p.pos.lng > east)
                continue;
            const double d = distanceMeters(at, p.pos);
            if (radius > 0 && d > static_cast<double>(radius))
                continue;
            if (height >= 1 && p.offStreet && p.clearance > 0 && p.clearance < height)
                continue;
            found.push_back({d, &p});
        }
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
            if (p->liveData)
                props["free-bays"] = region.freeBays(*p, w.start);
            if (p->offStreet)
                props["opening-hours"] = openingHoursJson(*p);
            features.push_back({{"type", "Feature"},
                                {"id", std::string(typeText(*p)) + "_" + p->id},
                                {"geometry", geometry},
                                {"properties", props}});
        }
        sendJson(res, {{"type", "FeatureCollection"}, {"features", features}});
    }

    void parkingDetails(const Request& req, Response& res) {
        const std::string type = req.matches[1];
        if (type != "on_street" && type != "off_street")
            badRequest("The parking type must be on_street or off_street.");
        // The app names a place by the id it composed from the map's answer, "<type>_<id>"; the
        // plain id is accepted as well.
        std::string id = req.matches[2];
        if (id.rfind(type + "_", 0) == 0)
            id = id.substr(type.size() + 1);
        const int i = region.findParking(id, type == "off_street");
        if (i < 0)
            notFound("No parking place with the id '" + std::string(req.matches[2]) + "'.");
        const Parking& p = region.parking[static_cast<size_t>(i)];
        const Window w = parkingWindow(req);
        json options = json::array();
        for (const RateBand& b : p.bands) {
            json prices = json::array();
            for (const auto& [label, price] : b.prices)
                prices.push_back({{"label", label}, {"price", price}});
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
        if (p.offStreet) {
            doc["openingHours"] = openingHoursJson(p);
            doc["clearance"] = {{"type", "height"}, {"height", p.clearance}};
            doc["isOpen"] = region.isOpen(p, w.start);
        }
        if (auto l = optionalParam(req, "location"))
            doc["distance"] = std::round(distanceMeters(parseLocation(*l, "location"), p.pos));
        sendJson(res, doc);
    }

    // ---- places ----------------------------------------------------------------------------------
    static json placeFeature(const Place& p) {
        return {{"type", "Feature"},
                {"geometry", point(p.pos)},
                {"properties", {{"id", p.id}, {"name", p.name}, {"address", p.address}, {"type", p.type}}}};
    }

    void placeSearch(const Request& req, Response& res) {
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

    void placeAt(const Request& req, Response& res) {
        const LatLng at = parseLocation(param(req, "location"), "location");
        json features = json::array();
        if (distanceMeters(at, region.frame.centre) < 20000) {
            // The street address of the nearest corner first, then named places close by.
            const int node = region.nearestNode(at);
            std::string street;
            for (int ei : region.adjacency[static_cast<size_t>(node)]) {
                street =
                    region.streets[static_cast<size_t>(region.edges[static_cast<size_t>(ei)].street)].name;
                break;
            }
            const int number = 1 + static_cast<int>(stableHash(std::to_string(node)) % 200);
            char id[64];
            std::snprintf(id, sizeof id, "ADDR_%.5f_%.5f", at.lat, at.lng);
            // The address is written out whole: the app shows it as the dropped pin's name.
            const std::string line = std::to_string(number) + " " + street;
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

    // ---- journeys --------------------------------------------------------------------------------
    void journeys(const Request& req, Response& res) {
        JourneyQuery q;
        q.from = parseLocation(param(req, "from"), "from");
        q.to = parseLocation(param(req, "to"), "to");
        const auto departAt = optionalParam(req, "departAt");
        const auto arriveBy = optionalParam(req, "arriveBy");
        if (departAt.has_value() == arriveBy.has_value())
            badRequest("Give exactly one of 'departAt' and 'arriveBy'.");
        q.arriveBy = arriveBy.has_value();
        q.time = q.arriveBy ? timeParam(*arriveBy, "arriveBy") : timeParam(*departAt, "departAt");
        if (auto p = optionalParam(req, "profile")) {
            if (*p != "maas_fastest" && *p != "maas_quietest" && *p != "maas_flattest")
                badRequest("The parameter 'profile' must be maas_fastest, maas_quietest or maas_flattest.");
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
        if (distanceMeters(q.from, region.frame.centre) > 20000 ||
            distanceMeters(q.to, region.frame.centre) > 20000) {
            sendJson(
                res,
                {{"journeys", json::array()}, {"routes", json::array()}, {"disruptions", json::array()}});
            return;
        }
        sendJson(res, planJourneys(region, q));
    }

    // ---- breadcrumbs and feedback ----------------------------------------------------------------
    void breadcrumbs(const Request& req, Response& res) {
        const std::string routeId = req.matches[1];
        if (routeId.empty())
            badRequest("The route id is missing from the address.");
        const json body = parseBody(req);
        requiredString(body, "routeId");
        const json* reroute = member(body, "rerouteIndex");
        if (!reroute || !reroute->is_number_integer())
            badRequest("The member 'rerouteIndex' must be a whole number.");
        const json* crumbs = member(body, "breadcrumbs");
        if (!crumbs || !crumbs->is_array())
            badRequest("The member 'breadcrumbs' must be an array.");
        for (const json& c : *crumbs) {
            const json* loc = member(c, "location");
            const json* lat = loc ? member(*loc, "latitude") : nullptr;
            const json* lng = loc ? member(*loc, "longitude") : nullptr;
            if (!isCoordinate(lat, lng))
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

    void feedback(const Request& req, Response& res) {
        const std::string routeId = req.matches[1];
        if (routeId.empty())
            badRequest("The route id is missing from the address.");
        const json body = parseBody(req);
        const json* score = member(body, "score");
        if (!score || !score->is_number_integer() || score->get<long long>() < 0 ||
            score->get<long long>() > 10)
            badRequest("The member 'score' must be a whole number from 0 to 10.");
        const std::string code = requiredString(body, "code");
        // An empty code is a rating given with no reason (the top rating, or Submit with none chosen).
        if (!code.empty() && std::none_of(std::begin(kReasonCodes), std::end(kReasonCodes),
                                          [&](const auto& r) { return code == r[0]; }))
            badRequest("The member 'code' must be empty or one of the reason codes of /api/app-config.");
        if (requiredString(body, "comments").size() > 4000)
            badRequest("The comments may hold at most 4000 characters.");
        storage->addFeedback(routeId, body.dump(), now(req));
        sendJson(res, {{"routeId", routeId}, {"status", "received"}}, 201);
    }

    void requireTestMode() const {
        if (!options.testMode)
            notFound("This path is served in test mode only.");
    }

    void testFeedback(const Request& req, Response& res) {
        requireTestMode();
        json items = json::array();
        for (const auto& [route, body] :
             storage->feedback(req.has_param("routeId") ? req.get_param_value("routeId") : ""))
            items.push_back({{"routeId", route}, {"body", json::parse(body, nullptr, false)}});
        sendJson(res, {{"feedback", items}});
    }

    void testBreadcrumbs(const Request& req, Response& res) {
        requireTestMode();
        json items = json::array();
        for (const std::string& body : storage->breadcrumbs(param(req, "routeId")))
            items.push_back(json::parse(body, nullptr, false));
        sendJson(res, {{"batches", items}});
    }

    void armFault(const Request& req, Response& res) {
        requireTestMode();
        const json body = parseBody(req);
        Armed a{requiredString(body, "pathPrefix"), requiredString(body, "fault"), 1};
        parseFault(a.fault); // rejects a bad fault now rather than on the request it hits
        if (const json* c = member(body, "count")) {
            if (!c->is_number_integer() || c->get<long long>() < 1 || c->get<long long>() > 1000)
                badRequest("The member 'count' must be a whole number from 1 to 1000.");
            a.remaining = c->get<int>();
        }
        std::lock_guard lock(armedMutex);
        armed.push_back(a);
        sendJson(res, {{"armed", armed.size()}});
    }

    void clearFaults(const Request&, Response& res) {
        requireTestMode();
        std::lock_guard lock(armedMutex);
        armed.clear();
        sendJson(res, {{"armed", 0}});
    }

    // ---- identity and tokens ---------------------------------------------------------------------
    // Token lifetimes and code expiry follow the server's own clock, never the test clock a
    // request may pin: a client must not decide whether its token has expired.
    static std::string bearerOf(const Request& req) {
        // A value added to an existing Authorization header arrives comma-joined; take the bearer part.
        const std::string header = req.get_header_value("Authorization");
        for (std::string part : splitList(header)) {
            while (!part.empty() && part.front() == ' ')
                part.erase(0, 1);
            if (part.rfind("Bearer ", 0) == 0)
                return part.substr(7);
        }
        return {};
    }

    json userJson(const UserRecord& u) const {
        return {{"uid", u.uid},
                {"phoneNumber", u.phone},
                {"displayName", u.displayName.empty() ? json(nullptr) : json(u.displayName)},
                {"email", u.email.empty() ? json(nullptr) : json(u.email)}};
    }

    std::string idTokenFor(const UserRecord& u, Seconds now) const {
        json claims = {
            {"iss", "orvel-sample-identity"}, {"aud", "orvel"}, {"sub", u.uid},      {"user_id", u.uid},
            {"phone_number", u.phone},        {"iat", now},     {"exp", now + 3600}, {"nonce", randomHex(6)}};
        if (!u.displayName.empty())
            claims["name"] = u.displayName;
        if (!u.email.empty())
            claims["email"] = u.email;
        return idTokens->sign(claims);
    }

    // The user of a valid ID token in the Authorization header, or 401.
    UserRecord userOfIdToken(const Request& req) {
        const std::string token = bearerOf(req);
        const auto claims = idTokens->verify(token, "orvel", systemNow());
        if (!claims)
            unauthorized("A valid ID token is required.");
        const auto user = storage->user((*claims)["sub"].get<std::string>());
        if (!user)
            unauthorized("The account of this token no longer exists.");
        return *user;
    }

    void sendCode(const Request& req, Response& res) {
        const json body = parseBody(req);
        const std::string phone = requiredString(body, "phoneNumber");
        static const std::regex e164(R"(^\+[1-9][0-9]{6,14}$)");
        if (!std::regex_match(phone, e164))
            badRequest("The phone number must be in international form, such as +61412345678.");
        // Numbers +1 555 0100 to +1 555 0199, and the Australian mobiles set aside for fiction
        // (+61 491 570 000 to +61 491 579 999), are reserved for tests and always get the code
        // 123456. A reserved Australian number ending in 999 gets a code that has already
        // expired, so a client can show that path.
        static const std::regex reserved(R"(^\+155501[0-9]{2}$|^\+6149157[0-9]{4}$)");
        static const std::regex expiredAtOnce(R"(^\+6149157[0-9]999$)");
        std::string code = "123456";
        Seconds lifetime = 600;
        if (std::regex_match(phone, expiredAtOnce))
            lifetime = -1;
        if (!std::regex_match(phone, reserved)) {
            unsigned char bytes[4];
            if (RAND_bytes(bytes, sizeof bytes) != 1)
                throw std::runtime_error("no random bytes available");
            const unsigned v =
                (static_cast<unsigned>(bytes[0]) << 24 | static_cast<unsigned>(bytes[1]) << 16 |
                 static_cast<unsigned>(bytes[2]) << 8 | bytes[3]) %
                1000000u;
            char buf[8];
            std::snprintf(buf, sizeof buf, "%06u", v);
            code = buf;
        }
        const std::string id = storage->createVerification(phone, code, systemNow() + lifetime);
        log("identity: verification code for " + phone + " is " + code);
        sendJson(res, {{"verificationId", id}});
    }

    json session(const UserRecord& u, Seconds now, bool withRefresh) {
        json out = {{"idToken", idTokenFor(u, now)}, {"expiresIn", 3600}, {"user", userJson(u)}};
        if (withRefresh)
            out["refreshToken"] = storage->createRefreshToken(u.uid);
        return out;
    }

    void signIn(const Request& req, Response& res) {
        const json body = parseBody(req);
        const std::string id = requiredString(body, "verificationId");
        const std::string code = requiredString(body, "code");
        std::string phone;
        switch (storage->checkVerification(id, code, systemNow(), phone)) {
        case Storage::CodeCheck::Unknown:
            badRequest("The verification id is unknown or already used.");
        case Storage::CodeCheck::Expired:
            throw ApiError{400, "Code expired", "The verification code has expired; ask for a new one."};
        case Storage::CodeCheck::WrongCode:
            throw ApiError{400, "Invalid code", "The verification code is not correct."};
        case Storage::CodeCheck::Ok:
            break;
        }
        sendJson(res, session(storage->userForPhone(phone), systemNow(), true));
    }

    void refresh(const Request& req, Response& res) {
        const json body = parseBody(req);
        const auto uid = storage->uidForRefreshToken(requiredString(body, "refreshToken"));
        const auto user = uid ? storage->user(*uid) : std::nullopt;
        if (!user)
            unauthorized("The refresh token is not valid.");
        sendJson(res, session(*user, systemNow(), false));
    }

    void getUser(const Request& req, Response& res) {
        sendJson(res, {{"user", userJson(userOfIdToken(req))}});
    }

    void updateUser(const Request& req, Response& res) {
        const UserRecord u = userOfIdToken(req);
        const json body = parseBody(req);
        std::optional<std::string> name, email;
        if (const json* n = member(body, "displayName")) {
            if (!n->is_string() || n->get<std::string>().size() > 100)
                badRequest("The member 'displayName' must be a string of at most 100 characters.");
            name = n->get<std::string>();
        }
        if (const json* e = member(body, "email")) {
            static const std::regex shape(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
            if (!e->is_string() || e->get<std::string>().size() > 254 ||
                !std::regex_match(e->get<std::string>(), shape))
                badRequest("The member 'email' must be an e-mail address.");
            email = e->get<std::string>();
        }
        storage->updateProfile(u.uid, name, email);
        sendJson(res, {{"user", userJson(*storage->user(u.uid))}});
    }

    void deleteUser(const Request& req, Response& res) {
        const UserRecord u = userOfIdToken(req);
        storage->deleteUser(u.uid);
        sendJson(res, {{"deleted", true}});
    }

    void signOut(const Request& req, Response& res) {
        const UserRecord u = userOfIdToken(req);
        storage->revokeRefreshTokens(u.uid);
        sendJson(res, {{"signedOut", true}});
    }

    void authenticate(const Request& req, Response& res) {
        const json body = parseBody(req);
        if (requiredString(body, "method") != "maas-firebase")
            badRequest("The member 'method' must be maas-firebase.");
        const auto claims = idTokens->verify(requiredString(body, "jwtToken"), "orvel", systemNow());
        if (!claims)
            unauthorized("The ID token is not valid or has expired.");
        const std::string uid = (*claims)["sub"].get<std::string>();
        if (!storage->user(uid))
            unauthorized("The account of this token no longer exists.");
        const Seconds t = systemNow();
        const std::string bearer = bearerTokens->sign({{"iss", "orvel-sample-backend"},
                                                       {"aud", "orvel-api"},
                                                       {"sub", uid},
                                                       {"iat", t},
                                                       {"exp", t + 3600},
                                                       {"nonce", randomHex(6)}});
        sendJson(res, {{"jwtToken", bearer}});
    }

    std::string apiUser(const Request& req) {
        const auto claims = bearerTokens->verify(bearerOf(req), "orvel-api", systemNow());
        if (!claims)
            unauthorized("A valid bearer token is required.");
        const std::string uid = (*claims)["sub"].get<std::string>();
        if (!storage->user(uid))
            unauthorized("The account of this token no longer exists.");
        return uid;
    }

    void getFavourites(const Request& req, Response& res) {
        const std::string uid = apiUser(req);
        const auto doc = storage->favourites(uid);
        json list = doc ? json::parse(*doc, nullptr, false) : json::array();
        if (!list.is_array())
            list = json::array();
        sendJson(res, {{"favourites", list}});
    }

    static void checkFavourite(const json& e) {
        if (!e.is_object())
            badRequest("Every favourite must be an object.");
        const json* order = member(e, "order");
        if (!order || !order->is_number_integer())
            badRequest("Every favourite needs a whole-number 'order'.");
        requiredString(e, "label");
        if (const json* t = member(e, "type"); t && !t->is_string() && !t->is_null())
            badRequest("The member 'type' of a favourite must be a string.");
        const json* stopId = member(e, "stopId");
        if (stopId && stopId->is_string() && !stopId->get<std::string>().empty()) {
            const json* routes = member(e, "routes");
            if (!routes || !routes->is_array())
                badRequest("A favourite stop needs an array of 'routes'.");
            for (const json& r : *routes)
                requiredString(r, "id");
            return;
        }
        requiredString(e, "address");
        const json* c = member(e, "coordinate");
        const json* lat = c ? member(*c, "latitude") : nullptr;
        const json* lng = c ? member(*c, "longitude") : nullptr;
        if (!isCoordinate(lat, lng))
            badRequest("A favourite place needs a 'coordinate' with a latitude from -90 to 90 and a "
                       "longitude from -180 to 180.");
    }

    void putFavourites(const Request& req, Response& res) {
        const std::string uid = apiUser(req);
        const json body = parseBody(req);
        if (!body.is_array())
            badRequest("The favourites must be a JSON array.");
        if (body.size() > 500)
            badRequest("At most 500 favourites can be kept.");
        for (const json& e : body)
            checkFavourite(e);
        storage->setFavourites(uid, body.dump());
        sendJson(res, {{"favourites", body}});
    }

    // ---- map -------------------------------------------------------------------------------------
    void style(const Request& req, Response& res) {
        const std::string name = req.matches[1];
        const auto document = mapStyle(name, region);
        if (!document)
            notFound("No map style named '" + name + "'.");
        sendJson(res, *document);
    }

    void baseMap(const Request&, Response& res) { sendJson(res, baseMapData(region)); }
};

Backend::Backend(BackendOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Backend::~Backend() {
    stop();
    wait();
    if (!impl_->tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(impl_->tempDir, ec);
    }
}

bool Backend::start(std::string& error) {
    Impl& d = *impl_;
    if (!flavourCentre(d.options.flavour)) {
        error = "unknown flavour '" + d.options.flavour + "' (orvel, zelvi or pell)";
        return false;
    }
    try {
        std::string dir = d.options.dataDir;
        if (dir.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "orvel-backend-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) {
                error = "cannot create a temporary data directory";
                return false;
            }
            dir = d.tempDir = tmpl;
        }
        // A folder made here is owner-only, as the temporary one is; one that exists is left as it is.
        if (std::filesystem::create_directories(dir))
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
        d.storage = std::make_unique<Storage>((std::filesystem::path(dir) / "backend.sqlite").string());
        d.idTokens = std::make_unique<TokenSigner>(d.storage->secret("identity"));
        d.bearerTokens = std::make_unique<TokenSigner>(d.storage->secret("bearer"));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    d.region = generateRegion(d.options.flavour);
    addExtraStops(d.region, d.options.extraStops);

    const std::string cert =
        d.options.certFile.empty() ? std::string(ORVEL_BACKEND_TLS_DIR) + "/cert.pem" : d.options.certFile;
    const std::string key =
        d.options.keyFile.empty() ? std::string(ORVEL_BACKEND_TLS_DIR) + "/key.pem" : d.options.keyFile;
    ConnectionLimits limits;
    limits.maxBodyBytes = kMaxPayloadBytes;
    limits.workers = static_cast<size_t>(d.options.threads > 0 ? d.options.threads : kDefaultWorkers);
    d.https = std::make_unique<GuardedSslServer>(limits, cert.c_str(), key.c_str());
    if (!d.https->is_valid()) {
        error = "cannot load the TLS certificate " + cert + " and key " + key;
        return false;
    }
    // A port in use is refused, never shared: two backends would split the requests between them.
    const auto bindError = [](int port) {
        const bool inUse = errno == EADDRINUSE;
        return "cannot listen on 127.0.0.1:" + std::to_string(port) +
               (inUse ? ": the port is in use (is another backend running on it?)"
                      : ": " + std::string(std::strerror(errno)));
    };
    d.route(*d.https);
    d.httpsPort = d.options.port == 0
                      ? d.https->bind_to_any_port("127.0.0.1")
                      : (d.https->bind_to_port("127.0.0.1", d.options.port) ? d.options.port : -1);
    if (d.httpsPort <= 0) {
        error = bindError(d.options.port);
        return false;
    }
    if (d.options.httpPort >= 0) {
        d.http = std::make_unique<GuardedServer>(limits);
        d.route(*d.http);
        d.httpPort = d.options.httpPort == 0
                         ? d.http->bind_to_any_port("127.0.0.1")
                         : (d.http->bind_to_port("127.0.0.1", d.options.httpPort) ? d.options.httpPort : -1);
        if (d.httpPort <= 0) {
            error = bindError(d.options.httpPort);
            return false;
        }
        d.httpThread = std::thread([&d] { d.http->listen_after_bind(); });
    }
    d.httpsThread = std::thread([&d] { d.https->listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs; waiting here means a stop right after
    // start can never leave a thread listening forever.
    for (int i = 0; i < 5000 && (!d.https->is_running() || (d.http && !d.http->is_running())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Backend::stop() {
    if (impl_->https)
        impl_->https->stop();
    if (impl_->http)
        impl_->http->stop();
}

void Backend::wait() {
    if (impl_->httpsThread.joinable())
        impl_->httpsThread.join();
    if (impl_->httpThread.joinable())
        impl_->httpThread.join();
}

int Backend::httpsPort() const {
    return impl_->httpsPort;
}
int Backend::httpPort() const {
    return impl_->httpPort;
}

std::string backendUsage() {
    return "Usage: orvel-sample-backend [options]\n"
           "Serves the app's backend on 127.0.0.1 for one flavour's generated region, over HTTPS and plain "
           "HTTP.\n"
           "\n"
           "Options:\n"
           "  --flavour orvel|zelvi|pell   the region (default orvel)\n"
           "  --port N                     HTTPS port (default 0: a free port)\n"
           "  --http-port N                plain HTTP port (0: a free port, -1: none; default 0)\n"
           "  --data-dir DIR               keeps backend.sqlite there (default: a fresh owner-only "
           "temporary\n"
           "                               folder, removed on exit)\n"
           "  --test-mode                  accepts faults on demand and the clock header, serves /test/...\n"
           "  --min-version V              lowest app version the version gate lets through (default 1.0)\n"
           "  --current-version V          the newest app version (default 1.0)\n"
           "  --denylist V1,V2             app versions the version gate refuses\n"
           "  --version-gate MIN[:CURRENT[:DENIED,...]]   the three above at once\n"
           "  --cert FILE --key FILE       another TLS certificate and key (default: the build's)\n"
           "  --threads N                  worker threads per server, 1 to 256 (default 64)\n"
           "  --extra-stops N              adds N synthetic bus stops (load measurements), 0 to 100000\n"
           "  --quiet                      no request log lines\n"
           "  -h, --help                   shows this help and exits\n";
}

bool parseBackendArguments(int argc, char** argv, BackendOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "the option " + key + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto port = [&](int& out, int min) {
            std::string text;
            if (!value(text))
                return false;
            const auto v = parseInteger(text);
            if (!v || *v < min || *v > 65535) {
                error = "the option " + key + " needs a port number";
                return false;
            }
            out = static_cast<int>(*v);
            return true;
        };
        std::string text;
        if (key == "--help" || key == "-h") {
            o.help = true;
        } else if (key == "--flavour") {
            if (!value(o.flavour))
                return false;
            if (!flavourCentre(o.flavour)) {
                error = "unknown flavour '" + o.flavour + "' (orvel, zelvi or pell)";
                return false;
            }
        } else if (key == "--port") {
            if (!port(o.port, 0))
                return false;
        } else if (key == "--http-port") {
            if (!port(o.httpPort, -1))
                return false;
        } else if (key == "--data-dir") {
            if (!value(o.dataDir))
                return false;
        } else if (key == "--test-mode") {
            o.testMode = true;
        } else if (key == "--quiet") {
            o.quiet = true;
        } else if (key == "--min-version") {
            if (!value(o.minVersion))
                return false;
        } else if (key == "--current-version") {
            if (!value(o.currentVersion))
                return false;
        } else if (key == "--denylist") {
            if (!value(text))
                return false;
            o.denylist = splitList(text);
        } else if (key == "--version-gate") {
            // MIN[:CURRENT[:DENIED,DENIED...]]
            if (!value(text))
                return false;
            const size_t a = text.find(':');
            o.minVersion = text.substr(0, a);
            if (a != std::string::npos) {
                const size_t b = text.find(':', a + 1);
                o.currentVersion = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
                if (b != std::string::npos)
                    o.denylist = splitList(text.substr(b + 1));
            }
        } else if (key == "--cert") {
            if (!value(o.certFile))
                return false;
        } else if (key == "--key") {
            if (!value(o.keyFile))
                return false;
        } else if (key == "--threads") {
            if (!value(text))
                return false;
            const auto v = parseInteger(text);
            if (!v || *v < 1 || *v > 256) {
                error = "the option --threads needs a number from 1 to 256";
                return false;
            }
            o.threads = static_cast<int>(*v);
        } else if (key == "--extra-stops") {
            if (!value(text))
                return false;
            const auto v = parseInteger(text);
            if (!v || *v < 0 || *v > 100000) {
                error = "the option --extra-stops needs a number from 0 to 100000";
                return false;
            }
            o.extraStops = static_cast<int>(*v);
        } else {
            error = "unknown option " + key + " (--help lists the options)";
            return false;
        }
    }
    return true;
}

} // namespace orvel::backend
