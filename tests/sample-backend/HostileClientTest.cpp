// Clients that send what no app would: bodies nested without end, requests that never finish,
// bytes that are not UTF-8, impossible dates and coordinates, a pinned clock against token expiry.
#include "BackendTestSupport.h"
#include "HandlerSupport.h"
#include "Storage.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

using namespace orvel::backend;
using namespace orvel::backend::test;

namespace {

// A plain TCP connection to the backend's HTTP port, for requests no HTTP client library sends.
class RawConnection {
public:
    explicit RawConnection(int port, int receiveTimeoutSeconds = 20)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{receiveTimeoutSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    virtual ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    virtual bool send(const std::string& bytes) const {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // One whole answer (head and a Content-Length body); empty when the server closed the
    // connection first or the receive timeout passed.
    std::string answer() {
        for (;;) {
            const size_t headEnd = buffer_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t length = 0;
                const size_t at = buffer_.find("Content-Length: ");
                if (at != std::string::npos && at < headEnd)
                    length = std::stoul(buffer_.substr(at + 16));
                if (buffer_.size() >= headEnd + 4 + length) {
                    std::string out = buffer_.substr(0, headEnd + 4 + length);
                    buffer_.erase(0, out.size());
                    return out;
                }
            }
            char chunk[4096];
            const ssize_t n = receive(chunk, sizeof chunk);
            if (n <= 0) {
                timedOut_ = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                return {};
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // True when the last answer() found neither an answer nor a closed connection in time.
    bool timedOut() const { return timedOut_; }

protected:
    virtual ssize_t receive(char* data, std::size_t size) { return ::recv(fd_, data, size, 0); }
    int fd() const { return fd_; }

private:
    int fd_;
    bool connected_ = false;
    bool timedOut_ = false;
    std::string buffer_;
};

// The same over TLS, checking the backend's certificate made at build time. It closes as many
// clients do: without a close_notify, the socket just closed.
class TlsConnection final : public RawConnection {
public:
    explicit TlsConnection(int port, int receiveTimeoutSeconds = 20)
        : RawConnection(port, receiveTimeoutSeconds) {
        ssl_ = connected() ? SSL_new(context()) : nullptr;
        if (!ssl_)
            return;
        SSL_set_fd(ssl_, fd());
        SSL_set_tlsext_host_name(ssl_, "localhost");
        handshaken_ = SSL_connect(ssl_) == 1;
    }
    ~TlsConnection() override { SSL_free(ssl_); }

    bool handshaken() const { return handshaken_; }
    bool send(const std::string& bytes) const override {
        return handshaken_ && SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
                                  static_cast<int>(bytes.size());
    }

protected:
    ssize_t receive(char* data, std::size_t size) override {
        if (!handshaken_)
            return 0;
        const int n = SSL_read(ssl_, data, static_cast<int>(size));
        if (n > 0)
            return n;
        const int error = SSL_get_error(ssl_, n);
        errno = error == SSL_ERROR_WANT_READ ? EAGAIN : 0;
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }

private:
    static SSL_CTX* context() {
        static SSL_CTX* const shared = [] {
            SSL_CTX* c = SSL_CTX_new(TLS_client_method());
            SSL_CTX_load_verify_locations(c, ORVEL_BACKEND_TLS_DIR_PUBLIC "/cert.pem", nullptr);
            SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
            return c;
        }();
        return shared;
    }
    SSL* ssl_ = nullptr;
    bool handshaken_ = false;
};

// A connection over TLS or plain HTTP whose answers are waited for 5 s: less than the 10 s in which
// a request must arrive.
std::unique_ptr<RawConnection> connectQuickly(bool tls) {
    if (tls)
        return std::make_unique<TlsConnection>(sharedBackend().httpsPort(), 5);
    return std::make_unique<RawConnection>(sharedBackend().httpPort(), 5);
}

int statusOf(const std::string& answer) {
    return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

std::string hexOf(std::size_t size) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%zx", size);
    return hex;
}

std::string nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// Signs in a reserved test number and exchanges its ID token, with optional extra headers on
// every step (the pinned clock).
struct Tokens {
    std::string idToken, bearerToken, refreshToken;
};
Tokens signInTokens(const std::string& phone, const httplib::Headers& headers = {}) {
    const Answer sent = sharedBackend().request("POST", "/identity/v1/verifications",
                                                json{{"phoneNumber", phone}}.dump(), headers);
    const Answer in = sharedBackend().request(
        "POST", "/identity/v1/sign-in",
        json{{"verificationId", sent.document.value("verificationId", "")}, {"code", "123456"}}.dump(),
        headers);
    EXPECT_EQ(in.status, 200) << in.body;
    const std::string idToken = in.document.value("idToken", "");
    const Answer exchanged =
        sharedBackend().request("POST", "/api/authenticate",
                                json{{"method", "maas-firebase"}, {"jwtToken", idToken}}.dump(), headers);
    EXPECT_EQ(exchanged.status, 200) << exchanged.body;
    return {idToken, exchanged.document.value("jwtToken", ""), in.document.value("refreshToken", "")};
}

// A test-mode backend of its own, on a data folder of its own: for what fills its database.
struct BackendOnItsOwnFolder {
    TemporaryFolder folder;
    RunningBackend backend{[this] {
        BackendOptions options;
        options.dataDir = folder.path;
        options.testMode = true;
        return options;
    }()};
    std::string database() const { return folder.path + "/backend.sqlite"; }
};

} // namespace

TEST(HostileClient, DeeplyNestedBodiesAreRefusedBeforeParsing) {
    const std::string bearerToken = signInTokens("+15550181").bearerToken;
    // Bodies that are otherwise accepted, with one member nested `depth` levels deep.
    const auto withDeepMember = [](const json& body, int depth) {
        std::string text = body.dump();
        const size_t brace = text.find('{') + 1;
        return text.insert(brace, "\"extra\":" + nested(depth) + ",");
    };
    const struct {
        const char* method;
        const char* path;
        json body;
    } endpoints[] = {
        {"POST", "/api/routes/J1/feedback", {{"score", 5}, {"code", "OTHER"}, {"comments", ""}}},
        {"POST",
         "/api/routes/J1/locations",
         {{"routeId", "J1"}, {"rerouteIndex", 0}, {"breadcrumbs", json::array()}}},
        {"PUT", "/api/user/favourites",
         json::array({{{"label", "Home"},
                       {"address", "1 Abbott Street"},
                       {"coordinate", {{"latitude", -37.81}, {"longitude", 144.95}}},
                       {"order", 1}}})},
        {"POST", "/identity/v1/verifications", {{"phoneNumber", "+15550185"}}},
    };
    for (const auto& e : endpoints) {
        for (const int depth : {100000, 64}) {
            const Answer a =
                sharedBackend().request(e.method, e.path, withDeepMember(e.body, depth), bearer(bearerToken));
            EXPECT_EQ(a.status, 400) << e.method << " " << e.path << " nested " << depth;
            EXPECT_TRUE(isErrorBody(a.document)) << a.body;
        }
        // The member sits one level down (two in the favourites' array): 64 levels in all are read.
        const int allowed = e.body.is_array() ? 62 : 63;
        const Answer kept =
            sharedBackend().request(e.method, e.path, withDeepMember(e.body, allowed), bearer(bearerToken));
        EXPECT_LT(kept.status, 300) << e.method << " " << e.path << ": " << kept.body;
    }
    // Brackets inside strings are text, not nesting.
    const json feedback = {{"score", 5}, {"code", "OTHER"}, {"comments", std::string(3000, '[') + "\\\"{"}};
    const Answer kept = sharedBackend().request("POST", "/api/routes/JDEEP/feedback", feedback.dump());
    EXPECT_EQ(kept.status, 201) << kept.body;
    const Answer back = sharedBackend().get("/test/feedback?routeId=JDEEP");
    ASSERT_EQ(back.status, 200);
    EXPECT_NE(back.body.find(std::string(3000, '[')), std::string::npos);
}

TEST(HostileClient, StalledConnectionsDoNotStarveOtherClients) {
    const RunningBackend backend(BackendOptions{});
    // More unfinished requests than a small pool has workers.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 16; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(backend.httpPort()));
        ASSERT_TRUE(stalled.back()->connected());
        ASSERT_TRUE(stalled.back()->send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    }
    // The guard is only against a hang: an answer arrives long before it.
    RawConnection client(backend.httpPort(), 20);
    ASSERT_TRUE(client.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(statusOf(client.answer()), 200);

    // A body announced and never sent, or a length no body can have, gets a 4xx (or the
    // connection closes) instead of holding the worker.
    const char* lengths[] = {"1000", "-1", "99999999999999999999", "2000000"};
    std::vector<std::unique_ptr<RawConnection>> announced;
    for (const char* length : lengths) {
        announced.push_back(std::make_unique<RawConnection>(backend.httpPort(), 20));
        ASSERT_TRUE(announced.back()->send(
            std::string("POST /api/routes/J1/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ") +
            length + "\r\n\r\n{"));
    }
    for (size_t i = 0; i < announced.size(); ++i) {
        const std::string answer = announced[i]->answer();
        EXPECT_FALSE(announced[i]->timedOut()) << "Content-Length: " << lengths[i];
        if (!answer.empty()) {
            EXPECT_EQ(statusOf(answer) / 100, 4) << "Content-Length: " << lengths[i] << ": " << answer;
        }
    }
}

// A body's length is read one way only. Two different lengths (on two lines or listed in one), a
// length that is no number, or a length beside a transfer coding, are refused and the connection
// closed: a request hidden in the body is never served.
TEST(HostileClient, AmbiguousBodyFramingIsRefusedAndTheConnectionClosed) {
    const std::string body = R"({"score":5,"code":"OTHER","comments":""})";
    const std::string hidden = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    const std::string chunked = size + std::string("\r\n") + body + "\r\n0\r\n\r\n";
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string longer = "Content-Length: " + std::to_string(body.size() + hidden.size()) + "\r\n";
    const std::string listed = "Content-Length: " + std::to_string(body.size()) + ", " +
                               std::to_string(body.size() + hidden.size()) + "\r\n";
    const std::string listedLongerFirst = "Content-Length: " + std::to_string(body.size() + hidden.size()) +
                                          "," + std::to_string(body.size()) + "\r\n";
    const std::string listedTwice =
        "Content-Length: " + std::to_string(body.size()) + " , " + std::to_string(body.size()) + "\r\n";
    const std::string listedWithWord = "Content-Length: " + std::to_string(body.size()) + ", many\r\n";
    const std::string coding = "Transfer-Encoding: chunked\r\n";
    const struct {
        const char* what;
        std::string headers, payload;
        int status;
    } cases[] = {
        {"two different lengths", length + longer, body + hidden, 400},
        {"two different lengths, the longer first", longer + length, body + hidden, 400},
        {"a length and chunked", length + coding, chunked + hidden, 400},
        {"chunked and a length", coding + longer, chunked + hidden, 400},
        {"two different lengths listed in one line", listed, body + hidden, 400},
        {"two different lengths listed in one line, the longer first", listedLongerFirst, body + hidden, 400},
        {"a length listed beside a word", listedWithWord, body + hidden, 400},
        {"a list of lengths beside a length", length + listed, body + hidden, 400},
        {"two Authorization headers",
         length + "Authorization: Bearer a.b.c\r\nAuthorization: Bearer d.e.f\r\n", body + hidden, 400},
        {"a length and an empty transfer coding", "Transfer-Encoding: chunked,\r\n", chunked + hidden, 400},
        {"the same length twice", length + length, body, 201},
        {"the same length listed twice in one line", listedTwice, body, 201},
        {"chunked alone", coding, chunked, 201},
    };
    for (const auto& c : cases) {
        RawConnection connection(sharedBackend().httpPort());
        ASSERT_TRUE(connection.send("POST /api/routes/JFRAMING/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/json\r\n" +
                                    c.headers + "\r\n" + c.payload))
            << c.what;
        const std::string answer = connection.answer();
        EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer;
        if (c.status != 400)
            continue;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what << ": " << answer;
        EXPECT_EQ(connection.answer(), "") << c.what << ": the hidden request was served";
        EXPECT_FALSE(connection.timedOut()) << c.what << ": the connection stayed open";
    }
}

// A chunked body is read one way only: a size that is not hexadecimal digits alone, chunk data
// longer than its size or a malformed trailer is refused with 400 (a body over the limit with 413)
// and the connection closed, so the request hidden after it is never served. An extension after the
// size and a trailer are read and dropped. A body the server does not read, that of a GET, is
// dropped by its length: a request inside it is never served either, and the next one is.
TEST(HostileClient, ChunkedBodiesAndUnreadBodiesNeverServeAHiddenRequest) {
    const std::string body = R"({"score":5,"code":"OTHER","comments":""})";
    const std::string hidden = "GET /api/points-of-interest/HIDDEN HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string next = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string size = hexOf(body.size());
    const std::string post = "POST /api/routes/JCHUNKS/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string end = "\r\n0\r\n\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"a size that overflows", post + "FFFFFFFFFFFFFFFF\r\n" + body + end + hidden, 400},
        {"a size past 64 bits", post + "10000000000000001b\r\n" + body + end + hidden, 400},
        {"a negative size", post + "-1\r\n" + body + end + hidden, 400},
        {"a size written 0x", post + "0x" + size + "\r\n" + body + end + hidden, 400},
        {"a size with a sign", post + "+" + size + "\r\n" + body + end + hidden, 400},
        {"a size ended by a bare line feed", post + size + "\n" + body + end + hidden, 400},
        {"chunk data longer than its size", post + "5\r\n" + body + end + hidden, 400},
        {"a trailer line without a colon", post + size + "\r\n" + body + "\r\n0\r\nno colon\r\n\r\n" + hidden,
         400},
        {"a chunk over the body limit", post + "100001\r\n" + body + end + hidden, 413},
        {"a size with an extension", post + size + ";name=value\r\n" + body + end + next, 201},
        {"a trailer", post + size + "\r\n" + body + "\r\n0\r\nX-Checksum: 12\r\n\r\n" + next, 201},
        {"two chunks",
         post + "5\r\n" + body.substr(0, 5) + "\r\n" + hexOf(body.size() - 5) + "\r\n" + body.substr(5) +
             end + next,
         201},
        {"a GET with a body",
         "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(hidden.size()) +
             "\r\n\r\n" + hidden + next,
         200},
        {"a GET with a chunked body",
         "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
             hexOf(hidden.size()) + "\r\n" + hidden + end + next,
         200},
    };
    for (const auto& c : cases) {
        RawConnection connection(sharedBackend().httpPort());
        ASSERT_TRUE(connection.send(c.request)) << c.what;
        const std::string answer = connection.answer();
        EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer;
        if (c.status >= 400) {
            EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what << ": " << answer;
            EXPECT_EQ(connection.answer(), "") << c.what << ": the hidden request was served";
            EXPECT_FALSE(connection.timedOut()) << c.what << ": the connection stayed open";
        } else {
            const std::string second = connection.answer();
            EXPECT_EQ(statusOf(second), 200) << c.what << ": " << second;
            EXPECT_EQ(second.find("HIDDEN"), std::string::npos) << c.what << ": " << second;
        }
    }
}

// A request line or header line that cannot be read one way gets its 400 (or 414) at once, over
// HTTP and HTTPS, and the connection closes: the request sent after it on the same connection is
// never served. A header name with a blank or any other byte that is not a token's before its colon
// could be read as the header or not (its body as a next request), a line that begins with a blank
// continues the line before it for some readers only, a CR alone ends a line for some only, and a LF
// alone ends a line for some while others pass over the line and read on: an empty line after it
// ends the head for the first, and the length after it is the head's to the others.
TEST(HostileClient, UnreadableRequestAndHeaderLinesCloseTheConnection) {
    const std::string next = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string body = R"({"score":5,"code":"OTHER","comments":""})";
    const std::string post = "POST /api/routes/JLINES/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\n";
    const std::string length = std::to_string(body.size());
    const std::string getWithBody = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"a GET whose length has a blank before its colon",
         getWithBody + "Content-Length : " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a GET whose length has a tab before its colon",
         getWithBody + "Content-Length\t: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a POST whose length has a blank before its colon",
         post + "Content-Length : " + length + "\r\n\r\n" + body, 400},
        {"a POST whose coding has a blank before its colon",
         post + "Transfer-Encoding : chunked\r\n\r\n" + hexOf(body.size()) + "\r\n" + body + "\r\n0\r\n\r\n",
         400},
        {"a header name holding a blank", getWithBody + "X Note: 1\r\n\r\n", 400},
        {"a GET whose length has a VT before its colon",
         getWithBody + "Content-Length\v: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a GET whose length has an FF before its colon",
         getWithBody + "Content-Length\f: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a GET whose length has a NUL before its colon",
         getWithBody + "Content-Length" + std::string(1, '\0') + ": " + std::to_string(next.size()) +
             "\r\n\r\n" + next,
         400},
        {"a GET whose length has a CR before its colon",
         getWithBody + "Content-Length\r: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a GET whose length has the byte A0 before its colon",
         getWithBody + "Content-Length\xA0: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a GET whose length line begins with a VT",
         getWithBody + "\vContent-Length: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a GET whose length line begins with an FF",
         getWithBody + "\fContent-Length: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"a POST whose length has a VT before its colon",
         post + "Content-Length\v: " + length + "\r\n\r\n" + body, 400},
        {"a POST whose length has the byte A0 before its colon",
         post + "Content-Length\xA0: " + length + "\r\n\r\n" + body, 400},
        {"a POST whose length line begins with an FF",
         post + "\fContent-Length: " + length + "\r\n\r\n" + body, 400},
        {"a GET whose length line ends with a bare LF before an empty line",
         getWithBody + "Content-Length: " + std::to_string(next.size()) + "\n\r\n" + next, 400},
        {"an empty line after a bare LF, a GET's length after it",
         getWithBody + "X-Note: a\n\r\nContent-Length: " + std::to_string(next.size()) + "\r\n\r\n" + next,
         400},
        {"a bare LF after a GET's last CRLF, its length after it",
         getWithBody + "\nContent-Length: " + std::to_string(next.size()) + "\r\n\r\n" + next, 400},
        {"two bare LFs ending a GET's host line, its length after them",
         "GET /health HTTP/1.1\r\nHost: 127.0.0.1\n\nContent-Length: " + std::to_string(next.size()) +
             "\r\n\r\n" + next,
         400},
        {"a bare LF after a POST's last CRLF, its length after it",
         post + "\nContent-Length: " + length + "\r\n\r\n" + body, 400},
        {"two bare LFs ending a POST's host line, its length after them",
         "POST /api/routes/JLINES/feedback HTTP/1.1\r\nHost: 127.0.0.1\n\nContent-Type: application/json\r\n"
         "Content-Length: " +
             length + "\r\n\r\n" + body,
         400},
        {"a header line ended by a bare LF", getWithBody + "X-Note: a\nX-Other: b\r\n\r\n", 400},
        {"a bare LF in a head not yet ended", getWithBody + "X-Note: a\nb", 400},
        {"a request line ended by a bare LF", "GET /health HTTP/1.1\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a CR alone in a header's value", getWithBody + "X-Note: a\rb\r\n\r\n", 400},
        {"a CR alone ending a header line", getWithBody + "X-Note: a\r\r\n\r\n", 400},
        {"a CR alone in a head not yet ended", getWithBody + "X-Note: a\rb", 400},
        {"a header line without a colon", getWithBody + "X-Note\r\n\r\n", 400},
        {"a header line without a name", getWithBody + ": 1\r\n\r\n", 400},
        {"a header line continued on the next (obs-fold)",
         post + "Content-Length: " + length + "\r\nX-Note: a\r\n b\r\n\r\n" + body, 400},
        {"a header line continued by a tab", getWithBody + "X-Note: a\r\n\tb\r\n\r\n", 400},
        {"version HTTP/2.0", "GET /health HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a lower-case version", "GET /health http/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a lower-case method", "get /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"an unknown method", "FETCH /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a space in the target", "GET /hea lth HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a NUL in the target", "GET /hea" + std::string(1, '\0') + "lth HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         400},
        {"no version", "GET /health\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"the HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
        {"a 9 KB header line", getWithBody + "X-Long: " + std::string(9 * 1024, 'x') + "\r\n\r\n", 400},
        {"a 10 KB target",
         "GET /health?" + std::string(10 * 1024, 'x') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 414},
    };
    for (const bool tls : {false, true}) {
        for (const auto& c : cases) {
            const std::string what = std::string(tls ? "HTTPS: " : "HTTP: ") + c.what;
            // The answer comes at once.
            const std::unique_ptr<RawConnection> connection = connectQuickly(tls);
            ASSERT_TRUE(connection->send(c.request + next)) << what;
            const std::string answer = connection->answer();
            EXPECT_EQ(statusOf(answer), c.status) << what << ": " << answer;
            EXPECT_NE(answer.find("Connection: close"), std::string::npos) << what << ": " << answer;
            EXPECT_EQ(connection->answer(), "") << what << ": the next request was served";
            EXPECT_FALSE(connection->timedOut()) << what << ": the connection stayed open";
        }
    }
    // The sound forms of the same lines are served, names of every token character included.
    RawConnection sound(sharedBackend().httpPort());
    ASSERT_TRUE(sound.send(post + "Content-Length: " + length +
                           "\r\nX-Note: a b\r\nX!#$%&'*+-.^_`|~9: 1\r\n\r\n" + body +
                           "GET /health HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(statusOf(sound.answer()), 201);
    EXPECT_EQ(statusOf(sound.answer()), 200);
}

// Empty lines before a request line are passed over, over HTTP and HTTPS: after a body a client may
// send a CRLF its length does not count, and the next request is served.
TEST(HostileClient, EmptyLinesBeforeARequestLineArePassedOver) {
    const std::string body = R"({"score":5,"code":"OTHER","comments":""})";
    const std::string post = "POST /api/routes/JEMPTY/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const bool tls : {false, true}) {
        const std::unique_ptr<RawConnection> connection = connectQuickly(tls);
        const char* transport = tls ? "HTTPS" : "HTTP";
        ASSERT_TRUE(connection->send("\r\n" + health)) << transport;
        EXPECT_EQ(statusOf(connection->answer()), 200) << transport << ": before the first request";
        ASSERT_TRUE(connection->send(post + "\r\n" + health)) << transport;
        EXPECT_EQ(statusOf(connection->answer()), 201) << transport;
        EXPECT_EQ(statusOf(connection->answer()), 200) << transport << ": after a body and a CRLF";
        // Several, and lines ended by a line feed alone, arriving apart from the request.
        ASSERT_TRUE(connection->send("\r\n\n\r\n")) << transport;
        ASSERT_TRUE(connection->send(health)) << transport;
        EXPECT_EQ(statusOf(connection->answer()), 200) << transport << ": after three empty lines";
    }
}

// A request with neither a length nor a transfer coding has an empty body, as curl sends a bare
// `-X POST` or `-X DELETE`: it is served at once, over HTTP and HTTPS, and the request after it on
// the same connection is served too.
TEST(HostileClient, ARequestThatAnnouncesNoBodyHasAnEmptyOne) {
    const std::string next = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const bool tls : {false, true}) {
        const Tokens signedIn = signInTokens("+15550186"), leaving = signInTokens("+15550187");
        const struct {
            const char* what;
            std::string method, path, token;
            int status;
        } cases[] = {
            {"signing out", "POST", "/identity/v1/sign-out", signedIn.idToken, 200},
            {"a profile change", "PATCH", "/identity/v1/user", signedIn.idToken, 400},
            {"favourites", "PUT", "/api/user/favourites", signedIn.bearerToken, 400},
            {"feedback", "POST", "/api/routes/JNOBODY/feedback", "", 400},
            {"deleting an account", "DELETE", "/identity/v1/user", leaving.idToken, 200},
        };
        for (const auto& c : cases) {
            const std::string what = std::string(tls ? "HTTPS: " : "HTTP: ") + c.what;
            const std::string authorization =
                c.token.empty() ? "" : "Authorization: Bearer " + c.token + "\r\n";
            // Answers are waited for less than the 10 s in which a request must arrive.
            const std::unique_ptr<RawConnection> connection = connectQuickly(tls);
            ASSERT_TRUE(connection->send(c.method + " " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                         authorization + "\r\n" + next))
                << what;
            const std::string answer = connection->answer();
            EXPECT_EQ(statusOf(answer), c.status) << what << ": " << answer;
            EXPECT_EQ(statusOf(connection->answer()), 200) << what << ": the request after it";
        }
        const char* transport = tls ? "HTTPS" : "HTTP";
        EXPECT_EQ(
            sharedBackend()
                .request("POST", "/identity/v1/token", json{{"refreshToken", signedIn.refreshToken}}.dump())
                .status,
            401)
            << transport << ": the session is still kept after signing out";
        EXPECT_EQ(sharedBackend().get("/identity/v1/user", bearer(leaving.idToken)).status, 401)
            << transport << ": the account is still there after deleting it";
    }
}

// A transfer coding the server does not read is answered 501 at once, well before the request's
// deadline, and the connection closed.
TEST(HostileClient, AnUnsupportedTransferCodingIsAnsweredAtOnce) {
    for (const char* coding : {"gzip", "gzip, chunked", "chunked, chunked", "identity"}) {
        // Waits less than the 10 s in which a request must arrive.
        RawConnection connection(sharedBackend().httpPort(), 5);
        ASSERT_TRUE(connection.send("POST /api/routes/JCODING/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/json\r\nTransfer-Encoding: " +
                                    std::string(coding) + "\r\n\r\n{}"));
        const std::string answer = connection.answer();
        EXPECT_EQ(statusOf(answer), 501) << coding << ": " << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << coding << ": " << answer;
        EXPECT_EQ(connection.answer(), "") << coding;
        EXPECT_FALSE(connection.timedOut()) << coding << ": the connection stayed open";
    }
}

// A client that waits for "100 Continue" before its body gets it once, then the answer.
TEST(HostileClient, AClientThatWaitsToSendItsBodyIsToldToGoOn) {
    const std::string body = R"({"score":5,"code":"OTHER","comments":""})";
    const struct {
        std::string framing, payload;
    } cases[] = {
        {"Content-Length: " + std::to_string(body.size()), body},
        {"Transfer-Encoding: chunked", hexOf(body.size()) + "\r\n" + body + "\r\n0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        RawConnection connection(sharedBackend().httpPort());
        ASSERT_TRUE(connection.send("POST /api/routes/JCONTINUE/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/json\r\nExpect: 100-continue\r\n" +
                                    c.framing + "\r\n\r\n"));
        EXPECT_EQ(statusOf(connection.answer()), 100) << c.framing;
        ASSERT_TRUE(connection.send(c.payload));
        EXPECT_EQ(statusOf(connection.answer()), 201) << c.framing;
    }
}

// A client over TLS whose bodies come after their heads, while other clients connect, send half a
// request and close without a close_notify (as many clients do): every request is answered.
TEST(HostileClient, TlsRequestsAreAnsweredWhileOtherClientsCloseWithoutNotice) {
    const std::string body = R"({"score":5,"code":"OTHER","comments":""})";
    const std::string head = "POST /api/routes/JTLS/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    TlsConnection kept(sharedBackend().httpsPort());
    ASSERT_TRUE(kept.handshaken());
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(kept.send(head)) << "request " << i;
        for (int other = 0; other < 3; ++other) {
            TlsConnection closing(sharedBackend().httpsPort());
            EXPECT_TRUE(closing.handshaken() && closing.send(head)) << "request " << i;
        }
        ASSERT_TRUE(kept.send(body)) << "request " << i;
        ASSERT_EQ(statusOf(kept.answer()), 201) << "request " << i;
    }
}

TEST(HostileClient, OneConnectionServesManyRequests) {
    RawConnection connection(sharedBackend().httpPort());
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(connection.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << "request " << i;
        const std::string answer = connection.answer();
        ASSERT_EQ(statusOf(answer), 200) << "request " << i;
        EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << "request " << i;
    }
}

TEST(HostileClient, TextThatIsNotUtf8GetsA400QuotingItEscaped) {
    const char* paths[] = {
        "/api/app-config?flavour=%FF",
        "/api/points-of-interest/S%C3%28",
        "/api/points-of-interest/%FFX/departures?routes=T1&limit=5",
        "/api/runs/T1_0_%E2%82_30000",
        "/api/points-of-interest?type=%FF&location=-37.81245,144.95951&radius=800&zoom=15.0",
        "/api/"
        "journeys?from=-37.83,144.944&to=-37.795,144.979&departAt=2024-06-03T08:30:00%2B10:00&transportTypes="
        "walk,%FF",
        "/nowhere/%FF",
    };
    for (const char* path : paths) {
        const Answer a = sharedBackend().get(path);
        EXPECT_EQ(a.status, path[1] == 'n' ? 404 : 400) << path << ": " << a.body;
        ASSERT_TRUE(isErrorBody(a.document)) << path << ": " << a.body;
        const std::string detail = a.document["errors"][0]["detail"];
        EXPECT_TRUE(detail.find("\\xFF") != std::string::npos || detail.find("\\xC3") != std::string::npos ||
                    detail.find("\\xE2") != std::string::npos)
            << path << ": " << detail;
    }
    // Valid UTF-8 beyond ASCII is text like any other.
    EXPECT_EQ(sharedBackend().get("/api/places/search?location=-37.81245,144.95951&query=caf%C3%A9").status,
              200);
}

TEST(HostileClient, ImpossibleValuesAreRefused) {
    const std::string bearerToken = signInTokens("+15550182").bearerToken;
    const auto favourite = [](double lat, double lng) {
        return json::array({{{"label", "Home"},
                             {"type", "home"},
                             {"address", "1 Abbott Street"},
                             {"coordinate", {{"latitude", lat}, {"longitude", lng}}},
                             {"order", 1}}})
            .dump();
    };
    const auto crumb = [](double lat, double lng, const char* at) {
        return json{
            {"routeId", "J1"},
            {"rerouteIndex", 0},
            {"breadcrumbs",
             json::array({{{"recordedTimestamp", at},
                           {"location", {{"latitude", lat}, {"longitude", lng}, {"gpsQualityHdop", 5}}}}})}}
            .dump();
    };
    const struct {
        const char* what;
        const char* method;
        std::string path, body;
        bool pinsTheClock = false;
    } cases[] = {
        {"31 February in a run id", "GET", "/api/runs/T1_0_20240231_30000", ""},
        {"year 0 in a run id", "GET", "/api/runs/T1_0_00000603_30000", ""},
        {"month 13 in a run id", "GET", "/api/runs/T1_0_20241303_30000", ""},
        {"31 April as a departure time", "GET",
         "/api/"
         "journeys?from=-37.83,144.944&to=-37.795,144.979&departAt=2024-04-31T08:30:00%2B10:00&"
         "transportTypes=walk",
         ""},
        {"29 February of a common year", "GET", "/api/points-of-interest/S0004/departures?routes=T1&limit=5",
         "", true},
        {"a feedback code nobody offers", "POST", "/api/routes/J1/feedback",
         R"({"score":5,"code":"NO_SUCH_CODE","comments":""})"},
        {"a favourite at latitude 999", "PUT", "/api/user/favourites", favourite(999, 144.95)},
        {"a favourite at longitude -181", "PUT", "/api/user/favourites", favourite(-37.81, -181)},
        {"a breadcrumb at latitude 91", "POST", "/api/routes/J1/locations",
         crumb(91, 144.96, "2024-06-03T08:30:12+10:00")},
        {"a breadcrumb on 30 February", "POST", "/api/routes/J1/locations",
         crumb(-37.81, 144.96, "2024-02-30T08:30:12+10:00")},
    };
    for (const auto& c : cases) {
        const httplib::Headers headers =
            c.pinsTheClock ? pinnedNow("2023-02-29T08:30:00+11:00") : bearer(bearerToken);
        const Answer a = sharedBackend().request(c.method, c.path, c.body, headers);
        EXPECT_EQ(a.status, 400) << c.what << ": " << a.body;
        EXPECT_TRUE(isErrorBody(a.document)) << c.what;
    }
    // The same requests with possible values are served.
    EXPECT_EQ(sharedBackend()
                  .request("PUT", "/api/user/favourites", favourite(-90, 180), bearer(bearerToken))
                  .status,
              200);
    EXPECT_EQ(
        sharedBackend()
            .request("POST", "/api/routes/J1/feedback", R"({"score":5,"code":"TOO_SLOW","comments":""})")
            .status,
        201);
    EXPECT_EQ(
        sharedBackend()
            .request("POST", "/api/routes/J1/locations", crumb(-37.81, 144.96, "2024-02-29T08:30:12+11:00"))
            .status,
        201);
}

// Breadcrumb batches need no token, so what they store is bounded: a route keeps its newest batches,
// and all routes together their newest up to a size, the oldest going first. Every batch is still
// answered as received.
TEST(HostileClient, StoredBreadcrumbsAreBoundedPerRouteAndInAll) {
    const BackendOnItsOwnFolder own;
    const RunningBackend& backend = own.backend;
    const auto batch = [](const std::string& routeId, int rerouteIndex, int crumbs) {
        const json crumb = {
            {"recordedTimestamp", "2024-06-03T08:30:12+10:00"},
            {"location", {{"latitude", -37.81}, {"longitude", 144.96}, {"gpsQualityHdop", 5}}}};
        return json{{"routeId", routeId},
                    {"rerouteIndex", rerouteIndex},
                    {"breadcrumbs", json::array_t(static_cast<std::size_t>(crumbs), crumb)}};
    };
    const auto batchesOf = [&](const std::string& routeId) {
        return backend.get("/test/breadcrumbs?routeId=" + routeId).document.value("batches", json::array());
    };

    // One route: its oldest batches go.
    constexpr int perRoute = Storage::kBreadcrumbBatchesPerRoute;
    for (int i = 0; i < perRoute + 3; ++i)
        ASSERT_EQ(backend.request("POST", "/api/routes/JKEPT/locations", batch("JKEPT", i, 1).dump()).status,
                  201)
            << "batch " << i;
    const json kept = batchesOf("JKEPT");
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(perRoute));
    EXPECT_EQ(kept.front()["rerouteIndex"], 3);
    EXPECT_EQ(kept.back()["rerouteIndex"], perRoute + 2);

