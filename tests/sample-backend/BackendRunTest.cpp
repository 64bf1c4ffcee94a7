// Where the backend keeps what it stores: a lasting folder of the user's that a restart finds
// again, or a temporary folder of the run that a later run removes if this one was killed; one
// backend per folder; a damaged database refused untouched; and the line it logs for every answer.
#include "BackendTestSupport.h"
#include "EndedProcess.h"
#include "Region.h"
#include "Storage.h"
#include "WireTime.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace orvel::backend;
using namespace orvel::backend::test;
namespace fs = std::filesystem;

namespace {

// An environment variable set (or unset) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in `folder` but the lock a backend takes there.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "backend.lock")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

struct SavedSession {
    std::string uid, idToken, refreshToken, bearerToken;
};

SavedSession signUp(const RunningBackend& backend, const std::string& phone) {
    const Answer sent =
        backend.request("POST", "/identity/v1/verifications", json{{"phoneNumber", phone}}.dump());
    const Answer in = backend.request(
        "POST", "/identity/v1/sign-in",
        json{{"verificationId", sent.document.value("verificationId", "")}, {"code", "123456"}}.dump());
    EXPECT_EQ(in.status, 200) << in.body;
    const Answer exchanged = backend.request(
        "POST", "/api/authenticate",
        json{{"method", "maas-firebase"}, {"jwtToken", in.document.value("idToken", "")}}.dump());
    EXPECT_EQ(exchanged.status, 200) << exchanged.body;
    return {in.document.value("user", json::object()).value("uid", ""), in.document.value("idToken", ""),
            in.document.value("refreshToken", ""), exchanged.document.value("jwtToken", "")};
}

} // namespace

// The kept folder of a flavour: under XDG_DATA_HOME when it names an absolute folder, else under
// ~/.local/share; every level made for it is owner-only.
TEST(BackendRun, TheKeptFolderFollowsTheUsersDataFolder) {
    TemporaryFolder data, home;
    const struct {
        std::optional<std::string> xdgDataHome, home;
        std::string expected; // empty: refused
    } cases[] = {
        {data.path, home.path, data.path + "/orvel/sample-backend/zelvi"},
        {std::nullopt, home.path, home.path + "/.local/share/orvel/sample-backend/zelvi"},
        {std::string("relative/data"), home.path, home.path + "/.local/share/orvel/sample-backend/zelvi"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedVariable homeVariable("HOME", c.home);
        std::string error;
        const std::string folder = lastingDataFolder("zelvi", error);
        EXPECT_EQ(folder, c.expected) << error;
        if (c.expected.empty()) {
            EXPECT_NE(error.find("XDG_DATA_HOME"), std::string::npos) << error;
            continue;
        }
        for (fs::path level = folder; level.filename() != "share" && level != fs::path(data.path);
             level = level.parent_path())
            EXPECT_EQ(modeOf(level), 0700u) << level;
    }

    // Asking for both folders at once is refused.
    const char* both[] = {"orvel-sample-backend", "--keep-data", "--data-dir", "/tmp/x"};
    BackendOptions options;
    std::string error;
    EXPECT_FALSE(parseBackendArguments(4, const_cast<char**>(both), options, error));
    EXPECT_NE(error.find("--keep-data"), std::string::npos) << error;
}

// A restart on the kept folder finds the account, its favourites, and accepts the session the
// app saved (the signing keys are kept too).
TEST(BackendRun, ARestartOnTheKeptFolderKeepsAccountsFavouritesAndSessions) {
    TemporaryFolder data;
    const ScopedVariable xdg("XDG_DATA_HOME", data.path);
    BackendOptions options;
    options.keepData = true;
    const json favourites = json::array({{{"label", "Work"},
                                          {"type", "work"},
                                          {"address", "12 Cobham Street"},
                                          {"coordinate", {{"latitude", -37.81}, {"longitude", 144.95}}},
                                          {"order", 1}}});
    SavedSession saved;
    {
        const RunningBackend first(options);
        saved = signUp(first, "+15550171");
        ASSERT_FALSE(saved.bearerToken.empty());
        ASSERT_EQ(
            first.request("PUT", "/api/user/favourites", favourites.dump(), bearer(saved.bearerToken)).status,
            200);
    }
    const std::string folder = data.path + "/orvel/sample-backend/orvel";
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/backend.sqlite"), 0600u);

    const RunningBackend second(options);
    const Answer kept = second.get("/api/user/favourites", bearer(saved.bearerToken));
    ASSERT_EQ(kept.status, 200) << kept.body;
    EXPECT_EQ(kept.document["favourites"], favourites);
    const Answer user = second.get("/identity/v1/user", bearer(saved.idToken));
    ASSERT_EQ(user.status, 200) << user.body;
    EXPECT_EQ(user.document["user"].value("phoneNumber", ""), "+15550171");
    EXPECT_EQ(second.request("POST", "/identity/v1/token", json{{"refreshToken", saved.refreshToken}}.dump())
                  .status,
              200);
    // Signing in again with the number finds the same account.
    EXPECT_EQ(signUp(second, "+15550171").uid, saved.uid);
}

// Backends started together on one new folder: one serves from it; every other one is refused
// with the process that holds the folder, and none of them fails half-way in the database.
TEST(BackendRun, OneBackendPerDataFolder) {
    TemporaryFolder data;
    BackendOptions options;
    options.dataDir = data.path + "/new";
    options.port = 0;
    constexpr int kBackends = 6;
    std::vector<std::unique_ptr<Backend>> backends;
    for (int i = 0; i < kBackends; ++i)
        backends.push_back(std::make_unique<Backend>(options));
    std::vector<std::string> errors(kBackends);
    std::vector<char> started(kBackends, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> starting;
    for (int i = 0; i < kBackends; ++i)
        starting.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kBackends)
                std::this_thread::yield();
            started[static_cast<std::size_t>(i)] =
                backends[static_cast<std::size_t>(i)]->start(errors[static_cast<std::size_t>(i)]);
        });
    for (auto& t : starting)
        t.join();
    EXPECT_EQ(std::count(started.begin(), started.end(), 1), 1) << "exactly one backend serves the folder";
    for (int i = 0; i < kBackends; ++i) {
        if (started[static_cast<std::size_t>(i)])
            continue;
        const std::string& error = errors[static_cast<std::size_t>(i)];
        EXPECT_NE(error.find("is in use by another backend (process " + std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(options.dataDir), std::string::npos) << error;
    }
    // Once the one serving it ends, the folder is free again.
    backends.clear();
    Backend next(options);
    std::string error;
    EXPECT_TRUE(next.start(error)) << error;
}

