// The HTTP client against real servers on loopback: a TLS server with a certificate made by the
// test, a plain one, and raw sockets for broken answers.
#include "platform/net/HttpClient.h"
#include "LoopbackServer.h"
#include "platform/reactive/Reactive.h"

#include <httplib.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <optional>

using namespace orvel;
using namespace orvel::net;
using namespace orvel::net::testing;
using namespace std::chrono_literals;
using Kind = UrlError::Kind;
using Outcome = Result<HttpResponse, UrlError>;

namespace {

// Upper bound for one wait, in milliseconds. Waits end as soon as their condition holds, so the
// full 20 seconds are spent only when something is missing.
constexpr int kDeadlineMs = 20000;

// Counts the calls of a completion and keeps the last outcome.
struct Capture {
    // Both fields are shared pointers so that copies of a Capture, and a completion that runs
    // after the Capture has gone, all refer to the same state.
    std::shared_ptr<std::optional<Outcome>> last = std::make_shared<std::optional<Outcome>>();
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    // The returned function captures the two pointers by value and not this, so a Capture may be
    // returned from run while a completion still exists.
    HttpClient::Completion completion() const {
        return [last = last, calls = calls](Outcome outcome) {
            // Counting, rather than only storing, lets a test notice a second delivery, which
            // would otherwise just overwrite the first outcome.
            ++*calls;
            *last = std::move(outcome);
        };
    }
    bool wait() const {
        // qWaitFor runs the event loop between looks at the counter, which lets network events and
        // queued completions be handled. Returns false if the deadline passes first.
        return QTest::qWaitFor([this] { return *calls > 0; }, kDeadlineMs);
    }
    // Needs a stored outcome that succeeded, so callers check wait and ok first; error below needs
    // one that failed.
    const HttpResponse& response() const { return (*last)->value(); }
    const UrlError& error() const { return (*last)->error(); }
};

// Gives each test a TLS and a plain server with the same routes, and a client that trusts the TLS
// server's certificate for 127.0.0.1. Route handlers run on the servers' threads while the test
// runs on its own, which is why the counters and flags they share are atomic. GoogleTest builds a
// new fixture for each test, so the counters start at zero.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        certificate = TestCertificate::generate();
        tls = std::make_unique<LoopbackServer>(certificate);
        plain = std::make_unique<LoopbackServer>();
        // Both servers get identical routes and add to the same counters, so hits is the total
        // over both. Routes are registered before start, while no request can yet arrive.
        for (LoopbackServer* server : {tls.get(), plain.get()}) {
            auto& routes = server->server();
            routes.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
                ++hits;
                res.set_header("X-Test", "yes");
                res.set_content("hello", "text/plain");
            });
            routes.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
                ++hits;
                // The pattern admits digits only, so stoi gets a number; /status/404 gives 404.
                res.status = std::stoi(req.matches[1]);
                res.set_content("status body", "text/plain");
            });
            routes.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
                ++hits;
                // The request's method and headers come back as response headers because the body
                // is taken up by the echo. get_header_value yields the first header of that name,
                // so a value sent as two separate lines would come back as just the first.
                res.set_header("X-Method", req.method);
                res.set_header("X-Multi", req.get_header_value("X-Multi"));
                res.set_header("X-Single", req.get_header_value("x-single"));
                res.set_content(req.body, "application/octet-stream");
            });
            routes.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
                ++hits;
                res.set_redirect("/hello");
            });
            routes.Get("/stall", [this, server](const httplib::Request&, httplib::Response& res) {
                // Counted before blocking, so a test can wait for hits and know that the request
                // is being held.
                ++hits;
                server->holdUntilReleased();
                res.set_content("late", "text/plain");
            });
            // Keeps the connection busy with a byte now and then until released or the client leaves.
            routes.Get("/stream", [this, server](const httplib::Request&, httplib::Response& res) {
                ++hits;
                // Separate from hits, which other routes raise as well; this tells that the stream
                // itself was reached.
                streamStarted = true;
                // Not a text type, so no compressor holds the bytes back.
                res.set_chunked_content_provider("application/octet-stream",
                                                 [this, server](size_t, httplib::DataSink& sink) {
                                                     // Writes one byte about every 20 ms. The repeated
                                                     // writes are also how the server learns that the
                                                     // client has left: the first one that fails sets
                                                     // clientGone, and returning false gives up the
                                                     // response.
                                                     while (!server->released()) {
                                                         if (!sink.write("x", 1)) {
                                                             clientGone = true;
                                                             return false;
                                                         }
                                                         // Waits for release rather than sleeping, so the
                                                         // loop ends promptly when the server is released.
                                                         server->waitForRelease(20ms);
                                                     }
                                                     sink.done();
                                                     return true;
                                                 });
            });
            // N blanks, announced up front (/sized/N) or in chunks without a length (/chunked/N);
            // N of 0 means without end. Counts what it managed to send under the request's `case`
            // (a small number), so bytes a slow connection still sends for one case never count
            // for the next.
            routes.Get(R"(/(sized|chunked)/(\d+))", [this](const httplib::Request& req,
                                                           httplib::Response& res) {
                ++hits;
                const std::size_t total = std::stoull(req.matches[2]);
                // With N of 0 there is no length to announce, so that request is served in chunks
                // whichever path it used.
                const bool sized = req.matches[1] == "sized" && total > 0;
                // The leading "0" makes a missing parameter parse as 0 and leaves "3" as 03, which
                // is 3. Numbers past the end share the last slot, so the index stays in range. The
                // reference is to a fixture member, so the providers below can go on using it
                // after this handler has returned.
                std::atomic<std::size_t>& sent =
                    bytesSent[std::min<std::size_t>(std::stoul("0" + req.get_param_value("case")),
                                                    bytesSent.size() - 1)];
                // Called again and again with the offset reached so far; each call sends at most
                // 64 KiB. It serves both kinds of response, so the differences in length and
                // ending are handled here.
                auto provide = [&sent, total, sized](size_t offset, size_t length, httplib::DataSink& sink) {
                    static const std::string blanks(64 * 1024, ' ');
                    // For /chunked/1048577 sixteen calls send 65536 bytes each; at offset 1048576
                    // one byte is left, so n becomes 1. An endless body skips the cut to the
                    // remainder.
                    std::size_t n = std::min(length, blanks.size());
                    if (total > 0)
                        n = std::min(n, total - offset);
                    if (!sink.write(blanks.data(), n))
                        return false;
                    // Reached only after a successful write, so it counts what the server handed
                    // to its socket, which may be more than the client has read.
                    sent += n;
                    // A sized body ends by its announced length, but a chunked one needs done to
                    // send its closing chunk; without it the provider would be called past the
                    // end.
                    if (!sized && total > 0 && offset + n >= total)
                        sink.done(); // the end of a chunked body
                    return true;
                };
                if (sized)
                    res.set_content_provider(total, "application/octet-stream", provide);
                else
                    res.set_chunked_content_provider("application/octet-stream",
                                                     [provide](size_t offset, httplib::DataSink& sink) {
                                                         // A chunked provider is given no length, so the size
                                                         // of the block of blanks is passed in its place.
                                                         return provide(offset, 64 * 1024, sink);
                                                     });
            });
            // Announces 1000 bytes, sends 10 and closes the connection.
            routes.Get("/truncated", [this](const httplib::Request&, httplib::Response& res) {
                ++hits;
                res.set_content_provider(1000, "application/octet-stream",
                                         [](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset == 0)
                                                 sink.write("0123456789", 10);
                                             // True after the first call, then false at offset 10,
                                             // which makes the server drop the connection with 990
                                             // announced bytes unsent.
                                             return offset == 0;
                                         });
            });
            server->start();
        }
        client = std::make_unique<HttpClient>();
        // Trust is tied to the host as written in the URL, so the same server reached as localhost
        // is not covered.
        client->addTrustedCertificate("127.0.0.1", certificate->qt());
    }

    void TearDown() override {
        // The client goes first, so its connections close while the servers still exist. Both
        // servers go before the fixture's counters, to which their handlers refer. The tokens
        // outlive the client and are destroyed with the fixture.
        client.reset();
        tls.reset();
        plain.reset();
    }

    // Sends one request and waits for its outcome, on the fixture's client unless another is
    // given. A missed deadline is recorded without stopping the caller, and last then holds
    // nothing.
    Capture run(HttpRequest request, HttpClient* on = nullptr) {
        Capture capture;
        // The token must be kept: dropping it cancels the request, and the wait would run to its
        // deadline.
        tokens.push_back((on ? on : client.get())->start(std::move(request), capture.completion()));
        EXPECT_TRUE(capture.wait()) << "no outcome within the deadline";
        return capture;
    }

    std::shared_ptr<const TestCertificate> certificate;
    std::unique_ptr<LoopbackServer> tls;
    std::unique_ptr<LoopbackServer> plain;
    std::unique_ptr<HttpClient> client;
    // Holds the tokens of requests made through run until the fixture is destroyed; finished ones
    // are not taken out.
    std::vector<rx::AnyCancellable> tokens;
    std::atomic<int> hits{0};
    std::atomic<bool> streamStarted{false};
    // Set when a write on /stream fails, so it can lag behind the client's leaving by a write or
    // more.
    std::atomic<bool> clientGone{false};
    // One count of sent bytes per case number. The limit test uses slots 0 to 5, and larger
    // numbers fall into slot 7.
    std::array<std::atomic<std::size_t>, 8> bytesSent{};
};

