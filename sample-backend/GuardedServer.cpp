#include "GuardedServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace orvel::backend {

using Clock = std::chrono::steady_clock;

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool equalsNoCase(std::string_view text, std::string_view other) {
    return text.size() == other.size() && startsWithNoCase(text, other);
}

// The value of a header line without the blanks and line end around it.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// Waits until `fd` is ready for `events` or the time is up.
bool waitFor(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, milliseconds);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

std::string errorAnswer(int status, std::string_view reason, std::string_view detail) {
    const std::string body = R"({"errors":[{"title":")" + std::string(reason) + R"(","detail":")" +
                             std::string(detail) + R"("}]})";
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The peer's address (without its port) as bytes, the key of the per-address count.
std::string peerAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        return std::string(reinterpret_cast<const char*>(&in.sin_addr), sizeof in.sin_addr);
    }
    if (address.ss_family == AF_INET6) {
        const auto& in = reinterpret_cast<const sockaddr_in6&>(address);
        return std::string(reinterpret_cast<const char*>(&in.sin6_addr), sizeof in.sin6_addr);
    }
    return {};
}

// Only the listening socket's own options: no SO_REUSEPORT, so a second server on a port in
// use fails to bind instead of silently taking half of the requests.
void exclusiveSocketOptions(socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The longest request line, and the longest header line, their line ends included. The app's
// longest targets are searches, whose text goes in the query: the longest one taken is 200 bytes
// of text, 600 percent-encoded.
constexpr std::size_t kLongestRequestLine = 4096;
constexpr std::size_t kLongestHeaderLine = 8192;

// Whether `ch` may stand in a header name: a token's characters.
bool isTokenCharacter(char ch) {
    static constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
    const auto byte = static_cast<unsigned char>(ch);
    return (byte < 0x80 && std::isalnum(byte)) || marks.find(ch) != std::string_view::npos;
}

// The answer refusing a request head (its lines up to the blank one) whose request line or a header
// line cannot be read one way; nothing when every line can. The request line is a known method in
// capitals, a target of visible characters and HTTP/1.1 or HTTP/1.0, separated by single spaces. A
// header line is a name of token characters, a colon and the value: a name with a blank or any
// other byte before the colon (a VT, a NUL, 0xA0) leaves it unclear whether the header is there at
// all, and a line that begins with a blank continues the line before it for some readers only.
// A readable request line whose target's path (what comes before any '?') is longer than
// `longestPath` bytes is refused too (414).
std::optional<std::string> unreadableLineOf(std::string_view head, std::size_t longestPath) {
    const std::size_t requestLineEnd = head.find('\n') + 1;
    const std::string_view requestLine = head.substr(0, requestLineEnd);
    if (requestLine.size() > kLongestRequestLine)
        return errorAnswer(414, "URI Too Long",
                           "The request line may not exceed " + std::to_string(kLongestRequestLine) +
                               " bytes.");
    const auto badRequest = [](const std::string& detail) { return errorAnswer(400, "Bad Request", detail); };
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target = firstSpace == std::string_view::npos
                                        ? std::string_view()
                                        : requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version =
        secondSpace == std::string_view::npos
            ? std::string_view()
            : requestLine.substr(secondSpace + 1, requestLine.size() - secondSpace - 3);
    static constexpr std::string_view methods[] = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                   "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    const bool visibleTarget = !target.empty() && std::all_of(target.begin(), target.end(), [](char ch) {
        return static_cast<unsigned char>(ch) > 0x20 && ch != 0x7f;
    });
    if (!requestLine.ends_with("\r\n") ||
        std::find(std::begin(methods), std::end(methods), method) == std::end(methods) || !visibleTarget ||
        (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return badRequest("The request line must be a method in capitals, a target without blanks and "
                          "HTTP/1.1, separated by single spaces.");
    if (target.substr(0, target.find('?')).size() > longestPath)
        return errorAnswer(414, "URI Too Long",
                           "The path of the request target may not exceed " + std::to_string(longestPath) +
                               " bytes.");
    for (std::size_t at = requestLineEnd; at < head.size();) {
        const std::size_t next = std::min(head.find('\n', at), head.size() - 1) + 1;
        const std::string_view line = head.substr(at, next - at);
        at = next;
        if (line.size() >= kLongestHeaderLine)
            return badRequest("A header line may not reach " + std::to_string(kLongestHeaderLine) +
                              " bytes.");
        if (line.front() == ' ' || line.front() == '\t')
            return badRequest("A header line may not begin with a blank or continue the line before it.");
        // The empty line that ends the head (every line ends with CRLF, so there is no other).
        if (line == "\r\n")
            break;
        const std::size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        if (colon != std::string_view::npos && name.find_first_of(" \t") != std::string_view::npos)
            return badRequest("A header name may not hold a blank; write the colon right after the name.");
        if (colon == std::string_view::npos || name.empty() ||
            !std::all_of(name.begin(), name.end(), isTokenCharacter))
            return badRequest("A header line must be a name of letters, digits and !#$%&'*+-.^_`|~, a colon "
                              "and its value.");
    }
    return std::nullopt;
}

// Why the head in `bytes` (as far as it has come) has a line end other than CRLF; empty when it has
// none. A CR alone ends a line for some readers only. A LF alone ends a line for some readers, while
// others pass over a line that does not end with CRLF and read on: an empty line after it ends the
// head for the first, and the lines after that, a Content-Length among them, are the head's to the
// others, so the body of the one would be a next request to the other.
std::string bareLineEnd(std::string_view bytes) {
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1))
        if (at + 1 < bytes.size() && bytes[at + 1] != '\n')
            return "A line of the request head may end only with CRLF; a CR alone is not allowed.";
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r')
            return "A line of the request head may end only with CRLF; a LF alone is not allowed.";
    return {};
}