namespace {

// The bytes of a database's main file and of its write-ahead log.
struct FilesOfADatabase {
    std::string main, log;
};

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The main file as a checkpoint leaves it when it stops part-way: the first `part` of the pages the
// log holds (their last committed versions, in page order, as a checkpoint writes them) copied in.
std::string checkpointedPart(std::string main, const std::string& log, double part) {
    const std::size_t pageSize = bigEndian32(log, 8);
    const std::size_t frameSize = 24 + pageSize;
    std::map<std::uint32_t, std::size_t> lastVersion, committed; // page -> offset of its contents
    for (std::size_t at = 32; at + frameSize <= log.size(); at += frameSize) {
        if (log.compare(at + 8, 8, log, 16, 8) != 0)
            break; // a frame of an earlier log
        lastVersion[bigEndian32(log, at)] = at + 24;
        if (bigEndian32(log, at + 4) != 0)
            committed = lastVersion;
    }
    const auto pages = static_cast<std::size_t>(static_cast<double>(committed.size()) * part);
    auto page = committed.begin();
    for (std::size_t i = 0; i < pages; ++i, ++page) {
        const std::size_t offset = (page->first - 1) * pageSize;
        if (main.size() < offset + pageSize)
            main.resize(offset + pageSize);
        main.replace(offset, pageSize, log, page->second, pageSize);
    }
    return main;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

// A backend killed while it checkpoints leaves a main file of old and new pages and the log that
// completes it: SQLite opens it whole, and so does the backend, with every account, every change
// to one and the keys that signed their sessions.
TEST(BackendRun, ADatabaseLeftHalfWayThroughACheckpointStartsWithEveryAccount) {
    TemporaryFolder data;
    BackendOptions options;
    options.dataDir = data.path;
    options.port = 0;
    const auto phone = [](int i) { return "+155501" + std::string(i < 10 ? "0" : "") + std::to_string(i); };
    std::vector<SavedSession> sessions;
    {
        const RunningBackend first(options);
        for (int i = 0; i < 30; ++i)
            sessions.push_back(signUp(first, phone(i)));
    }
    // The second run changes accounts kept in the main file and adds more; it is "killed" after.
    FilesOfADatabase killed;
    {
        const RunningBackend second(options);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(second
                          .request("PATCH", "/identity/v1/user",
                                   json{{"displayName", "Rider " + std::to_string(i)}}.dump(),
                                   bearer(sessions[static_cast<std::size_t>(i)].idToken))
                          .status,
                      200);
        for (int i = 30; i < 60; ++i)
            sessions.push_back(signUp(second, phone(i)));
        killed = {contentsOf(data.path + "/backend.sqlite"), contentsOf(data.path + "/backend.sqlite-wal")};
    }
    ASSERT_GT(killed.log.size(), 32u) << "the second run's changes are in its log";

    for (const double part : {0.2, 0.5, 0.8}) {
        SCOPED_TRACE(part);
        TemporaryFolder folder;
        writeFile(folder.path + "/backend.sqlite", checkpointedPart(killed.main, killed.log, part));
        writeFile(folder.path + "/backend.sqlite-wal", killed.log);
        BackendOptions restart = options;
        restart.dataDir = folder.path;
        const RunningBackend backend(restart); // throws with the reason when it refuses the database
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const Answer user = backend.get("/identity/v1/user", bearer(sessions[i].idToken));
            ASSERT_EQ(user.status, 200) << i << ": " << user.body;
            EXPECT_EQ(user.document["user"].value("phoneNumber", ""), phone(static_cast<int>(i)));
            if (i < 30) {
                EXPECT_EQ(user.document["user"].value("displayName", ""), "Rider " + std::to_string(i));
            }
            EXPECT_EQ(signUp(backend, phone(static_cast<int>(i))).uid, sessions[i].uid) << i;
        }
    }
}

// A damaged database is refused when the backend starts, with a clear error, and left exactly as
// it was, with its log if it has one: nothing is served from it and nothing written to it.
TEST(BackendRun, ADamagedDatabaseIsRefusedAndLeftAsItIs) {
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "with a log" : "without a log");
        TemporaryFolder data;
        const std::string database = data.path + "/backend.sqlite";
        FilesOfADatabase files;
        {
            // Some hundreds of kilobytes of records, so its middle holds tables' pages.
            Storage storage(database);
            for (int i = 0; i < 400; ++i)
                storage.addBreadcrumbs("J" + std::to_string(i),
                                       std::string(1000, static_cast<char>('a' + i % 26)),
                                       Seconds(1700000000 + i));
            (void)storage.userForPhone("+15550199");
            files = {contentsOf(database), contentsOf(database + "-wal")};
        }
        if (!withLog)
            files = {contentsOf(database), {}};
        ASSERT_GT(files.main.size(), 300000u);
        ASSERT_EQ(files.log.empty(), !withLog);
        std::mt19937 random(65);
        for (std::size_t i = files.main.size() / 2 - 32768; i < files.main.size() / 2 + 32768; ++i)
            files.main[i] = static_cast<char>(random());
        writeFile(database, files.main);
        if (withLog)
            writeFile(database + "-wal", files.log);
        const auto before = namesIn(data.path);