TEST_F(HttpClientTest, HttpsAnswerCarriesStatusHeadersBodyAndUrl) {
    const auto result = run(HttpRequest(tls->url("/hello")));
    // The streamed text is evaluated only when the assertion fails, so error is not read from a
    // successful outcome.
    ASSERT_TRUE(result.last->value().ok()) << result.error().message.toStdString();
    EXPECT_EQ(result.response().statusCode, 200);
    EXPECT_EQ(result.response().body, "hello");
    // Asked for in lower case although the server sent X-Test: header names are looked up without
    // regard to case.
    EXPECT_EQ(result.response().header("x-test"), QByteArray("yes"));
    EXPECT_EQ(result.response().url, tls->url("/hello"));
    EXPECT_EQ(*result.calls, 1);
}

TEST_F(HttpClientTest, RequestGoesOutAsGiven) {
    HttpRequest request(tls->url("/echo"), "POST");
    // The length is given because of the zero byte in the middle: 7 characters of JSON, the zero
    // and 4 of tail make 12. Without it the array would end at the zero.
    request.body = QByteArray("{\"a\":1}\0tail", 12);
    request.addHeader("X-Multi", "a");
    request.addHeader("X-Single", "one");
    request.addHeader("x-multi", "b");
    // addHeader joins onto a header that is already there, setHeader replaces it, and both match
    // names in any case.
    request.setHeader("X-SINGLE", "two");
    const auto result = run(request);
    ASSERT_TRUE(result.last->value().ok()) << result.error().message.toStdString();
    EXPECT_EQ(result.response().header("X-Method"), QByteArray("POST"));
    // The echo route reads the first header of the name, so "a,b" shows that both values travelled
    // in one line.
    EXPECT_EQ(result.response().header("X-Multi"), QByteArray("a,b"));
    EXPECT_EQ(result.response().header("X-Single"), QByteArray("two"));
    EXPECT_EQ(result.response().body, request.body);
}