// A chunked body read strictly as it arrives, so that it can be read one way only: each chunk size
// is hexadecimal digits alone (an extension after ';' is ignored), each chunk's data ends with
// CRLF, and the trailer's field lines are read and dropped.
class ChunkedBody {
public:
    enum class State { incomplete, complete, malformed, tooLarge };

    // Reads on through `data`, the bytes after the head as far as they have come (only ever more
    // of the same bytes): the body at most `maxBody` bytes, the trailer at most `maxTrailer`.
    State read(std::string_view data, std::size_t maxBody, std::size_t maxTrailer) {
        for (;;) {
            if (m_part == Part::data) {
                const std::size_t n = std::min(m_left, data.size() - m_at);
                m_body.append(data.substr(m_at, n));
                m_at += n;
                m_left -= n;
                if (m_left > 0)
                    return State::incomplete;
                m_part = Part::dataEnd;
                continue;
            }
            if (m_part == Part::dataEnd) {
                const std::string_view end = data.substr(m_at, 2);
                if (end != std::string_view("\r\n").substr(0, end.size()))
                    return State::malformed;
                if (end.size() < 2)
                    return State::incomplete;
                m_at += 2;
                m_part = Part::size;
                continue;
            }
            const std::size_t lineEnd = data.find("\r\n", m_at);
            const std::size_t longest = m_part == Part::size ? kLongestSizeLine : maxTrailer - m_trailer;
            if (lineEnd == std::string_view::npos)
                return data.size() - m_at > longest ? State::malformed : State::incomplete;
            const std::string_view line = data.substr(m_at, lineEnd - m_at);
            if (line.size() > longest || line.find_first_of("\r\n") != std::string_view::npos)
                return State::malformed;
            m_at = lineEnd + 2;
            if (m_part == Part::trailer) {
                m_trailer += line.size() + 2;
                if (m_trailer > maxTrailer)
                    return State::malformed;
                if (line.empty())
                    return State::complete;
                // A field line: a name without blanks, a colon, a value.
                const std::size_t colon = line.find(':');
                if (colon == 0 || colon == std::string_view::npos ||
                    line.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
                    return State::malformed;
                continue;
            }
            std::size_t i = 0;
            std::uint64_t size = 0;
            for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i) {
                // Past what a signed 64-bit size holds: no sound client sends that.
                if (size > (std::uint64_t{1} << 59) - 1)
                    return State::malformed;
                const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
                size = size * 16 + static_cast<std::uint64_t>(ch <= '9' ? ch - '0' : ch - 'a' + 10);
            }
            const std::size_t digits = i;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (digits == 0 || (i < line.size() && line[i] != ';'))
                return State::malformed;
            if (size > maxBody - m_body.size())
                return State::tooLarge;
            m_left = static_cast<std::size_t>(size);
            m_part = size == 0 ? Part::trailer : Part::data;
        }
    }

