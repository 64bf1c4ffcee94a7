#include "BackendImpl.h"

#include "ExtraStops.h"
#include "GuardedServer.h"
#include "Storage.h"

#include "platform/foundation/EndedRunFolders.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#ifndef ORVEL_BACKEND_TLS_DIR
// Used when the build names no folder; cert.pem and key.pem are then looked for in the working
// directory.
#define ORVEL_BACKEND_TLS_DIR "."
#endif

namespace orvel::backend {

namespace {

// Closes the connection of a request at the socket, so the client sees it end without an answer.
void dropConnection(const Request& req) {
    // The request carries port numbers but no descriptor, so the open descriptors are searched for
    // the matching socket. The search starts after stdin, stdout and stderr; files and listening
    // sockets have no peer, so getpeername fails on them and they are passed over.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage peer{}, local{};
        socklen_t peerLen = sizeof peer, localLen = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
            continue;
        // Ports are kept in network byte order in both address families; -1 for another family
        // cannot equal a real port.
        auto portOf = [](const sockaddr_storage& a) -> int {
            if (a.ss_family == AF_INET)
                return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
            if (a.ss_family == AF_INET6)
                return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
            return -1;
        };
        // Both ends are compared because a client in the same process holds a socket too. With
        // client port 50123 and server port 8443, the server's end has peer 50123 and local 8443,
        // while the client's end has them the other way round and is not matched. Without a known
        // local port the peer port alone decides.
        if (portOf(peer) == req.remote_port && (req.local_port <= 0 || portOf(local) == req.local_port)) {
            ::shutdown(fd, SHUT_RDWR);
            // The socket is shut down but not closed: the descriptor still belongs to the HTTP
            // library, and closing it here would let its number be reused while the library goes
            // on using it.
            return;
        }
    }
}

// Workers for each server when the options give no positive number; the help text repeats this
// value.
constexpr int kDefaultWorkers = 64;

// Started while the program initialises: a test run's clock counts from here.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

// The clock kTestClockVariable starts; none when it is unset, an error when its value is bad.
std::function<Seconds()> clockFromEnvironment(std::string& error) {
    const char* text = std::getenv(kTestClockVariable);
    if (!text)
        return {};
    const std::optional<Seconds> start = parseTestClockStart(text);
    if (!start) {
        error = std::string(kTestClockVariable) +
                " must be a date and time with its offset, such as 2026-03-04T23:30:00+11:00, not '" + text +
                "'";
        return {};
    }
    // The steady clock supplies the elapsed time, so a change of the system clock does not move
    // the test clock. Whole seconds are added: 90.7 seconds after the process began, a start of
    // 23:30:00 reads 23:31:30.
    return [start = *start] {
        return start + std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                        g_processStart)
                           .count();
    };
}

// The start of the names of the temporary data folders: "orvel-backend-<pid>-XXXXXX".
constexpr const char* kRunFolderPrefix = "orvel-backend-";

} // namespace