TEST_F(HttpClientTest, ErrorStatusesAreResponsesNotErrors) {
    for (int status : {201, 204, 400, 401, 403, 404, 409, 500, 503}) {
        const auto result = run(HttpRequest(tls->url(QStringLiteral("/status/%1").arg(status))));
        ASSERT_TRUE(result.last->value().ok()) << status << ": " << result.error().message.toStdString();
        EXPECT_EQ(result.response().statusCode, status);
        // A 204 carries no body by definition in HTTP, so the text set by the route does not
        // arrive.
        EXPECT_EQ(result.response().body, status == 204 ? "" : "status body") << status;
    }
}

TEST_F(HttpClientTest, RedirectIsFollowedAndFinalUrlReported) {
    const auto result = run(HttpRequest(tls->url("/redirect")));
    ASSERT_TRUE(result.last->value().ok()) << result.error().message.toStdString();
    EXPECT_EQ(result.response().statusCode, 200);
    EXPECT_EQ(result.response().url.path(), "/hello");
    // One hit for /redirect and one for /hello, so the client really made the second request.
    EXPECT_EQ(hits, 2);
}

TEST_F(HttpClientTest, PlainHttpWorks) {
    const auto result = run(HttpRequest(plain->url("/hello")));
    ASSERT_TRUE(result.last->value().ok()) << result.error().message.toStdString();
    EXPECT_EQ(result.response().body, "hello");
}