    // Route after route of batches near the largest a request may carry (1 MiB), more than the
    // bound in all.
    constexpr int kLargest = 8500;
    const std::string stored = own.database();
    const std::string sizeKept =
        "SELECT SUM(LENGTH(CAST(route_id AS BLOB)) + LENGTH(CAST(body AS BLOB))) FROM breadcrumbs";
    const json large = batch("JLARGE0", 0, kLargest);
    const std::int64_t routes =
        Storage::kBreadcrumbBytes / static_cast<std::int64_t>(large.dump().size()) + 4;
    for (int route = 0; route < routes; ++route) {
        const std::string routeId = "JLARGE" + std::to_string(route);
        ASSERT_EQ(
            backend
                .request("POST", "/api/routes/" + routeId + "/locations", batch(routeId, 0, kLargest).dump())
                .status,
            201)
            << routeId;
        ASSERT_LE(numberIn(stored, sizeKept), Storage::kBreadcrumbBytes) << "after " << routeId;
    }
    EXPECT_TRUE(batchesOf("JKEPT").empty()) << "the oldest route's batches were kept";
    EXPECT_TRUE(batchesOf("JLARGE0").empty()) << "the oldest large batch was kept";
    EXPECT_EQ(batchesOf("JLARGE" + std::to_string(routes - 1)).size(), 1u) << "the newest batch was dropped";
    EXPECT_GT(numberIn(stored, sizeKept),
              Storage::kBreadcrumbBytes - 2 * static_cast<std::int64_t>(large.dump().size()))
        << "more was dropped than the bound asks";
}

// What breadcrumbs and feedback keep is bounded with their route ids counted: an address can carry a
// route id far longer than the batch or the feedback it comes with.
TEST(HostileClient, RouteIdsCountTowardsWhatBreadcrumbsAndFeedbackKeep) {
    const TemporaryFolder folder;
    const std::string database = folder.path + "/backend.sqlite";
    const struct {
        const char* table;
        std::int64_t bound;
        void (Storage::*add)(const std::string&, const std::string&, Seconds);
    } tables[] = {
        {"breadcrumbs", Storage::kBreadcrumbBytes, &Storage::addBreadcrumbs},
        {"feedback", Storage::kFeedbackBytes, &Storage::addFeedback},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        const std::string kept = std::string("SELECT SUM(LENGTH(CAST(route_id AS BLOB)) + "
                                             "LENGTH(CAST(body AS BLOB))) FROM ") +
                                 t.table;
        const std::string oldest = std::string("SELECT MIN(id) FROM ") + t.table;
        Storage storage(database);
        // A tiny body under a route id of 1 MiB, the most one request can carry, until well past the
        // bound.
        constexpr std::int64_t kRouteId = 1024 * 1024;
        const std::int64_t rows = t.bound / kRouteId + 4;
        for (std::int64_t i = 0; i < rows; ++i) {
            const std::string routeId =
                std::to_string(i) + std::string(static_cast<std::size_t>(kRouteId), 'r');
            (storage.*t.add)(routeId, R"({"n":)" + std::to_string(i) + "}", Seconds(1700000000 + i));
            ASSERT_LE(numberIn(database, kept), t.bound) << "after row " << i;
        }
        EXPECT_GT(numberIn(database, oldest), 1) << "the oldest row was kept";
        EXPECT_GT(numberIn(database, kept), t.bound - 2 * kRouteId) << "more was dropped than the bound asks";
    }
}

// Feedback needs no token: only what the app sends is kept (the score, the reason code and the
// comments), all of it together up to a bound, the oldest going first. Every one is still answered
// as received.
TEST(HostileClient, StoredFeedbackIsTheAppsMembersAndBoundedInAll) {
    const BackendOnItsOwnFolder own;
    const RunningBackend& backend = own.backend;
    const std::string stored = own.database();
    const auto feedbackOf = [&](const std::string& routeId) {
        return backend.get("/test/feedback?routeId=" + routeId).document.value("feedback", json::array());
    };

    // A body of nearly 1 MiB, most of it in members the app does not send.
    json padded = {{"score", 3}, {"code", "OTHER"}, {"comments", "the lift was out"}};
    padded["padding"] = std::string(900 * 1024, 'p');
    padded["extra"] = {{"nested", json::array({1, 2, 3})}};
    ASSERT_EQ(backend.request("POST", "/api/routes/JPADDED/feedback", padded.dump()).status, 201);
    const json back = feedbackOf("JPADDED");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0]["body"] == (json{{"score", 3}, {"code", "OTHER"}, {"comments", "the lift was out"}}))
        << back[0]["body"].dump().substr(0, 200);
    EXPECT_LT(numberIn(stored, "SELECT SUM(LENGTH(CAST(body AS BLOB))) FROM feedback"), 100);

    // The longest comments, more than the bound holds in all.
    const std::string sizeKept =
        "SELECT SUM(LENGTH(CAST(route_id AS BLOB)) + LENGTH(CAST(body AS BLOB))) FROM feedback";
    const json longest = {{"score", 2}, {"code", "OTHER"}, {"comments", std::string(4000, 'c')}};
    const std::int64_t count = Storage::kFeedbackBytes / static_cast<std::int64_t>(longest.dump().size()) + 4;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string routeId = "JLONG" + std::to_string(i);
        ASSERT_EQ(backend.request("POST", "/api/routes/" + routeId + "/feedback", longest.dump()).status, 201)
            << routeId;
    }
    EXPECT_LE(numberIn(stored, sizeKept), Storage::kFeedbackBytes);
    EXPECT_GT(numberIn(stored, sizeKept), Storage::kFeedbackBytes - 2 * static_cast<std::int64_t>(4100))
        << "more was dropped than the bound asks";
    EXPECT_TRUE(feedbackOf("JPADDED").empty()) << "the oldest feedback was kept";
    EXPECT_TRUE(feedbackOf("JLONG0").empty()) << "the oldest long feedback was kept";
    EXPECT_EQ(feedbackOf("JLONG" + std::to_string(count - 1)).size(), 1u) << "the newest was dropped";
}