        BackendOptions options;
        options.dataDir = data.path;
        options.port = 0;
        Backend backend(options);
        std::string error;
        EXPECT_FALSE(backend.start(error)) << "served from a damaged database";
        EXPECT_NE(error.find("the database " + database + " is damaged"), std::string::npos) << error;
        EXPECT_TRUE(contentsOf(database) == files.main) << "the damaged file was changed";
        EXPECT_TRUE(contentsOf(database + "-wal") == files.log) << "its log was changed";
        EXPECT_EQ(namesIn(data.path), before) << "no journal was made or replayed beside it";
    }
}

// An empty (0-byte) database starts with no accounts and says so in the log, since the signing
// keys it held are made anew; one whose log holds what was written is refused, as opening it
// would delete the log.
TEST(BackendRun, AnEmptyDatabaseSaysItStartsEmptyAndKeepsALogBesideIt) {
    FilesOfADatabase written;
    {
        TemporaryFolder data;
        Storage storage(data.path + "/backend.sqlite");
        (void)storage.userForPhone("+15550188");
        written.log = contentsOf(data.path + "/backend.sqlite-wal");
    }
    ASSERT_FALSE(written.log.empty());
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "with a log" : "without a log");
        TemporaryFolder data;
        const std::string database = data.path + "/backend.sqlite";
        writeFile(database, "");
        if (withLog)
            writeFile(database + "-wal", written.log);
        BackendOptions options;
        options.dataDir = data.path;
        options.port = 0;
        Backend backend(options);
        std::string error;
        testing::internal::CaptureStderr();
        const bool started = backend.start(error);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, !withLog) << error;
        if (withLog) {
            EXPECT_NE(error.find("its write-ahead log " + database + "-wal holds"), std::string::npos)
                << error;
            EXPECT_EQ(contentsOf(database).size(), 0u);
            EXPECT_TRUE(contentsOf(database + "-wal") == written.log) << "the log was thrown away";
        } else {
            EXPECT_NE(
                log.find("the database " + database + " was empty (0 bytes): starting with no accounts"),
                std::string::npos)
                << log;
        }
    }
}