TEST_F(HttpClientTest, RefusedPortIsCannotConnectToHost) {
    QTcpServer closed;
    // Listening without a port number makes the system pick a free one. Once closed again, nothing
    // listens there and a connection is refused at once instead of timing out.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto result = run(HttpRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    ASSERT_FALSE(result.last->value().ok());
    EXPECT_EQ(result.error().kind, Kind::cannotConnectToHost) << result.error().message.toStdString();
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
    HttpRequest request(tls->url("/stall"));
    // Far below kDeadlineMs, so the client's own limit ends the request well before the wait gives
    // up.
    request.timeoutInterval = 300ms;
    const auto result = run(request);
    ASSERT_FALSE(result.last->value().ok());
    EXPECT_EQ(result.error().kind, Kind::timedOut) << result.error().message.toStdString();
}

TEST_F(HttpClientTest, ResourceTimeOutEndsABusyTransfer) {
    // Declared before the client that uses it, so it is destroyed after it. The resource limit
    // runs on this clock, which moves only when the test advances it.
    rx::VirtualScheduler scheduler;
    // The empty first argument leaves the making of the access manager to the client.
    HttpClient timed({}, &scheduler);
    timed.addTrustedCertificate("127.0.0.1", certificate->qt());
    HttpRequest request(tls->url("/stream"));
    request.resourceTimeout = 5s;
    Capture capture;
    auto token = timed.start(request, capture.completion());
    // Bytes keep flowing, so only the resource limit can end it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits > 0; }, kDeadlineMs));
    // Stops one millisecond short of 5 s to pin the limit from below; the single millisecond
    // further down then reaches it exactly.
    scheduler.advanceBy(4999ms);
    // Lets a completion that was queued too early arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(*capture.calls, 0);
    scheduler.advanceBy(1ms);
    ASSERT_TRUE(capture.wait());
    EXPECT_EQ(capture.error().kind, Kind::timedOut) << capture.error().message.toStdString();
}

// A body up to the request's limit arrives whole; a longer one, announced or not, and one that
// never ends, is read no further than the limit and a few network reads.
TEST_F(HttpClientTest, AnAnswerLongerThanTheLimitIsReadNoFurther) {
    // 1 MiB is 1048576 bytes, the number used in the paths below; the paths ending in 1048577 are
    // one byte over.
    constexpr qint64 kLimit = 1024 * 1024;
    struct Case {
        const char* path;
        bool whole;
    };
    // Exactly at the limit passes and one byte more fails, both with and without an announced
    // length. The last two are 256 MiB announced and a stream without end, where reading on would
    // show clearly in the count. The index of a case is also its slot in bytesSent.
    const Case cases[] = {
        {"/sized/1048576", true},    {"/chunked/1048576", true},  {"/sized/1048577", false},
        {"/chunked/1048577", false}, {"/sized/268435456", false}, {"/chunked/0", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        QUrl url = plain->url(QString::fromLatin1(c.path));
        url.setQuery(QStringLiteral("case=%1").arg(i));
        HttpRequest request(url);
        request.maximumBodySize = kLimit;
        const auto result = run(request);
        // A fatal check, because run only records a missed deadline and the lines below would read
        // an empty optional.
        ASSERT_TRUE(result.last->has_value());
        if (c.whole) {
            ASSERT_TRUE(result.last->value().ok()) << result.error().message.toStdString();
            EXPECT_EQ(result.response().body.size(), kLimit);
            continue;
        }
        ASSERT_FALSE(result.last->value().ok());
        EXPECT_EQ(result.error().kind, Kind::dataLengthExceedsMaximum)
            << result.error().message.toStdString();
        // The count includes bytes waiting in socket buffers that the client never read, so the
        // bound lies well above the 1 MiB limit. It is still an eighth of the 256 MiB case, and an
        // endless body read on would soon pass it.
        EXPECT_LT(bytesSent[i].load(), std::size_t(32 * 1024 * 1024)) << "the client went on reading";
    }
}

TEST_F(HttpClientTest, CancelAbortsTheTransferAndDeliversNothing) {
    Capture capture;
    auto token = client->start(HttpRequest(tls->url("/stream")), capture.completion());
    // Cancelling before the request has reached the server would leave no transfer to abort, and
    // clientGone would never be set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits > 0; }, kDeadlineMs));
    token.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clientGone.load(); }, kDeadlineMs))
        << "the server never saw the client leave";
    // By now the transfer has ended; running the pending events gives a wrongly queued completion
    // its chance to be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(*capture.calls, 0);
}