// Writes anyone can make are bounded near what the app sends, and what the app sends is taken:
// each row is a request at its bound, taken, and one just past it, refused.
TEST(HostileClient, WritesAreTakenUpToTheirBoundsAndRefusedPastThem) {
    const std::string bearerToken = signInTokens("+15550174").bearerToken;
    const auto place = [](const std::string& label, const std::string& address) {
        return json{{"label", label},
                    {"type", "other"},
                    {"address", address},
                    {"coordinate", {{"latitude", -37.81}, {"longitude", 144.95}}},
                    {"order", 1}};
    };
    // Lists whose compact JSON takes exactly `bytes`: ordinary places, the last one's address
    // making up the rest.
    const auto listOf = [&](std::size_t bytes) {
        json list = json::array();
        while (list.dump().size() + 400 < bytes)
            list.push_back(place("Place " + std::to_string(list.size()), "12 Abbott Street, Carlton"));
        list.push_back(place("Last", ""));
        list.back()["address"] = std::string(bytes - list.dump().size(), 'a');
        return list;
    };
    // The app's own write: pretty-printed, a home, a nickname of 25 emoji sequences of ten code
    // points each, and many stops with every route of each.
    json appWrite = json::array({place("Home", "1 Abbott Street, Carlton")});
    appWrite[0]["type"] = "home";
    std::string emoji;
    for (int i = 0; i < 25; ++i)
        emoji += "\U0001F469\U0001F3FD\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F468\U0001F3FB";
    appWrite.push_back(place(emoji, "Flinders Street Station, Melbourne"));
    for (int i = 0; i < 60; ++i) {
        json routes = json::array();
        for (const char* r : {"T1", "T2", "T3", "T4", "B10", "B11", "B12", "N1"})
            routes.push_back({{"id", r}});
        appWrite.push_back({{"label", "Collins Street / Swanston Street " + std::to_string(i)},
                            {"type", "public-transport"},
                            {"stopId", "S" + std::to_string(1000 + i)},
                            {"routes", routes},
                            {"order", 1}});
    }
    ASSERT_EQ(std::count_if(emoji.begin(), emoji.end(), [](char c) { return (c & 0xC0) != 0x80; }), 250);
    std::string accented;
    for (int i = 0; i < 128; ++i)
        accented += "\u00e9";

    std::string encodedSearch;
    for (int i = 0; i < 50; ++i)
        encodedSearch += "%F0%9F%9A%8B"; // a tram, four bytes of UTF-8
    // A search whose target takes `n` bytes, most of them its text.
    const auto search = [](std::size_t n) {
        const std::string start = "/api/places/search?query=";
        return start + std::string(n - start.size(), 'q');
    };
    const auto at = [](std::size_t n) {
        return std::string("/api/points-of-interest/") + std::string(n - 24, 'x');
    };
    const struct {
        const char* what;
        std::string method, target, body;
        int status;
    } cases[] = {
        {"the app's own favourites", "PUT", "/api/user/favourites", appWrite.dump(4), 200},
        {"a label of 256 characters, half of them of two bytes", "PUT", "/api/user/favourites",
         json::array({place(std::string(128, 'a') + accented, "1 Abbott Street")}).dump(), 200},
        {"a label of 257 characters", "PUT", "/api/user/favourites",
         json::array({place(std::string(257, 'a'), "1 Abbott Street")}).dump(), 400},
        {"favourites of 64 KiB", "PUT", "/api/user/favourites", listOf(kFavouritesBytes).dump(), 200},
        {"favourites of 64 KiB and a byte", "PUT", "/api/user/favourites",
         listOf(kFavouritesBytes + 1).dump(), 400},
        {"a path of 256 bytes", "GET", at(256), "", 404},
        {"a path of 257 bytes", "GET", at(257), "", 414},
        {"a path of 8 KiB", "GET", at(8000), "", 414},
        {"a route id that takes the path past 256 bytes", "POST",
         "/api/routes/" + std::string(240, 'r') + "/feedback", R"({"score":5,"code":"","comments":""})", 414},
        {"the longest search taken, 200 bytes of text each percent-encoded", "GET",
         "/api/places/search?location=-37.81245,144.95951&query=" + encodedSearch, "", 200},
        {"a request line of 4 KiB", "GET", search(4096 - std::string("GET  HTTP/1.1\r\n").size()), "", 400},
        {"a request line of 4 KiB and a byte", "GET", search(4097 - std::string("GET  HTTP/1.1\r\n").size()),
         "", 414},
    };
    ASSERT_EQ(at(256).size(), 256u);
    for (const auto& c : cases) {
        const Answer a = sharedBackend().request(c.method, c.target, c.body, bearer(bearerToken));
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.substr(0, 300);
        if (c.status >= 400) {
            EXPECT_TRUE(isErrorBody(a.document)) << c.what << ": " << a.body.substr(0, 300);
        }
    }
    // What was taken last is what is kept.
    const Answer kept = sharedBackend().get("/api/user/favourites", bearer(bearerToken));
    EXPECT_TRUE(kept.document["favourites"] == listOf(kFavouritesBytes))
        << "kept " << kept.document["favourites"].dump().size() << " bytes";
}

TEST(HostileClient, APinnedClockNeitherExpiresNorRevivesTokens) {
    // Tokens issued while the request pins a clock long past are still good now...
    const Tokens issuedInThePast = signInTokens("+15550183", pinnedNow("2001-01-01T08:00:00+11:00"));
    EXPECT_EQ(sharedBackend().get("/identity/v1/user", bearer(issuedInThePast.idToken)).status, 200);
    EXPECT_EQ(sharedBackend().get("/api/user/favourites", bearer(issuedInThePast.bearerToken)).status, 200);
    // ...and a clock pinned far ahead does not expire good tokens.
    const Tokens fresh = signInTokens("+15550184");
    const httplib::Headers ahead = {{"Authorization", "Bearer " + fresh.bearerToken},
                                    {"X-Orvel-Now", "2099-01-01T08:00:00+11:00"}};
    EXPECT_EQ(sharedBackend().get("/api/user/favourites", ahead).status, 200);
    const httplib::Headers aheadId = {{"Authorization", "Bearer " + fresh.idToken},
                                      {"X-Orvel-Now", "2099-01-01T08:00:00+11:00"}};
    EXPECT_EQ(sharedBackend().get("/identity/v1/user", aheadId).status, 200);
}
