/*
 * Checks and converts what a request carries, and builds the JSON that answers it. The parsers
 * parseDouble and parseInteger only report failure as nullopt; the parameter helpers on top of
 * them add the range check and a message naming the parameter. A helper that refuses its input
 * throws ApiError through badRequest instead of writing to a response, so a handler can use
 * whatever it returns without a further check. Text bound for an error body passes through
 * quotable, and jsonText does the final writing. Nothing is remembered between calls.
 */
#include "HandlerSupport.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace orvel::backend {

namespace {

// Deepest nesting of arrays and objects a request body may have. Reading and writing JSON
// recurses once per level, so a body nested far deeper would exhaust the worker's stack.
constexpr int kMaxBodyDepth = 64;

// True when the raw text opens more than `limit` arrays or objects inside one another. A flat
// scan that skips string contents, so it is safe on any input, parsed or not.
bool nestedDeeperThan(std::string_view text, int limit) {
    // Stray closers can take this below zero and hide later openers, but such text is not JSON and
    // the parser stops at the stray closer.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before the comparison: with a limit of 64, the 65th array or object open at
            // once gives true and ends the scan.
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

// Decodes each sequence in full, because correct lead and continuation bytes alone do not make
// valid UTF-8. For C3 A9 the lead gives 3, and 3 shifted by six bits with 0x29 added is 0xE9,
// above the two-byte minimum of 0x80. Empty text is valid.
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
            // A continuation byte with no lead before it, or a byte from F8 up.
            return false;
        }
        // A sequence cut off by the end of the text must fail here, before the loop below reads
        // past it.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values beyond Unicode's last
        // code point, and the surrogate halves.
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
    // One bad byte makes every non-ASCII byte escaped, valid sequences included: C3 A9 FF becomes
    // \xC3\xA9\xFF.
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Backslash, x, two hex digits and the terminating zero fill exactly five bytes.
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

std::string jsonText(const json& body) {
    // Replacement characters rather than an exception should anything unchecked slip through.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

void sendJson(Response& res, const json& body, int status) {
    res.status = status;
    res.set_content(jsonText(body), "application/json; charset=utf-8");
}

// Being noreturn lets callers such as parseLocation end with this call and return nothing after
// it.
[[noreturn]] void badRequest(const std::string& detail) {
    throw ApiError{400, "Bad request", detail};
}
[[noreturn]] void notFound(const std::string& detail) {
    throw ApiError{404, "Not found", detail};
}
[[noreturn]] void unauthorized(const std::string& detail) {
    throw ApiError{401, "Unauthorized", detail};
}

// Wall-clock time cut to whole seconds; it can jump when the system clock is set.
Seconds systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<double> parseDouble(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so "12abc" is caught by ptr falling
    // short of end. It also accepts "inf" and "nan", hence the finite check. Empty text, a leading
    // blank and a leading '+' fail as well.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // A number too large for long long sets ec, so it is refused, not wrapped; "5.0" is refused
    // because parsing stops at the point.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

// Only absence is an error here; a parameter sent with an empty value comes back as an empty
// string.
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
        // Everything after the first comma must be one number, so a third value or a blank after
        // the comma is refused.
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

// Takes the text, not the request, so parseFault can check its own values with it. Both bounds are
// allowed.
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

json parseBody(const Request& req) {
    // Must come before parsing, since the limit is there to keep deep nesting away from the
    // recursive work.
    if (nestedDeeperThan(req.body, kMaxBodyDepth))
        badRequest("The request body is nested more than " + std::to_string(kMaxBodyDepth) + " levels deep.");
    // With exceptions off, a syntax error or an empty body yields a discarded value. Valid JSON of
    // any type passes, so the result need not be an object.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded())
        badRequest("The request body is not JSON.");
    return body;
}

// The pointer refers into `object` and is good only while that lives unchanged. A member whose
// value is JSON null gives a non-null pointer.
const json* member(const json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Accepts null, so the result of member can be passed straight in. The type checks precede get,
// which throws on a value that is not a number.
bool isCoordinate(const json* point) {
    const json* lat = point ? member(*point, "latitude") : nullptr;
    const json* lng = point ? member(*point, "longitude") : nullptr;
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
    // After a trailing comma start equals the size, which substr allows; the empty item is dropped
    // and the loop ends. Thus "a,,b," gives a and b, and empty text gives an empty list.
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

// GeoJSON puts longitude first, the reverse of parseLocation's text.
json point(LatLng p) {
    return {{"type", "Point"}, {"coordinates", {p.lng, p.lat}}};
}

// Parts combine, and a repeated one overrides the earlier: "delay=200,drop" sets delayMs to 200
// and drop to true. Each substr offset is the length of its prefix. A name after "until=" that is
// empty, longer than 64 or uses other characters falls through to the unknown-fault error. Empty
// text gives a plan whose any() is false.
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
        else if (part.rfind("hold=", 0) == 0)
            f.holdMs = static_cast<int>(integerParam(part.substr(5), "hold", 0, 30000));
        else if (part.rfind("until=", 0) == 0 && part.size() > 6 && part.size() <= 6 + 64 &&
                 part.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", 6) == std::string::npos)
            f.until = part.substr(6);
        else if (part.rfind("status=", 0) == 0)
            f.status = static_cast<int>(integerParam(part.substr(7), "status", 400, 599));
        else
            badRequest("Unknown fault '" + part +
                       "': use delay=MS, hold=MS, until=NAME (lower-case letters, digits and '-'), status=CODE, "
                       "drop, truncate, malformed, oversize=BYTES or endless.");
    }
    return f;
}

} // namespace orvel::backend