// Called from the worker threads of both servers, hence the lock.
void Backend::Impl::log(const std::string& line) {
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The clock in the options is either given by the caller or filled in by start() from the
// environment; with neither, the system time is used.
Seconds Backend::Impl::serverNow() const {
    return options.clock ? options.clock() : systemNow();
}

// The time a request is answered for. Outside test mode the header is ignored, so a client cannot
// shift the clock.
Seconds Backend::Impl::now(const Request& req) const {
    // Tests pin the clock per request so timetables and availability are reproducible.
    if (options.testMode && req.has_header("X-Orvel-Now")) {
        if (auto t = parseWireTime(req.get_header_value("X-Orvel-Now")))
            return *t;
        badRequest("The header 'X-Orvel-Now' must be a time such as 2024-03-05T14:07:00+11:00.");
    }
    return serverNow();
}

// Looks for a fault in the header, then in the query parameter, then among the armed ones; the
// first source present wins. A request that brings its own fault therefore does not use up an
// armed one, even when its text is empty.
FaultPlan Backend::Impl::faultFor(const Request& req) {
    if (!options.testMode)
        return {};
    std::string text;
    if (req.has_header("X-Orvel-Fault"))
        text = req.get_header_value("X-Orvel-Fault");
    else if (req.has_param("orvelFault"))
        text = req.get_param_value("orvelFault");
    else {
        // Held while searching and counting down, since requests on several threads may match the
        // same entry. The text is parsed after the lock is released.
        std::lock_guard lock(armedMutex);
        // The first entry that fits is taken: an empty method fits every method, and the path must
        // have both the prefix and the suffix. The size is checked before compare() because a path
        // shorter than the suffix would make the start position wrap round.
        for (auto it = armed.begin(); it != armed.end(); ++it)
            if ((it->method.empty() || it->method == req.method) && req.path.rfind(it->pathPrefix, 0) == 0 &&
                req.path.size() >= it->pathSuffix.size() &&
                req.path.compare(req.path.size() - it->pathSuffix.size(), std::string::npos,
                                 it->pathSuffix) == 0) {
                // Copied before the entry may be erased. An entry with two uses left serves this
                // request and one more, then goes; the erase leaves the iterator invalid, so the
                // loop must end here.
                text = it->fault;
                if (--it->remaining <= 0)
                    armed.erase(it);
                break;
            }
    }
    return text.empty() ? FaultPlan{} : parseFault(text);
}

// Every value is text the handlers may quote back; bytes that are not UTF-8 are refused up front.
void Backend::Impl::requireUtf8(const Request& req) {
    if (!isValidUtf8(req.path))
        badRequest("The address '" + quotable(req.path) + "' is not valid UTF-8.");
    for (const auto& [name, value] : req.params)
        if (!isValidUtf8(name) || !isValidUtf8(value))
            badRequest("The parameter '" + quotable(name) + "' has a value that is not valid UTF-8: '" +
                       quotable(value) + "'.");
}

// Builds the function given to the HTTP library around one handler. Faults that delay, drop or
// replace the answer act before the handler; those that hold or damage it act afterwards, on
// whatever answer there is, error answers included.
httplib::Server::Handler Backend::Impl::wrap(Handler handler) {
    return [this, handler](const Request& req, Response& res) {
        // Declared outside the try so that its later stages still apply when the handler throws.
        // If reading the fault itself throws, the plan stays at its defaults.
        FaultPlan fault;
        try {
            requireUtf8(req);
            fault = faultFor(req);
            if (fault.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
            if (!fault.until.empty())
                waitForRelease(fault.until);
            // A dropped request never reaches its handler, so it changes no data. The socket is
            // already shut down, so the 500 does not reach the client.
            if (fault.drop) {
                dropConnection(req);
                res.status = 500;
                return;
            }
            // An injected status replaces the handler's work altogether; nothing the handler would
            // store is stored.
            if (fault.status > 0) {
                sendJson(res, errorBody("Injected fault", "This status was asked for by the request."),
                         fault.status);
            } else {
                handler(req, res);
            }
        } catch (const ApiError& e) {
            sendJson(res, errorBody(e.title, e.detail), e.status);
            if (e.retryAfter > 0)
                res.set_header("Retry-After", std::to_string(e.retryAfter));
        } catch (const std::exception& e) {
            // The exception's text goes to the log only; the client gets a general message.
            log(std::string("error: ") + e.what());
            sendJson(res, errorBody("Server error", "The request could not be completed."), 500);
        } catch (...) {
            sendJson(res, errorBody("Server error", "The request could not be completed."), 500);
        }
        // The handler has run by now, so a held request has already had its effect while the
        // client still waits. A delay, by contrast, comes before the handler.
        if (fault.holdMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.holdMs));
        // Half the body is kept and a marker added: of the 7 bytes {"a":1} the first 3 remain. An
        // empty body is left alone.
        if (fault.malformed && !res.body.empty()) {
            // Same status and headers, a body that no JSON reader accepts.
            res.body = res.body.substr(0, res.body.size() / 2) + "<<malformed>>";
        }
        if (fault.truncate) {
            // The provider runs after this function has returned, so it shares ownership of the
            // body instead of referring to the response.
            auto body = std::make_shared<std::string>(std::move(res.body));
            const std::string type = res.get_header_value("Content-Type");
            res.body.clear();
            res.set_content_provider(body->size(), type.empty() ? "application/json" : type.c_str(),
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Half of the announced body, then the connection closes.
                                         if (offset == 0 && body->size() > 1)
                                             sink.write(body->data(), body->size() / 2);
                                         // Ends the answer short of the announced length: of 1000
                                         // announced bytes 500 are sent, and the client can tell
                                         // that the rest is missing.
                                         return false;
                                     });
        }
        if (fault.oversize > 0 || fault.endless)
            padAnswer(res, fault);
    };
}