TEST_F(HttpClientTest, DroppingTheTokenCancels) {
    Capture capture;
    { auto dropped = client->start(HttpRequest(tls->url("/stream")), capture.completion()); }
    // Later traffic still flows, and the dropped request, if it got as far as the server, is gone.
    EXPECT_TRUE(run(HttpRequest(tls->url("/hello"))).last->value().ok());
    // The token may be dropped before the request was even sent, in which case no write can fail
    // and the wait would be in vain. hits cannot decide this, since /hello raised it too.
    if (streamStarted) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return clientGone.load(); }, kDeadlineMs));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(*capture.calls, 0);
}

TEST_F(HttpClientTest, BodyCutShortOfItsLengthIsConnectionLost) {
    // A chunked body cut short is not checked: Qt 6.4 now and then takes the closed connection
    // for the end of such a body (about once in forty runs on loopback).
    for (LoopbackServer* server : {tls.get(), plain.get()}) {
        const auto result = run(HttpRequest(server->url("/truncated")));
        const std::string scheme = server->url("/").scheme().toStdString();
        // Ten bytes did arrive with status 200, yet the outcome must be an error and not a short
        // body passed off as complete.
        ASSERT_FALSE(result.last->value().ok()) << scheme;
        EXPECT_EQ(result.error().kind, Kind::networkConnectionLost)
            << scheme << ": " << result.error().message.toStdString() << " (" << result.error().networkError
            << ")";
    }
}

TEST_F(HttpClientTest, AnswersCutShortByARawServer) {
    struct Case {
        const char* name;
        QByteArray answer; // written, then the connection is closed
        Kind kind;
    };
    const Case cases[] = {
        {"closed before answering", "", Kind::networkConnectionLost},
        // Qt keeps waiting for a status line, so a stray answer reads as a connection that closed early.
        {"not HTTP", "hello there\r\n\r\n", Kind::networkConnectionLost},
        {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Le", Kind::networkConnectionLost},
    };
    for (const Case& c : cases) {
        // A new listener for each case, so no connection or leftover data carries over from the
        // one before.
        QTcpServer raw;
        ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
        // The answer is captured by value, so the handlers do not depend on the loop variable. The
        // listener lives on the test's own thread and is served by the event loop that run keeps
        // turning.
        QObject::connect(&raw, &QTcpServer::newConnection, &raw, [&raw, answer = c.answer] {
            QTcpSocket* socket = raw.nextPendingConnection();
            // Answers only once request bytes have arrived, so the client is past connecting and
            // the failure counts as a lost connection, not a refused one.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                socket->readAll();
                socket->write(answer);
                // Closes after the pending bytes have been written, so the client sees the whole
                // of the cut answer first.
                socket->disconnectFromHost();
            });
        });
        const auto result =
            run(HttpRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(raw.serverPort()))));
        ASSERT_FALSE(result.last->value().ok()) << c.name;
        EXPECT_EQ(result.error().kind, c.kind) << c.name << ": " << result.error().message.toStdString()
                                               << " (" << result.error().networkError << ")";
    }
}