    const std::string& body() const { return m_body; }
    // How many bytes of the data the body took, trailer included, once complete; so far, before.
    std::size_t length() const { return m_at; }

private:
    static constexpr std::size_t kLongestSizeLine = 1024;
    enum class Part { size, data, dataEnd, trailer };
    Part m_part = Part::size;
    std::size_t m_at = 0;   // how far the data has been read
    std::size_t m_left = 0; // what of the current chunk's data is still to come
    std::size_t m_trailer = 0;
    std::string m_body;
};

} // namespace

// One client connection, owned by the reception thread or by one worker at a time.
struct Connection {
    int fd = -1;
    std::string address; // the peer's, as counted against its cap
    SSL* ssl = nullptr;
    bool handshaken = false;
    bool tlsFailed = false;  // the TLS session ended in an error (the peer left without close_notify)
    bool wantsWrite = false; // TLS asked to wait for the socket to take data
    bool draining = false;   // refused: what still comes is read and dropped until the deadline
    std::string buffer;      // received and not yet handed to the server
    // Where the request in `buffer` ends once it is whole, its body included: a body the server
    // does not read (that of a GET) is dropped there, never read as a next request.
    std::size_t requestEnd = 0;
    std::optional<ChunkedBody> chunked; // a chunked body as far as it has come
    bool continued = false;             // "100 Continue" was sent for the request
    Clock::time_point deadline;
    std::size_t requests = 0;

    ~Connection() {
        if (ssl) {
            // Only a session that ended cleanly is shut down: on any other, SSL_shutdown fails and
            // leaves its error on this thread's queue.
            if (handshaken && !tlsFailed) {
                ERR_clear_error();
                SSL_shutdown(ssl);
                ERR_clear_error();
            }
            SSL_free(ssl);
        }
        if (fd >= 0)
            ::close(fd);
    }

    // OpenSSL keeps one error queue per thread and SSL_get_error reads it first: an error left
    // there by one connection would end the next connection's harmless "want read" on the same
    // thread. So every TLS call starts with the queue empty (tlsCall) and leaves it empty (tlsError).
    template <class Call>
    int tlsCall(Call call) {
        ERR_clear_error();
        return call();
    }
    // The SSL_get_error of a call's result `r`; a fatal one marks the session failed.
    int tlsError(int r) {
        const int error = SSL_get_error(ssl, r);
        ERR_clear_error();
        if (error == SSL_ERROR_SSL || error == SSL_ERROR_SYSCALL)
            tlsFailed = true;
        return error;
    }

    // Reads what is there without waiting: >0 bytes, 0 when the peer closed, -1 on nothing yet
    // (errno EAGAIN), -2 on an error.
    ssize_t receive(char* data, std::size_t size) {
        if (!ssl) {
            const ssize_t n = ::recv(fd, data, size, 0);
            if (n > 0 || n == 0)
                return n;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
        }
        const int n = tlsCall(
            [&] { return SSL_read(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20))); });
        if (n > 0)
            return n;
        switch (tlsError(n)) {
        case SSL_ERROR_WANT_READ:
            wantsWrite = false;
            return -1;
        case SSL_ERROR_WANT_WRITE:
            wantsWrite = true;
            return -1;
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        default:
            return -2;
        }
    }

    ssize_t sendSome(const char* data, std::size_t size) {
        if (!ssl) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n >= 0)
                return n;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
        }
        const int n = tlsCall(
            [&] { return SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20))); });
        if (n > 0)
            return n;
        switch (tlsError(n)) {
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            return -1;
        default:
            return -2;
        }
    }

    // A short answer, as far as the socket takes it at once, then a while of reading and dropping
    // what the client still sends: closing with unread data would reset the connection, and the
    // client might lose the answer before reading it.
    void refuse(const std::string& answer) {
        if (!ssl || handshaken)
            sendSome(answer.data(), answer.size());
        ::shutdown(fd, SHUT_WR);
        draining = true;
        chunked.reset();
        buffer.clear();
        buffer.shrink_to_fit();
        deadline = Clock::now() + std::chrono::seconds(2);
    }
};