// The check copies the database beside itself: a disk that fills up while it copies ends the start
// with a clear error and loses nothing, and the copy of a check that was killed goes at the next
// start.
TEST(BackendRun, ACheckThatFailsOrIsKilledHalfWayLosesNothing) {
    TemporaryFolder data;
    BackendOptions options;
    options.dataDir = data.path;
    options.port = 0;
    SavedSession saved;
    {
        const RunningBackend first(options);
        saved = signUp(first, "+15550177");
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(
                first
                    .request("POST", "/api/routes/J" + std::to_string(i) + "/feedback",
                             json{{"score", 4}, {"code", "ROUTE_UNSAFE"}, {"comments", std::string(900, 'x')}}
                                 .dump())
                    .status,
                201);
    }
    const std::string database = data.path + "/backend.sqlite";
    const std::string bytes = contentsOf(database);
    ASSERT_GT(bytes.size(), 100000u);
    const auto before = namesIn(data.path);
    {
        // Files can grow to half the database's size, as a full disk stops them.
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = bytes.size() / 2;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Backend backend(options);
        std::string error;
        const bool started = backend.start(error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(started);
        EXPECT_NE(error.find("cannot check the database " + database + ": cannot write "), std::string::npos)
            << error;
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    }
    EXPECT_TRUE(contentsOf(database) == bytes);
    EXPECT_EQ(namesIn(data.path), before) << "the half copy was left behind";

    // A check killed half-way leaves its copy; the next start removes it and serves the account.
    fs::create_directory(data.path + "/.backend.sqlite-check-Kx81Qp");
    writeFile(data.path + "/.backend.sqlite-check-Kx81Qp/backend.sqlite", bytes.substr(0, bytes.size() / 2));
    const RunningBackend next(options);
    EXPECT_EQ(next.get("/identity/v1/user", bearer(saved.idToken)).status, 200);
    EXPECT_FALSE(fs::exists(data.path + "/.backend.sqlite-check-Kx81Qp"));
}

// Each start removes the temporary data folders of runs that ended without removing their own
// (a killed backend's users and keys), and keeps those of runs still going.
TEST(BackendRun, AStartRemovesTheTemporaryFoldersOfEndedRuns) {
    TemporaryFolder parent;
    const ScopedVariable tmpdir("TMPDIR", parent.path);
    const pid_t ended = orvel::test::idOfAnEndedProcess();
    ASSERT_GT(ended, 0);
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"orvel-backend-" + std::to_string(ended) + "-aB3dE9", true},
        {"orvel-backend-" + std::to_string(::getpid()) + "-Zx81Qp", false},
        {"orvel-backend-" + std::to_string(ended), false},
        {"orvel-backend-notapid-Zx81Qp", false},
        {"orvel-test-analytics-" + std::to_string(ended) + "-aB3dE9", false},
    };
    for (const auto& c : cases) {
        fs::create_directories(fs::path(parent.path) / c.name);
        std::ofstream(fs::path(parent.path) / c.name / "backend.sqlite") << "users";
    }
    std::string ownFolder;
    {
        const RunningBackend backend(BackendOptions{});
        for (const auto& c : cases)
            EXPECT_EQ(fs::exists(fs::path(parent.path) / c.name), !c.removed) << c.name;
        for (const auto& entry : fs::directory_iterator(parent.path))
            if (entry.path().filename().string().rfind("orvel-backend-" + std::to_string(::getpid()) + "-",
                                                       0) == 0 &&
                entry.path().filename() != cases[1].name)
                ownFolder = entry.path();
        ASSERT_FALSE(ownFolder.empty()) << "the run's own folder is named after its process";
        EXPECT_EQ(modeOf(ownFolder), 0700u);
    }
    EXPECT_FALSE(fs::exists(ownFolder)) << "the run's own folder goes when it ends";
}

