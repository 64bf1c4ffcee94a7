#pragma once
// What every request handler of the backend shares: failures answered as error bodies, reading
// parameters and bodies with clear messages, writing JSON answers, and the faults a test asks for.

#include "Geo.h"
#include "WireTime.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::backend {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// A failure answered with the error body {"errors":[{"title","detail"}]}.
struct ApiError {
    int status;
    std::string title, detail;
    Seconds retryAfter = 0; // sent as "Retry-After" when set
};

bool isValidUtf8(std::string_view text);
// The text as it may appear in an answer: bytes that are not UTF-8 are written as \xNN so a
// message can quote what the client sent without making the answer itself invalid.
std::string quotable(std::string_view text);

json errorBody(const std::string& title, const std::string& detail);
void sendJson(Response& res, const json& body, int status = 200);
// The text sendJson answers with.
std::string jsonText(const json& body);

[[noreturn]] void badRequest(const std::string& detail);
[[noreturn]] void notFound(const std::string& detail);
[[noreturn]] void unauthorized(const std::string& detail);

Seconds systemNow();

std::optional<double> parseDouble(const std::string& text);
std::optional<long long> parseInteger(const std::string& text);

// Query parameters; a missing or bad one is a 400 that names it.
std::string param(const Request& req, const char* name);
std::optional<std::string> optionalParam(const Request& req, const char* name);
LatLng parseLocation(const std::string& text, const char* name);
double doubleParam(const Request& req, const char* name, double min, double max);
long long integerParam(const std::string& text, const char* name, long long min, long long max);
Seconds timeParam(const std::string& text, const char* name);

// The request body as JSON; a body that is not JSON, or is nested too deep, is a 400.
json parseBody(const Request& req);
const json* member(const json& object, const char* key);
// Whether `point` is an object with a numeric "latitude" within ±90 and "longitude" within ±180.
bool isCoordinate(const json* point);
std::string requiredString(const json& object, const char* key);

std::vector<std::string> splitList(const std::string& text);
json point(LatLng p);

// What a test asks a request to suffer, from a header, a parameter or an armed fault.
struct FaultPlan {
    int delayMs = 0;
    // The request is carried out at once and its answer held back this long.
    int holdMs = 0;
    int status = 0;
    bool drop = false, truncate = false, malformed = false;
    // The answer padded with blanks to this many bytes, or padded without end.
    long long oversize = 0;
    bool endless = false;
    // The request waits, before it is carried out, until this name is released (POST /test/release).
    std::string until;
    bool any() const {
        return delayMs > 0 || holdMs > 0 || status > 0 || drop || truncate || malformed || oversize > 0 ||
               endless || !until.empty();
    }
};

FaultPlan parseFault(const std::string& text);

inline constexpr std::size_t kMaxPayloadBytes = 1024 * 1024;

// An account's favourites, bounded near what the app writes, since anyone can make accounts of the
// reserved test numbers: a label is a nickname of at most 25 user-perceived characters (an emoji
// sequence of one can take ten), a type's name or a stop's name; the list as kept (compact JSON)
// holds some 400 favourites of ordinary size.
inline constexpr std::ptrdiff_t kLongestFavouriteLabel = 256;
inline constexpr std::size_t kFavouritesBytes = 64 * 1024;

inline const char* const kReasonCodes[][2] = {
    {"WRONG_DIRECTIONS", "The directions were wrong"},
    {"ROUTE_UNSAFE", "The route felt unsafe"},
    {"GPS_INACCURATE", "My position was not accurate"},
    {"TOO_SLOW", "The trip took longer than planned"},
    {"OTHER", "Something else"},
};

} // namespace orvel::backend