// The answer followed by blanks (still the same JSON): up to `oversize` bytes in all, announced
// up front, or without end in chunks until the client goes away.
void Backend::Impl::padAnswer(Response& res, const FaultPlan& fault) {
    // Shared with the provider, which is called later and repeatedly while the answer is being
    // sent.
    auto body = std::make_shared<std::string>(std::move(res.body));
    std::string type = res.get_header_value("Content-Type");
    if (type.empty())
        type = "application/json";
    res.body.clear();
    // Serves any offset: first what is left of the body, then blanks in pieces of at most 64 KiB.
    // Only blanks the sink accepted are counted in paddingSent, not the body's bytes. A failed
    // write returns false, which ends the answer.
    auto write = [body, sent = paddingSent](size_t offset, size_t length, httplib::DataSink& sink) {
        static const std::string blanks(64 * 1024, ' ');
        if (offset < body->size())
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        const size_t n = std::min(length, blanks.size());
        if (!sink.write(blanks.data(), n))
            return false;
        *sent += n;
        return true;
    };
    if (fault.endless) {
        // With no length to announce, the answer goes out in chunks, and the provider never marks
        // it as done. It ends when a write fails.
        res.set_chunked_content_provider(
            type, [write](size_t offset, httplib::DataSink& sink) { return write(offset, 64 * 1024, sink); });
        return;
    }
    // The total is never less than the body, so padding cannot cut it. A body of 300 bytes with an
    // oversize of 1000 gets 700 blanks; one of 3000 bytes is sent whole with none.
    const auto total =
        static_cast<size_t>(std::max<long long>(fault.oversize, static_cast<long long>(body->size())));
    res.set_content_provider(total, type.c_str(), write);
}

namespace {

// Takes the data folder's lock for as long as the returned descriptor stays open (the system
// drops it when the process ends, however it ends). One backend per folder: a second one would
// write the same database, and two first starts would race to create the same keys. Returns -1
// with `error` naming the process that holds the folder, when one does.
int lockDataFolder(const std::string& dir, std::string& error) {
    const std::string path = (std::filesystem::path(dir) / "backend.lock").string();
    // O_CLOEXEC matters for the lock: a program started from this process would otherwise inherit
    // the descriptor and could keep the folder locked after the backend has ended.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, because the calls below overwrite errno and the message needs the reason
        // the lock failed.
        const int why = errno;
        // The holder writes its id just after taking the lock, over that of an earlier holder
        // that has ended: one that has only just taken it is given a moment to.
        std::string pid;
        // Up to 100 tries 10 ms apart, about a second in all, and only when another process holds
        // the lock. If no usable id turns up, the message is written without one.
        for (int tries = 0; tries < 100 && why == EWOULDBLOCK; ++tries) {
            char holder[32] = {};
            const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
            pid.assign(holder, n > 0 ? static_cast<std::size_t>(n) : 0);
            const bool whole = !pid.empty() && pid.back() == '\n';
            pid.erase(std::remove_if(pid.begin(), pid.end(), [](char c) { return c < '0' || c > '9'; }),
                      pid.end());
            // The closing newline shows that the id was written in full. At most nine digits are
            // accepted, so stoi stays within an int. Signal 0 only asks whether the process
            // exists; EPERM means that it does but belongs to another user.
            if (whole && !pid.empty() && pid.size() < 10 &&
                (::kill(std::stoi(pid), 0) == 0 || errno == EPERM))
                break;
            pid.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
        error = why == EWOULDBLOCK ? "the data folder " + dir + " is in use by another backend" +
                                         (pid.empty() ? std::string() : " (process " + pid + ")") +
                                         ": stop it first, or give this one another folder"
                                   : "cannot lock " + path + ": " + std::strerror(why);
        return -1;
    }
    // Who holds it, for the message of a backend that finds it taken.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter id would leave the end of a longer one: "99" over "12345" would
    // read as 99 and then 45. A failure here is only reported, since the lock is held whether or
    // not the id is written.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        std::fprintf(stderr, "orvel-sample-backend: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
    // The caller owns the descriptor and gives up the folder by closing it.
    return fd;
}

} // namespace

