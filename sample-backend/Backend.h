#pragma once
// The sample backend: HTTPS (and plain HTTP for tools) on loopback, serving the app's API, the
// identity service and the map documents of one flavour's generated region.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvel::backend {

struct BackendOptions {
    std::string flavour = "orvel";
    int port = 0;          // HTTPS; 0 picks a free port
    int httpPort = 0;      // plain HTTP; 0 picks a free port, -1 serves none
    std::string dataDir;   // SQLite file lives here; empty: a fresh temporary directory
    bool keepData = false; // the flavour's lasting folder instead (lastingDataFolder)
    bool testMode = false; // accepts fault requests and serves the /test/ read-back paths
    std::string minVersion = "1.0";
    std::string currentVersion = "1.0";
    std::vector<std::string> denylist;
    std::string certFile, keyFile; // default: the pair generated at build time
    int threads = 0;               // worker threads per server; 0 = 64
    bool quiet = false;            // no request log lines
    int extraStops = 0;            // synthetic bus stops added along the streets (load measurements)
    bool offSchedule = false;      // the first two departures still to come run late and early
    bool help = false;             // --help: print the options and exit
    // The server's clock in seconds since 1970 (tests move a clock of their own); empty: the one
    // kTestClockVariable starts, or else the system's.
    std::function<std::int64_t()> clock;
};

// The environment variable that gives a test run its start instant, e.g.
// "2026-03-04T23:30:00+11:00": a backend without a clock of its own then reads that instant at the
// moment the process started and runs on in real time from it.
inline constexpr const char* kTestClockVariable = "ORVEL_TEST_CLOCK";
// The start instant in `text`, in seconds since 1970: a date and time with seconds and an explicit
// offset ("yyyy-MM-ddTHH:mm:ss+hh:mm" or "...Z"); nothing for anything else.
std::optional<std::int64_t> parseTestClockStart(const std::string& text);

class Backend {
public:
    explicit Backend(BackendOptions options);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Binds and starts serving on background threads. False with `error` set when it cannot.
    bool start(std::string& error);
    void stop();
    // Blocks until the servers stop.
    void wait();
    int httpsPort() const;
    int httpPort() const;
    // Where backend.sqlite lives (after start).
    std::string dataFolder() const;
    // The bytes of padding the oversize and endless faults have sent so far (for tests).
    std::uint64_t paddingSent() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Where --keep-data keeps a flavour's users, favourites and signing keys from run to run:
// $XDG_DATA_HOME/orvel/sample-backend/<flavour>, by default under ~/.local/share. Empty with
// `error` set when neither variable names an absolute folder.
std::string lastingDataFolder(const std::string& flavour, std::string& error);

// Parses the command line into options; false with `error` set on a bad argument.
bool parseBackendArguments(int argc, char** argv, BackendOptions& options, std::string& error);
// The options, as --help prints them.
std::string backendUsage();

} // namespace orvel::backend