// The stream a worker's request is read from and answered on: what the reception thread took
// in first, then the socket itself, still under the connection's deadline.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(Connection& connection, std::chrono::milliseconds writeTimeout)
        : m_c(connection)
        , m_writeTimeout(writeTimeout) {}

    bool is_readable() const override {
        return m_offset < m_c.buffer.size() || (m_c.ssl && SSL_pending(m_c.ssl) > 0) ||
               waitFor(m_c.fd, POLLIN, millisecondsUntil(m_c.deadline));
    }
    bool is_writable() const override {
        return waitFor(m_c.fd, POLLOUT, static_cast<int>(m_writeTimeout.count()));
    }

    ssize_t read(char* data, std::size_t size) override {
        if (m_offset < m_c.buffer.size()) {
            const std::size_t n = std::min(size, m_c.buffer.size() - m_offset);
            std::copy_n(m_c.buffer.data() + m_offset, n, data);
            m_offset += n;
            return static_cast<ssize_t>(n);
        }
        for (;;) {
            const ssize_t n = m_c.receive(data, size);
            if (n >= 0)
                return n;
            if (n == -2)
                return -1;
            const int left = millisecondsUntil(m_c.deadline);
            if (left == 0 || !waitFor(m_c.fd, m_c.wantsWrite ? POLLOUT : POLLIN, left))
                return -1;
        }
    }

    ssize_t write(const char* data, std::size_t size) override {
        for (;;) {
            const ssize_t n = m_c.sendSome(data, size);
            if (n >= 0)
                return n;
            if (n == -2 || !waitFor(m_c.fd, POLLOUT | POLLIN, static_cast<int>(m_writeTimeout.count())))
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(false, ip, port); }
    socket_t socket() const override { return m_c.fd; }

    // What came after the request (`requestEnd` bytes), or after what the server read of it if
    // that was more: the start of a next request sent early.
    std::string unread(std::size_t requestEnd) const {
        return m_c.buffer.substr(std::min(std::max(m_offset, requestEnd), m_c.buffer.size()));
    }

private:
    void addressOf(bool peer, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        auto* a = reinterpret_cast<sockaddr*>(&address);
        if ((peer ? ::getpeername(m_c.fd, a, &length) : ::getsockname(m_c.fd, a, &length)) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& in = reinterpret_cast<const sockaddr_in&>(address);
            ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
            port = ntohs(in.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& in = reinterpret_cast<const sockaddr_in6&>(address);
            ::inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text);
            port = ntohs(in.sin6_port);
        }
        ip = text;
    }

    Connection& m_c;
    std::chrono::milliseconds m_writeTimeout;
    std::size_t m_offset = 0;
};

// The reception thread, the workers and the queue between them.
class Reception {
public:
    using Process =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;