TEST_F(HttpClientTest, UnloadableUrlsFailWithBadUrlOnALaterTurn) {
    for (const QString& text :
         {QString(), QStringLiteral("relative/path"), QStringLiteral("ftp://127.0.0.1/x"),
          QStringLiteral("file:///etc/hostname"), QStringLiteral("http://"),
          QStringLiteral("https://exa mple.com/"), QStringLiteral("mailto:a@b.c")}) {
        Capture capture;
        auto token = client->start(HttpRequest(QUrl(text)), capture.completion());
        // The outcome must not arrive inside start: the caller would not yet hold its token, and
        // code after the call would run in an unexpected order.
        EXPECT_EQ(*capture.calls, 0) << "delivered inside start for " << text.toStdString();
        ASSERT_TRUE(capture.wait()) << text.toStdString();
        // Covers an empty URL, a relative path, schemes other than http and https, a missing host
        // and a host with a space; all give the same kind.
        EXPECT_EQ(capture.error().kind, Kind::badURL) << text.toStdString();
    }
    EXPECT_EQ(hits, 0);
}

TEST_F(HttpClientTest, CertificateIsVerifiedAndTrustIsPerHost) {
    // Has no added certificates, so the self-made one must fail ordinary verification.
    HttpClient strict;
    const auto untrusted = run(HttpRequest(tls->url("/hello")), &strict);
    ASSERT_FALSE(untrusted.last->value().ok());
    EXPECT_EQ(untrusted.error().kind, Kind::secureConnectionFailed)
        << untrusted.error().message.toStdString();

    // Trusted for 127.0.0.1 only: the same server under another name is not.
    const auto otherName = run(HttpRequest(tls->url("/hello", "localhost")));
    ASSERT_FALSE(otherName.last->value().ok());
    EXPECT_EQ(otherName.error().kind, Kind::secureConnectionFailed);
    // Both attempts ended in the handshake, before a request was written.
    EXPECT_EQ(hits, 0);
}

// Trust in our own certificate excuses only that no authority issued it: an impostor on the same
// address with a certificate for the same names but another key, and our own certificate once
// expired, are both refused before a request is written.
TEST_F(HttpClientTest, TrustedCertificateExcusesOnlyItsMissingIssuer) {
    const auto expired =
        TestCertificate::generate(TestCertificate::KeyType::ecP256, TestCertificate::Validity::expired);
    // The first is valid but has another key than the trusted certificate. The second is itself
    // trusted below, which leaves its expiry as the only reason to refuse it.
    for (const auto& served : {TestCertificate::generate(), expired}) {
        LoopbackServer impostor(served);
        // The impostor has its own route and its own count; the fixture's hits would not show a
        // request that reached it.
        std::atomic<int> reached{0};
        impostor.server().Get("/hello", [&reached](const httplib::Request&, httplib::Response& res) {
            ++reached;
            res.set_content("hello", "text/plain");
        });
        impostor.start();
        HttpClient trusting;
        trusting.addTrustedCertificate("127.0.0.1", certificate->qt());
        // Compares shared pointers, so it holds for exactly the round that serves the expired
        // certificate.
        if (served == expired)
            trusting.addTrustedCertificate("127.0.0.1", expired->qt());
        const auto refused = run(HttpRequest(impostor.url("/hello")), &trusting);
        ASSERT_FALSE(refused.last->value().ok());
        EXPECT_EQ(refused.error().kind, Kind::secureConnectionFailed)
            << refused.error().message.toStdString();
        // Refusing the answer is not enough: the request, with whatever it carries, must not have
        // been sent.
        EXPECT_EQ(reached, 0);
    }
    // The genuine server, trusted the same way, answers.
    EXPECT_TRUE(run(HttpRequest(tls->url("/hello"))).last->value().ok());
}

