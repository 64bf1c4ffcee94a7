/*
 * Starts a sample backend inside the test process and turns HTTP exchanges with it into plain
 * values that tests can compare. Once a RunningBackend is constructed its port can be used; every
 * request opens its own client there, and transport or parse failures end up in the Answer rather
 * than as exceptions.
 */
#include "BackendTestSupport.h"

#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

namespace orvel::backend::test {

// A query that yields no row also gives -1, while a NULL column reads as 0.
std::int64_t numberIn(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::int64_t number = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        number = sqlite3_column_int64(statement, 0);
    // Finalize comes first because sqlite3_close refuses with SQLITE_BUSY while a statement is
    // open. Both accept null, so a failed open or prepare can pass through here too.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return number;
}

TemporaryFolder::TemporaryFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs a mutable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-data-folder-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// The options are adjusted inside the initializer because backend_ is constructed before the body
// runs.
RunningBackend::RunningBackend(BackendOptions options) : backend_([&] {
    options.quiet = true;
    return options;
}()) {
    std::string error;
    if (!backend_.start(error))
        throw std::runtime_error("sample backend did not start: " + error);
}

RunningBackend::~RunningBackend() {
    backend_.stop();
    backend_.wait();
}

Answer RunningBackend::request(const std::string& method, const std::string& path, const std::string& body,
                               const httplib::Headers& headers) const {
    httplib::Client client("127.0.0.1", backend_.httpPort());
    client.set_read_timeout(60, 0);
    auto send = [&]() {
        if (method == "POST")
            return client.Post(path.c_str(), headers, body, "application/json");
        if (method == "PUT")
            return client.Put(path.c_str(), headers, body, "application/json");
        if (method == "PATCH")
            return client.Patch(path.c_str(), headers, body, "application/json");
        if (method == "DELETE")
            return client.Delete(path.c_str(), headers);
        return client.Get(path.c_str(), headers);
    };
    const httplib::Result result = send();
    Answer a;
    // Status stays 0 and the document is null, not discarded.
    if (!result)
        return a;
    a.status = result->status;
    a.body = result->body;
    a.document = json::parse(a.body, nullptr, false);
    return a;
}

RunningBackend& sharedBackend() {
    // Started on the first call and kept until exit, so armed faults carry over between tests in
    // one process.
    static RunningBackend backend([] {
        BackendOptions o;
        o.flavour = "orvel";
        o.testMode = true;
        return o;
    }());
    return backend;
}

bool isErrorBody(const json& doc) {
    if (!doc.is_object() || !doc.contains("errors") || !doc["errors"].is_array() || doc["errors"].empty())
        return false;
    const json& e = doc["errors"][0];
    return e.is_object() && e.contains("title") && e["title"].is_string() &&
           !e["title"].get<std::string>().empty() && e.contains("detail") && e["detail"].is_string() &&
           !e["detail"].get<std::string>().empty();
}

bool isWireTime(const json& value) {
    // Checks shape only: 2024-99-99T99:99:99Z matches, fractional seconds do not.
    static const std::regex pattern(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)");
    return value.is_string() && std::regex_match(value.get<std::string>(), pattern);
}

} // namespace orvel::backend::test