    // `tls`: whether connections speak TLS (with `context`, none when the server has no usable one).
    Reception(const ConnectionLimits& limits, bool tls, SSL_CTX* context, Process process)
        : m_limits(limits)
        , m_isTls(tls)
        , m_tls(context)
        , m_process(std::move(process))
        , m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        m_thread = std::thread([this] { receive(); });
        for (std::size_t i = 0; i < std::max<std::size_t>(1, limits.workers); ++i)
            m_workers.emplace_back([this] { work(); });
    }

    ~Reception() { stop(); }

    void stop() {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_stopping = true;
        }
        m_ready.notify_all();
        wake();
        if (m_thread.joinable())
            m_thread.join();
        for (auto& worker : m_workers)
            if (worker.joinable())
                worker.join();
        ::close(m_wake);
    }

    // Takes a newly accepted socket: refused at once beyond the connection limit.
    void accept(int fd) {
        std::string address = peerAddress(fd);
        const bool overall = m_open.fetch_add(1) >= m_limits.maxConnections;
        if (overall || !admit(address)) {
            m_open.fetch_sub(1);
            if (!m_isTls) {
                const std::string answer = errorAnswer(
                    503, "Service Unavailable",
                    overall ? "The server has too many open connections; try again shortly."
                            : "Too many connections from your address are open; try again shortly.");
                [[maybe_unused]] const ssize_t n =
                    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            ::close(fd);
            return;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->address = std::move(address);
        if (m_isTls) {
            c->ssl = m_tls ? SSL_new(m_tls) : nullptr;
            if (!c->ssl) {
                close(std::move(c));
                return;
            }
            SSL_set_fd(c->ssl, fd);
            SSL_set_accept_state(c->ssl);
            SSL_set_mode(c->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        }
        hand(std::move(c));
    }

private:
    enum class Progress { waiting, ready, failed };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

    void close(std::unique_ptr<Connection> c) {
        const std::string address = std::move(c->address);
        c.reset();
        {
            std::lock_guard lock(m_addressMutex);
            if (auto it = m_perAddress.find(address); it != m_perAddress.end() && --it->second == 0)
                m_perAddress.erase(it);
        }
        m_open.fetch_sub(1);
    }

    // Counts a new connection from `address` unless that address has its share open already.
    bool admit(const std::string& address) {
        std::lock_guard lock(m_addressMutex);
        std::size_t& open = m_perAddress[address];
        if (open >= m_limits.maxConnectionsPerAddress) {
            if (open == 0)
                m_perAddress.erase(address);
            return false;
        }
        ++open;
        return true;
    }

    // A connection comes (back) to the reception thread for its next request.
    void hand(std::unique_ptr<Connection> c) {
        c->deadline = Clock::now() + m_limits.requestDeadline;
        c->requestEnd = 0;
        c->chunked.reset();
        c->continued = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                m_inbox.push_back(std::move(c));
                c = nullptr;
            }
        }
        if (c)
            close(std::move(c));
        else
            wake();
    }

    // Whether the buffered request is complete; refuses heads over the caps.
    Progress examine(Connection& c) {
        // Empty lines before a request line are passed over: a client may end a body with one more
        // CRLF than its length counts.
        std::size_t emptyLines = 0;
        for (;;) {
            if (c.buffer.compare(emptyLines, 2, "\r\n") == 0)
                emptyLines += 2;
            else if (emptyLines < c.buffer.size() && c.buffer[emptyLines] == '\n')
                ++emptyLines;
            else
                break;
        }
        c.buffer.erase(0, emptyLines);
        const std::string& b = c.buffer;
        const std::size_t end = b.find("\r\n\r\n");
        const std::size_t headLength = end == std::string::npos ? std::string::npos : end + 4;
        const std::size_t scanned = std::min(headLength, b.size());
        const auto lines =
            static_cast<std::size_t>(std::count(b.begin(), b.begin() + static_cast<long>(scanned), '\n'));
        if (scanned > m_limits.maxHeadBytes || lines > m_limits.maxHeadLines + 2) {
            c.refuse(errorAnswer(431, "Request Header Fields Too Large",
                                 "The request line and headers together may not exceed " +
                                     std::to_string(m_limits.maxHeadBytes) + " bytes or " +
                                     std::to_string(m_limits.maxHeadLines) + " lines."));
            return Progress::waiting;
        }
        // Refused as soon as it arrives, head complete or not.
        if (const std::string why = bareLineEnd(std::string_view(b).substr(0, scanned)); !why.empty()) {
            c.refuse(errorAnswer(400, "Bad Request", why));
            return Progress::waiting;
        }
        if (headLength == std::string::npos)
            return Progress::waiting;
        if (const auto refusal =
                unreadableLineOf(std::string_view(b).substr(0, headLength), m_limits.maxPathBytes)) {
            c.refuse(*refusal);
            return Progress::waiting;
        }

        // The head is in. "Range" lines are dropped, and the whole body is awaited: the server
        // sees each request with its body complete and its length given once.
        std::string head;
        head.reserve(headLength + 32);
        // The body's framing must be read one way only: two different lengths (on two lines, or
        // listed in one, "30, 63"), a length that is no number, or a length beside a transfer
        // coding could be read otherwise by another server on the way. So must the caller's
        // identity: two Authorization headers could be read as either.
        std::optional<std::size_t> length;
        bool lengthsDiffer = false, lengthUnreadable = false, transferCoded = false, expectsContinue = false;
        std::vector<std::string_view> codings;
        std::size_t codingAt = 0; // where in `head` a chunked body's length goes
        int authorizations = 0;
        for (std::size_t at = 0; at < headLength;) {
            std::size_t next = b.find('\n', at);
            next = next == std::string::npos || next >= headLength ? headLength : next + 1;
            std::string_view line(b.data() + at, next - at);
            at = next;
            if (startsWithNoCase(line, "range:"))
                continue;
            if (startsWithNoCase(line, "authorization:"))
                ++authorizations;
            // "100 Continue" is answered here, where the body is awaited.
            if (startsWithNoCase(line, "expect:") && equalsNoCase(trimmed(line.substr(7)), "100-continue")) {
                expectsContinue = true;
                continue;
            }
            if (startsWithNoCase(line, "transfer-encoding:")) {
                // The server is given the decoded body with its length instead.
                if (!transferCoded)
                    codingAt = head.size();
                transferCoded = true;
                for (std::string_view items = line.substr(18);;) {
                    const std::size_t comma = items.find(',');
                    codings.push_back(trimmed(items.substr(0, comma)));
                    if (comma == std::string_view::npos)
                        break;
                    items.remove_prefix(comma + 1);
                }
                continue;
            }
            if (!startsWithNoCase(line, "content-length:")) {
                head.append(line);
                continue;
            }
            std::string_view items = line.substr(15);
            while (!lengthUnreadable) {
                const std::size_t comma = items.find(',');
                const std::string_view item = trimmed(items.substr(0, comma));
                // Counted no further than just past the limit, so no length overflows.
                std::size_t value = 0;
                lengthUnreadable = item.empty();
                for (const char ch : item) {
                    lengthUnreadable = lengthUnreadable || ch < '0' || ch > '9';
                    if (!lengthUnreadable && value <= m_limits.maxBodyBytes)
                        value = value * 10 + static_cast<std::size_t>(ch - '0');
                }
                lengthsDiffer = lengthsDiffer || (length && *length != value);
                length = value;
                if (comma == std::string_view::npos)
                    break;
                items.remove_prefix(comma + 1);
            }
            // What reads the request next sees the one length, whichever way it was written.
            if (!lengthUnreadable)
                head.append("Content-Length: " + std::to_string(*length) + "\r\n");
        }
        const bool codingUnreadable =
            std::any_of(codings.begin(), codings.end(), [](std::string_view c) { return c.empty(); });
        if (lengthsDiffer || lengthUnreadable || (length && transferCoded) || codingUnreadable ||
            authorizations > 1) {
            c.refuse(errorAnswer(400, "Bad Request",
                                 lengthUnreadable   ? "The request's Content-Length is not a number."
                                 : lengthsDiffer    ? "The request gives two different Content-Length values."
                                 : codingUnreadable ? "The request's Transfer-Encoding lists an empty coding."
                                 : authorizations > 1
                                     ? "The request gives two Authorization headers."
                                     : "The request gives both Content-Length and Transfer-Encoding."));
            return Progress::waiting;
        }
        if (transferCoded && !(codings.size() == 1 && equalsNoCase(codings.front(), "chunked"))) {
            c.refuse(errorAnswer(501, "Not Implemented",
                                 "The only transfer coding read is chunked alone; send the body with "
                                 "Content-Length or chunked."));
            return Progress::waiting;
        }
        const std::string tooLarge =
            "The request body may not exceed " + std::to_string(m_limits.maxBodyBytes) + " bytes.";
        if (length && *length > m_limits.maxBodyBytes) {
            c.refuse(errorAnswer(413, "Payload Too Large", tooLarge));
            return Progress::waiting;
        }

        const std::string_view arrived = std::string_view(b).substr(headLength);
        bool whole = arrived.size() >= length.value_or(0);
        if (transferCoded) {
            if (!c.chunked)
                c.chunked.emplace();
            using State = ChunkedBody::State;
            State state = c.chunked->read(arrived, m_limits.maxBodyBytes, m_limits.maxHeadBytes);
            // Chunk lines may add to the body's size, up to the size of a head.
            const std::size_t encoded = state == State::complete ? c.chunked->length() : arrived.size();
            if (state == State::incomplete && encoded > m_limits.maxBodyBytes + m_limits.maxHeadBytes)
                state = State::tooLarge;
            if (state == State::malformed || state == State::tooLarge) {
                c.refuse(state == State::tooLarge
                             ? errorAnswer(413, "Payload Too Large", tooLarge)
                             : errorAnswer(400, "Bad Request", "The request's chunked body is malformed."));
                return Progress::waiting;
            }
            whole = state == State::complete;
        }
        if (!whole) {
            if (expectsContinue && !c.continued) {
                static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
                c.continued = true;
                if (c.sendSome(goOn.data(), goOn.size()) != static_cast<ssize_t>(goOn.size()))
                    c.refuse({});
            }
            return Progress::waiting;
        }
        if (transferCoded) {
            const std::string& body = c.chunked->body();
            head.insert(codingAt, "Content-Length: " + std::to_string(body.size()) + "\r\n");
            c.requestEnd = head.size() + body.size();
            c.buffer = head + body + b.substr(headLength + c.chunked->length());
            c.chunked.reset();
        } else {
            // A request that announces no body has none: without a length the server would read a
            // POST's body until the connection closed, and take the next request for it.
            if (!length)
                head.insert(head.size() - 2, "Content-Length: 0\r\n");
            c.requestEnd = head.size() + length.value_or(0);
            if (head.size() != headLength)
                c.buffer = head + b.substr(headLength);
        }
        return Progress::ready;
    }

    // Moves a connection on as far as its socket allows without waiting.
    Progress advance(Connection& c) {
        char chunk[16384];
        if (c.draining) {
            for (int i = 0; i < 64; ++i) {
                const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    return Progress::failed;
                if (n < 0)
                    break;
            }
            return Progress::waiting;
        }
        if (c.ssl && !c.handshaken) {
            const int r = c.tlsCall([&] { return SSL_accept(c.ssl); });
            if (r != 1) {
                const int error = c.tlsError(r);
                if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                    c.wantsWrite = error == SSL_ERROR_WANT_WRITE;
                    return Progress::waiting;
                }
                return Progress::failed;
            }
            c.handshaken = true;
        }
        for (;;) {
            const ssize_t n = c.receive(chunk, sizeof chunk);
            if (n > 0) {
                c.buffer.append(chunk, static_cast<std::size_t>(n));
                // Never more than a full request's worth waits here.
                if (c.buffer.size() > m_limits.maxHeadBytes + m_limits.maxBodyBytes + sizeof chunk)
                    break;
                continue;
            }
            if (n == 0 || n == -2)
                return !c.buffer.empty() && examine(c) == Progress::ready ? Progress::ready
                                                                          : Progress::failed;
            break;
        }
        return examine(c);
    }

    void receive() {
        std::list<std::unique_ptr<Connection>> waiting;
        std::vector<pollfd> polls;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                for (auto& c : m_inbox)
                    waiting.push_back(std::move(c));
                m_inbox.clear();
            }
            // A connection handed back with a next request already in (sent early) goes on at once.
            for (auto it = waiting.begin(); it != waiting.end();) {
                if (!(*it)->draining && !(*it)->buffer.empty() && (!(*it)->ssl || (*it)->handshaken) &&
                    examine(**it) == Progress::ready) {
                    dispatch(std::move(*it));
                    it = waiting.erase(it);
                } else {
                    ++it;
                }
            }

            polls.assign(1, pollfd{m_wake, POLLIN, 0});
            Clock::time_point soonest = Clock::now() + std::chrono::seconds(1);
            for (const auto& c : waiting) {
                polls.push_back(pollfd{c->fd, static_cast<short>(c->wantsWrite ? POLLOUT : POLLIN), 0});
                soonest = std::min(soonest, c->deadline);
            }
            if (::poll(polls.data(), polls.size(), millisecondsUntil(soonest)) < 0 && errno != EINTR)
                break;
            if (polls[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
            }

            const auto now = Clock::now();
            std::size_t index = 1;
            for (auto it = waiting.begin(); it != waiting.end(); ++index) {
                Connection& c = **it;
                Progress progress = Progress::waiting;
                if (polls[index].revents)
                    progress = advance(c);
                if (progress == Progress::waiting && now >= c.deadline) {
                    // Only a request that had begun hears why; an idle connection just closes.
                    if (!c.draining && !c.buffer.empty())
                        c.refuse(errorAnswer(408, "Request Timeout",
                                             "The request did not arrive in time; send it again."));
                    else
                        progress = Progress::failed;
                }
                if (progress == Progress::waiting) {
                    ++it;
                    continue;
                }
                if (progress == Progress::ready)
                    dispatch(std::move(*it));
                else
                    close(std::move(*it));
                it = waiting.erase(it);
            }
        }
        for (auto& c : waiting)
            close(std::move(c));
    }

    void dispatch(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(c));
        }
        m_ready.notify_one();
    }

    void work() {
        for (;;) {
            std::unique_ptr<Connection> c;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
                if (m_requests.empty())
                    return;
                c = std::move(m_requests.front());
                m_requests.pop_front();
            }
            ++c->requests;
            const bool last = c->requests >= m_limits.keepAliveMaxCount;
            bool clientClosed = false;
            std::string unread;
            bool served = false;
            {
                ConnectionStream stream(*c, m_limits.writeTimeout);
                served = m_process(stream, last, clientClosed);
                unread = stream.unread(c->requestEnd);
            }
            if (!served || clientClosed || last) {
                close(std::move(c));
                continue;
            }
            c->buffer = std::move(unread);
            hand(std::move(c));
        }
    }

    ConnectionLimits m_limits;
    bool m_isTls;
    SSL_CTX* m_tls;
    Process m_process;
    int m_wake;
    std::atomic<std::size_t> m_open{0};
    std::mutex m_addressMutex;
    std::map<std::string, std::size_t> m_perAddress;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Connection>> m_inbox;
    std::deque<std::unique_ptr<Connection>> m_requests;
    std::thread m_thread;
    std::vector<std::thread> m_workers;
};