TEST_F(HttpClientTest, MatchingPinPassesAndOthersAreRefusedBeforeSending) {
    PinSet good;
    ASSERT_TRUE(good.addPin("127.0.0.1", certificate->opensslPin()));
    client->setPinSet(good);
    const auto pinned = run(HttpRequest(tls->url("/hello")));
    ASSERT_TRUE(pinned.last->value().ok()) << pinned.error().message.toStdString();
    EXPECT_EQ(hits, 1);

    // A valid pin for a key the server does not have.
    const auto otherKey = TestCertificate::generate();
    PinSet wrong;
    ASSERT_TRUE(wrong.addPin("127.0.0.1", otherKey->opensslPin()));
    PinSet empty;
    // A host listed with no keys is still pinned, and as no key can match, it is refused. It must
    // not be taken for a host without pins.
    empty.pinWithNoKeys("127.0.0.1");
    for (const PinSet& pins : {wrong, empty}) {
        // Replaces the earlier set, including the good pin for the same host, which would
        // otherwise still let the request through.
        client->setPinSet(pins);
        const auto refused = run(HttpRequest(tls->url("/hello")));
        ASSERT_FALSE(refused.last->value().ok());
        EXPECT_EQ(refused.error().kind, Kind::serverCertificateUntrusted)
            << refused.error().message.toStdString();
        // Callers may pass over cancelled requests in silence, so a pin failure must not look like
        // one.
        EXPECT_FALSE(refused.error().isCancelled());
    }
    EXPECT_EQ(hits, 1) << "a request reached a server whose key matches no pin";

    // Pins of another host do not touch this one; plain http to a pinned host is refused.
    PinSet elsewhere;
    ASSERT_TRUE(elsewhere.addPin("example.org", otherKey->opensslPin()));
    client->setPinSet(elsewhere);
    EXPECT_TRUE(run(HttpRequest(tls->url("/hello"))).last->value().ok());
    client->setPinSet(wrong);
    // Plain http presents no certificate, so the pin cannot be checked; letting it through would
    // make the pin avoidable by a change of scheme.
    const auto downgraded = run(HttpRequest(plain->url("/hello")));
    ASSERT_FALSE(downgraded.last->value().ok());
    EXPECT_EQ(downgraded.error().kind, Kind::serverCertificateUntrusted);
    // The matching pin made one hit and the pin for another host the second; the plain request
    // added none.
    EXPECT_EQ(hits, 2);
}

TEST_F(HttpClientTest, PinsSetLaterApplyToAnOpenConnection) {
    // Leaves a connection behind that could be reused. Pins checked only during a handshake would
    // then miss the next request.
    ASSERT_TRUE(run(HttpRequest(tls->url("/hello"))).last->value().ok());
    PinSet wrong;
    ASSERT_TRUE(wrong.addPin("127.0.0.1", TestCertificate::generate()->opensslPin()));
    client->setPinSet(wrong);
    const auto refused = run(HttpRequest(tls->url("/hello")));
    ASSERT_FALSE(refused.last->value().ok());
    EXPECT_EQ(refused.error().kind, Kind::serverCertificateUntrusted);
    // Just the request from before the change; the refused one was not sent over the old
    // connection.
    EXPECT_EQ(hits, 1);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsRequestsInFlight) {
    Capture capture;
    auto token = client->start(HttpRequest(tls->url("/stall")), capture.completion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits > 0; }, kDeadlineMs));
    client.reset();
    // Unlike cancelling the token, which delivers nothing, destroying the client still reports an
    // outcome, so a caller holding its token is not left waiting.
    ASSERT_TRUE(capture.wait());
    EXPECT_EQ(capture.error().kind, Kind::cancelled);
    token.cancel(); // after the client is gone: harmless
    EXPECT_EQ(*capture.calls, 1);
}