// Only stores the options; folders, ports and threads wait for start().
Backend::Backend(BackendOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

// Also cleans up after a start() that failed part of the way, as each step checks what exists. The
// threads are joined first because their handlers use the storage.
Backend::~Backend() {
    stop();
    wait();
    // The database is closed before the folder is given up to another backend.
    impl_->storage.reset();
    if (impl_->folderLock >= 0)
        ::close(impl_->folderLock);
    if (!impl_->tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(impl_->tempDir, ec);
    }
}

// Returns false with `error` set at the first step that fails. What was set up by then stays in
// the Impl for the destructor to release.
bool Backend::start(std::string& error) {
    Impl& d = *impl_;
    if (!flavourCentre(d.options.flavour)) {
        error = "unknown flavour '" + d.options.flavour + "' (orvel, zelvi or pell)";
        return false;
    }
    // A clock given in the options takes precedence, and the environment is then not read.
    if (!d.options.clock) {
        std::string clockError;
        d.options.clock = clockFromEnvironment(clockError);
        if (!clockError.empty()) {
            error = clockError;
            return false;
        }
    }
    try {
        std::string dir = d.options.dataDir;
        if (d.options.keepData) {
            dir = lastingDataFolder(d.options.flavour, error);
            if (dir.empty())
                return false;
        } else if (dir.empty()) {
            // A folder of this run, removed on exit; those of runs that were killed go now.
            const std::string parent = std::filesystem::temp_directory_path().string();
            removeFoldersOfEndedRuns(parent, kRunFolderPrefix);
            std::string tmpl = parent + "/" + runFolderPrefix(kRunFolderPrefix) + "XXXXXX";
            // mkdtemp creates the folder with owner-only access and writes the final name into
            // tmpl, which is why tmpl is used as the path below.
            if (!mkdtemp(tmpl.data())) {
                error = "cannot create a temporary data directory";
                return false;
            }
            // Setting tempDir is what makes the destructor delete the folder; a named or lasting
            // folder leaves it empty and is kept.
            dir = d.tempDir = tmpl;
        }
        // A folder made here is owner-only, as the temporary one is; one that exists is left as it is.
        if (std::filesystem::create_directories(dir))
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
        d.dataDir = dir;
        // Must come before the storage is opened, so that a second backend is turned away before
        // it touches the database or its keys.
        d.folderLock = lockDataFolder(dir, error);
        if (d.folderLock < 0)
            return false;
        const std::string database = (std::filesystem::path(dir) / "backend.sqlite").string();
        d.storage = std::make_unique<Storage>(database);
        if (d.storage->startsEmpty())
            d.log("the database " + database +
                  " was empty (0 bytes): starting with no accounts and new signing keys");
        // Identity and bearer tokens are signed with separate secrets, both obtained from the
        // storage, so it has to be open by now.
        d.idTokens = std::make_unique<TokenSigner>(d.storage->secret("identity"));
        d.bearerTokens = std::make_unique<TokenSigner>(d.storage->secret("bearer"));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    d.region = generateRegion(d.options.flavour);
    // The extra stops go in before the base map is turned into text, so the text is made from the
    // region that includes them. That text is built once per start.
    addExtraStops(d.region, d.options.extraStops);
    d.baseMapText = jsonText(baseMapData(d.region));

    const std::string cert =
        d.options.certFile.empty() ? std::string(ORVEL_BACKEND_TLS_DIR) + "/cert.pem" : d.options.certFile;
    const std::string key =
        d.options.keyFile.empty() ? std::string(ORVEL_BACKEND_TLS_DIR) + "/key.pem" : d.options.keyFile;
    ConnectionLimits limits;
    limits.maxBodyBytes = kMaxPayloadBytes;
    // The limits are handed to both servers, so with both running there can be twice this many
    // workers.
    limits.workers = static_cast<size_t>(d.options.threads > 0 ? d.options.threads : kDefaultWorkers);
    d.https = std::make_unique<GuardedSslServer>(limits, cert.c_str(), key.c_str());
    if (!d.https->is_valid()) {
        error = "cannot load the TLS certificate " + cert + " and key " + key;
        return false;
    }
    // A port in use is refused, never shared: two backends would split the requests between them.
    const auto bindError = [](int port) {
        // Read first, before building the message can change errno.
        const bool inUse = errno == EADDRINUSE;
        return "cannot listen on 127.0.0.1:" + std::to_string(port) +
               (inUse ? ": the port is in use (is another backend running on it?)"
                      : ": " + std::string(std::strerror(errno)));
    };
    // One line per answer, written once it is sent: only then is its status final (a handler that
    // sets none answers 200).
    const auto logAnswers = [&d](httplib::Server& server) {
        // Decided once, when the server is set up: a quiet backend gets no logger at all.
        if (!d.options.quiet)
            server.set_logger([&d](const Request& req, const Response& res) {
                d.log(req.method + " " + req.path + " -> " + std::to_string(res.status));
            });
    };
    // Both servers get the same routes, and they are in place before either starts to listen.
    d.route(*d.https);
    logAnswers(*d.https);
    // Port 0 lets the system choose and gives back its choice; a fixed port becomes itself when
    // the bind succeeds and -1 when it does not.
    d.httpsPort = d.options.port == 0
                      ? d.https->bind_to_any_port("127.0.0.1")
                      : (d.https->bind_to_port("127.0.0.1", d.options.port) ? d.options.port : -1);
    if (d.httpsPort <= 0) {
        error = bindError(d.options.port);
        return false;
    }
    // A negative port means no plain HTTP: `http` then stays null, which the code below and stop()
    // check for.
    if (d.options.httpPort >= 0) {
        d.http = std::make_unique<GuardedServer>(limits);
        d.route(*d.http);
        logAnswers(*d.http);
        d.httpPort = d.options.httpPort == 0
                         ? d.http->bind_to_any_port("127.0.0.1")
                         : (d.http->bind_to_port("127.0.0.1", d.options.httpPort) ? d.options.httpPort : -1);
        if (d.httpPort <= 0) {
            error = bindError(d.options.httpPort);
            return false;
        }
        // Started only once both ports are bound, so a failed bind returns with no thread running.
        d.httpThread = std::thread([&d] { d.http->listen_after_bind(); });
    }
    // listen_after_bind blocks until the server is stopped, hence a thread of its own. The thread
    // refers to the Impl, which must outlive it; the destructor sees to that by joining.
    d.httpsThread = std::thread([&d] { d.https->listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs; waiting here means a stop right after
    // start can never leave a thread listening forever.
    for (int i = 0; i < 5000 && (!d.https->is_running() || (d.http && !d.http->is_running())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Asks the servers to end but does not wait for their threads; wait() does that.
void Backend::stop() {
    if (impl_->https)
        impl_->https->stop();
    if (impl_->http)
        impl_->http->stop();
}

// Blocks until both servers have stopped listening. A joined thread is no longer joinable, so the
// destructor may call this again after the caller has.
void Backend::wait() {
    if (impl_->httpsThread.joinable())
        impl_->httpsThread.join();
    if (impl_->httpThread.joinable())
        impl_->httpThread.join();
}

// After a successful start this is the port really bound, so it is the one to use when the option
// asked for port 0.
int Backend::httpsPort() const {
    return impl_->httpsPort;
}
int Backend::httpPort() const {
    return impl_->httpPort;
}

// Set just before the lock is tried, so it names the folder even when start() failed because
// another backend holds it.
std::string Backend::dataFolder() const {
    return impl_->dataDir;
}

// The blanks sent over all padded answers so far, not those of one request.
std::uint64_t Backend::paddingSent() const {
    return *impl_->paddingSent;
}

std::optional<Seconds> parseTestClockStart(const std::string& text) {
    // parseWireTime also reads shorter forms (no seconds, "+hhmm"); the app takes only this one.
    static const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2}))");
    // The pattern checks the form only and must match the whole text: 2026-03-04T23:30+11:00 is
    // refused for its missing seconds. Whether the numbers make a real date is left to
    // parseWireTime.
    if (!std::regex_match(text, form))
        return std::nullopt;
    return parseWireTime(text);
}

// Returns the folder, made if needed, or an empty string with `error` set. With HOME=/h and no
// XDG_DATA_HOME, the flavour zelvi gives /h/.local/share/orvel/sample-backend/zelvi. The flavour
// becomes a path component, so start() checks that it is known first.
std::string lastingDataFolder(const std::string& flavour, std::string& error) {
    namespace fs = std::filesystem;
    // Only an absolute XDG_DATA_HOME is taken: a relative one would put the accounts wherever the
    // backend happened to be started, so the next start from elsewhere would not find them.
    fs::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = fs::path(home) / ".local" / "share";
    else {
        error = "--keep-data needs XDG_DATA_HOME or HOME to name a folder";
        return {};
    }
    // Every folder made here is owner-only: the last holds phone numbers and signing keys.
    fs::path dir = base.lexically_normal();
    std::error_code ec;
    if (fs::create_directories(dir, ec))
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    // Made one level at a time so that each new folder gets its permissions; an existing one keeps
    // its own. The check of `ec` comes before the path grows, so the message below names the
    // folder that failed, and a later success cannot clear the error.
    for (const char* level : {"orvel", "sample-backend", flavour.c_str()}) {
        if (ec)
            break;
        dir /= level;
        if (fs::create_directory(dir, ec))
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (ec) {
        error = "cannot make the data folder " + dir.string() + ": " + ec.message();
        return {};
    }
    return dir.string();
}

// The ranges and defaults are written out here by hand, so a change to parseBackendArguments or
// kDefaultWorkers has to be made in this text too.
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
           "  --keep-data                  keeps the flavour's users, favourites and signing keys from run "
           "to run\n"
           "                               in $XDG_DATA_HOME/orvel/sample-backend/FLAVOUR (default\n"
           "                               ~/.local/share/orvel/sample-backend/FLAVOUR)\n"
           "  --test-mode                  accepts faults on demand and the clock header, serves /test/...\n"
           "  --min-version V              lowest app version the version gate lets through (default 1.0)\n"
           "  --current-version V          the newest app version (default 1.0)\n"
           "  --denylist V1,V2             app versions the version gate refuses\n"
           "  --version-gate MIN[:CURRENT[:DENIED,...]]   the three above at once\n"
           "  --cert FILE --key FILE       another TLS certificate and key (default: the build's)\n"
           "  --threads N                  worker threads per server, 1 to 256 (default 64)\n"
           "  --extra-stops N              adds N synthetic bus stops (load measurements), 0 to 100000\n"
           "  --off-schedule               in every departures answer the first departure still to come\n"
           "                               runs 3 minutes late and the second 2 minutes early (screenshots)\n"
           "  --quiet                      no request log lines\n"
           "  -h, --help                   shows this help and exits\n"
           "\n"
           "With ORVEL_TEST_CLOCK=2026-03-04T23:30:00+11:00 in the environment (for tests) the backend's\n"
           "clock starts at that instant and runs on from it.\n";
}

// Writes into `o` as it goes, so on failure it may hold the options read so far. When an option is
// repeated, the last one counts, except that the flags can only be switched on.
bool parseBackendArguments(int argc, char** argv, BackendOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        // Takes the next argument and moves the loop past it, since `i` is captured by reference.
        // A leading dash is not refused, which is what lets "--http-port -1" work.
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
            // The range is checked on the parsed number before it is narrowed to int. `min` is 0
            // for HTTPS and -1 for plain HTTP, where -1 switches that server off.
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
            // Parsing goes on after this, so a bad option later on the line is still an error.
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
        } else if (key == "--keep-data") {
            o.keepData = true;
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
            // "1.2:1.5:1.3,1.4" has its colons at 3 and 7, giving minimum 1.2, current 1.5 and the
            // denied versions 1.3 and 1.4. With "1.2" alone only the minimum is set, and the other
            // two keep their values.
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
        } else if (key == "--off-schedule") {
            o.offSchedule = true;
        } else {
            error = "unknown option " + key + " (--help lists the options)";
            return false;
        }
    }
    // Checked after the loop so that the order of the two options does not matter. start() would
    // otherwise follow --keep-data and pass over the named folder without a word.
    if (o.keepData && !o.dataDir.empty()) {
        error = "--keep-data and --data-dir name two data folders: give one of them";
        return false;
    }
    return true;
}

} // namespace orvel::backend