namespace {

// Runs each accepted socket's hand-over on the accepting thread: the reception takes it from
// there without waiting, so accepting never waits on a busy worker. When the server stops, every
// connection closes.
class HandOverQueue final : public httplib::TaskQueue {
public:
    explicit HandOverQueue(Reception& reception)
        : m_reception(reception) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { m_reception.stop(); }

private:
    Reception& m_reception;
};

} // namespace

void ReceptionDeleter::operator()(Reception* reception) const {
    delete reception;
}

template <class Base>
void Guarded<Base>::start(const ConnectionLimits& limits) {
    constexpr bool tls = std::is_base_of_v<httplib::SSLServer, Base>;
    SSL_CTX* context = nullptr;
    if constexpr (tls)
        context = this->ssl_context();
    m_reception.reset(
        new Reception(limits, tls, context, [this](httplib::Stream& s, bool last, bool& closed) {
            return this->process_request(s, last, closed, nullptr);
        }));
    this->new_task_queue = [this] { return new HandOverQueue(*m_reception); };
    this->set_socket_options(exclusiveSocketOptions);
}

template <class Base>
Guarded<Base>::~Guarded() {
    m_reception->stop();
}

template <class Base>
bool Guarded<Base>::process_and_close_socket(socket_t sock) {
    m_reception->accept(sock);
    return true;
}

template class Guarded<httplib::Server>;
template class Guarded<httplib::SSLServer>;

} // namespace orvel::backend
