#pragma once
// A sample backend started in-process on ephemeral ports, shared by the e2e tests, and small
// helpers to talk to it over plain HTTP (and HTTPS where the test is about TLS).
#include "Backend.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace orvel::backend::test {

using nlohmann::json;

struct Answer {
    int status = 0;   // 0 when the transport failed (dropped, truncated)
    std::string body;
    json document;    // discarded when the body is not JSON
};

class RunningBackend {
public:
    explicit RunningBackend(BackendOptions options);
    ~RunningBackend();
    Answer request(const std::string& method, const std::string& path, const std::string& body = {},
                   const httplib::Headers& headers = {}) const;
    Answer get(const std::string& path, const httplib::Headers& headers = {}) const {
        return request("GET", path, {}, headers);
    }
    int httpsPort() const { return backend_.httpsPort(); }
    int httpPort() const { return backend_.httpPort(); }
    std::uint64_t paddingSent() const { return backend_.paddingSent(); }

private:
    Backend backend_;
};

// An owner-only folder in the temporary folder, removed with everything in it.
struct TemporaryFolder {
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string path;
};

// The shared test-mode backend of the "orvel" flavour.
RunningBackend& sharedBackend();

// A weekday morning in the region, for requests that pin the clock.
inline const char* kMondayMorning = "2024-06-03T08:30:00+10:00";
inline httplib::Headers pinnedNow(const char* at = kMondayMorning) { return {{"X-Orvel-Now", at}}; }

// The Authorization header of a signed-in request.
inline httplib::Headers bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

// The one whole number a query gives in the database file at `path`, read beside the backend that
// has it open; -1 when it cannot be read.
std::int64_t numberIn(const std::string& path, const std::string& query);

// The error body {"errors":[{"title","detail"}]} with two non-empty strings.
bool isErrorBody(const json& doc);
// "yyyy-MM-dd'T'HH:mm:ss" followed by "Z" or "+hh:mm"/"-hh:mm".
bool isWireTime(const json& value);

} // namespace orvel::backend::test