// The log line of an answer gives the status that was sent, for pages (whose handler leaves the
// status to the server) as for everything else.
TEST(BackendRun, EveryAnswerIsLoggedWithItsStatus) {
    BackendOptions options;
    options.quiet = false;
    options.httpPort = 0;
    Backend backend(options);
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(backend.start(error)) << error;
    httplib::Client client("127.0.0.1", backend.httpPort());
    EXPECT_EQ(client.Get("/pages/terms")->status, 200);
    EXPECT_EQ(client.Get("/health")->status, 200);
    EXPECT_EQ(client.Get("/api/points-of-interest/NOWHERE")->status, 404);
    backend.stop();
    backend.wait();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("GET /pages/terms -> 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /health -> 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api/points-of-interest/NOWHERE -> 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("-> -1"), std::string::npos) << log;
}

// A test run's start instant: a backend without a clock of its own reads it from ORVEL_TEST_CLOCK
// and runs on from there (its departures count from that instant); a clock given in the options
// wins; a value that is not a date and time with its offset stops the start with a clear error.
TEST(BackendRun, TheTestClockVariableStartsTheClockOfABackendWithoutOneOfItsOwn) {
    struct Form {
        const char* text;
        std::optional<Seconds> start;
    };
    const Form forms[] = {
        {"2026-03-04T10:00:00+11:00", 1772578800},
        {"2026-03-03T23:00:00Z", 1772578800},
        {"2026-06-10T02:30:00-04:00", 1781073000},
        {"2026-03-04T10:00+11:00", std::nullopt},
        {"2026-03-04T10:00:00+1100", std::nullopt},
        {"2026-03-04T10:00:00", std::nullopt},
        {"2026-03-04 10:00:00+11:00", std::nullopt},
        {"2026-02-30T10:00:00+11:00", std::nullopt},
        {"2026-03-04T10:00:00.5+11:00", std::nullopt},
        {"1772578800", std::nullopt},
        {"", std::nullopt},
    };
    for (const Form& f : forms)
        EXPECT_EQ(parseTestClockStart(f.text), f.start) << f.text;

    const Region region = generateRegion("orvel");
    const auto stop = std::find_if(region.stops.begin(), region.stops.end(), [](const Stop& s) {
        return s.type == "train_station" && !s.lines.empty();
    });
    ASSERT_NE(stop, region.stops.end());
    const std::string departures = "/api/points-of-interest/" + stop->id + "/departures?limit=5";
    // The backend's "now", as its departures count down from it.
    const auto nowOf = [&](const RunningBackend& backend) -> std::optional<Seconds> {
        const Answer answer = backend.get(departures);
        if (answer.status != 200 || answer.document["departures"].empty())
            return std::nullopt;
        const json& first = answer.document["departures"][0];
        const auto estimated = parseWireTime(first["estimatedDepartureTime"].get<std::string>());
        if (!estimated)
            return std::nullopt;
        return *estimated - first["departingInSec"].get<Seconds>();
    };

    const Seconds start = 1772578800; // Wednesday 4 March 2026, 10:00 in the region
    {
        ScopedVariable pinned(kTestClockVariable, std::string("2026-03-04T10:00:00+11:00"));
        BackendOptions options;
        options.httpPort = 0;
        const RunningBackend backend(options);
        const auto now = nowOf(backend);
        ASSERT_TRUE(now);
        // It started there at the latest when this process started, and runs on in real time.
        EXPECT_GE(*now, start);
        EXPECT_LT(*now, start + 3600);

        // A clock of the backend's own is kept whatever the variable says.
        options.clock = [] { return Seconds{1780000000}; };
        const RunningBackend own(options);
        EXPECT_EQ(nowOf(own), std::optional<Seconds>(1780000000));
    }
    for (const char* bad : {"tonight", "2026-03-04T10:00:00", ""}) {
        SCOPED_TRACE(bad);
        ScopedVariable pinned(kTestClockVariable, std::string(bad));
        BackendOptions options;
        options.httpPort = 0;
        Backend backend(options);
        std::string error;
        EXPECT_FALSE(backend.start(error));
        EXPECT_NE(error.find("ORVEL_TEST_CLOCK must be a date and time with its offset"), std::string::npos)
            << error;
    }
}