TEST_F(HttpClientTest, AccessManagerComesFromTheFactory) {
    int made = 0;
    // The factory counts its calls: none on construction, one for the first request, and the
    // second request uses the same manager again.
    HttpClient injected([&made] {
        ++made;
        return std::make_unique<QNetworkAccessManager>();
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(run(HttpRequest(plain->url("/hello")), &injected).last->value().ok());
    EXPECT_TRUE(run(HttpRequest(plain->url("/hello")), &injected).last->value().ok());
    EXPECT_EQ(made, 1);
}

// Collects what one subscription to a data-task publisher receives.
struct Received {
    std::vector<HttpResponse> values;
    // Stays empty until the publisher finishes or fails, which is what wait looks for; values
    // alone do not end the wait.
    std::optional<rx::Completion<UrlError>> completion;
    // Declared last and so destroyed first: the subscription ends before the fields that its
    // callbacks write to.
    rx::AnyCancellable subscription;

    // The callbacks capture this, so the object must not be copied or moved while the subscription
    // is alive. Subscribing again replaces the earlier subscription.
    void subscribe(const rx::AnyPublisher<HttpResponse, UrlError>& publisher) {
        subscription = publisher.sink([this](rx::Completion<UrlError> c) { completion = std::move(c); },
                                      [this](const HttpResponse& r) { values.push_back(r); });
    }
    bool wait() const {
        return QTest::qWaitFor([this] { return completion.has_value(); }, kDeadlineMs);
    }
};

TEST_F(HttpClientTest, PublisherSendsOnEachSubscriptionOnly) {
    // Building the publisher sends nothing. The 404 is chosen to show that an error status arrives
    // as a value followed by a normal finish, as with start.
    const auto publisher = client->dataTaskPublisher(HttpRequest(tls->url("/status/404")));
    // Other traffic completes while the unsubscribed publisher stays silent.
    ASSERT_TRUE(run(HttpRequest(tls->url("/hello"))).last->value().ok());
    EXPECT_EQ(hits, 1);

    for (int round = 1; round <= 2; ++round) {
        Received received;
        received.subscribe(publisher);
        ASSERT_TRUE(received.wait());
        ASSERT_EQ(received.values.size(), 1u);
        EXPECT_EQ(received.values[0].statusCode, 404);
        EXPECT_EQ(received.values[0].body, "status body");
        EXPECT_TRUE(received.completion->isFinished());
        // /hello made the first hit and each subscription adds one, so 2 after the first round and
        // 3 after the second: answers are not replayed.
        EXPECT_EQ(hits, 1 + round);
    }
}

TEST_F(HttpClientTest, PublisherFailsWithTheTransportError) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    // One target fails on the network and the other before any connection is tried; both reach the
    // subscriber as a failure without a value.
    for (const QUrl& target : {url, QUrl("not a url")}) {
        Received received;
        received.subscribe(client->dataTaskPublisher(HttpRequest(target)));
        ASSERT_TRUE(received.wait());
        EXPECT_TRUE(received.values.empty());
        ASSERT_FALSE(received.completion->isFinished());
        EXPECT_EQ(received.completion->error().kind,
                  target == url ? Kind::cannotConnectToHost : Kind::badURL);
    }
}

TEST_F(HttpClientTest, DroppingTheSubscriptionAbortsAndDeliversNothing) {
    Received received;
    received.subscribe(client->dataTaskPublisher(HttpRequest(tls->url("/stream"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits > 0; }, kDeadlineMs));
    // Assigning an empty token destroys the old one, which cancels the request.
    received.subscription = {};
    ASSERT_TRUE(QTest::qWaitFor([&] { return clientGone.load(); }, kDeadlineMs))
        << "the server never saw the client leave";
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.values.empty());
    // A dropped subscription hears nothing more, not even a completion that says cancelled.
    EXPECT_FALSE(received.completion.has_value());
}

TEST_F(HttpClientTest, PublisherOfAClientThatIsGoneFailsAsCancelled) {
    const auto publisher = client->dataTaskPublisher(HttpRequest(tls->url("/hello")));
    // The publisher outlives its client, so it must notice that the client is gone instead of
    // using it.
    client.reset();
    Received received;
    received.subscribe(publisher);
    // There is no wait here on purpose: with no client left to run a request, the failure is
    // delivered during subscribe.
    ASSERT_TRUE(received.completion.has_value());
    ASSERT_FALSE(received.completion->isFinished());
    EXPECT_TRUE(received.completion->error().isCancelled());
    EXPECT_EQ(hits, 0);
}

// Uses no fixture, since no request is made and no server is needed.
TEST(HttpClientShared, TestsCanReplaceTheSharedInstance) {
    HttpClient replacement;
    HttpClient::setSharedInstanceForTesting(&replacement);
    EXPECT_EQ(&HttpClient::sharedInstance(), &replacement);
    // Must come before replacement is destroyed at the end of the test, or the shared pointer
    // would refer to a dead object. Null brings back the ordinary instance, so tests that run
    // later are not affected.
    HttpClient::setSharedInstanceForTesting(nullptr);
    EXPECT_NE(&HttpClient::sharedInstance(), &replacement);
}

} // namespace
