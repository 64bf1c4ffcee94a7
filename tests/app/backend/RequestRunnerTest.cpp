// The request runner: status mapping, retry of transport failures with a one-second pause on the
// scheduler, and the replayable request line.
#include "app/backend/NetworkRequestManager.h"
#include "app/common/DebugLog.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

// Drives the request runner over a scripted transport on a virtual clock and checks what its
// publisher delivers, when it tries again and what it prints. ScriptedTransport hands the runner
// its data task factory, and both work on the same VirtualScheduler, so an answer arrives once a
// test runs or advances the clock. collect subscribes and writes into an Outcome on the test's
// stack; the token it returns has to be held while the scheduler runs. The error text tests at the
// middle of the file need none of this and call the error types directly.
struct Outcome {
    std::optional<QByteArray> body;
    std::optional<AnyError> error;
    bool completed = false;
};

// A transport whose every attempt answers the next scripted result on a later turn, and which
// records when each attempt started.
struct ScriptedTransport {
    // Held by reference, so the scheduler has to be declared before the transport and outlive it.
    rx::VirtualScheduler& scheduler;
    // Attempt n takes entry n, and the last entry answers any attempt beyond the end, so a single
    // offline() stands for a network that stays down. It must hold at least one entry: with none,
    // at() throws.
    std::vector<Result<net::HttpResponse, net::UrlError>> script;
    // Virtual start times, one for each subscription to a data task; the size doubles as the
    // attempt count.
    std::vector<rx::Scheduler::TimePoint> attempts;

    // The closures capture this, so the transport must stay where it is and outlive the runner
    // built from the factory.
    NetworkRequestManager::DataTaskFactory factory() {
        return [this](const net::HttpRequest&) {
            return rx::AnyPublisher<net::HttpResponse, net::UrlError>::create(
                [this](rx::Subscriber<net::HttpResponse, net::UrlError> down) {
                    // Read before the push below, so the first attempt gets index 0.
                    const std::size_t index = attempts.size();
                    attempts.push_back(scheduler.now());
                    // With the script {offline, 200}, attempts 0 and 1 take their own entries and
                    // a third would get the 200 again, since min(2, 1) is 1.
                    auto answer = script.at(std::min(index, script.size() - 1));
                    // Answering through the scheduler keeps the result from arriving inside the
                    // subscribe call. The closure holds its own copy of the answer, and the handle
                    // returned here stands for the pending turn.
                    return scheduler.schedule([down, answer] {
                        // A success sends its value first and then finishes; a failure sends a
                        // completion alone, with no value before it.
                        if (answer.ok()) {
                            down.send(answer.value());
                            down.complete(rx::Completion<net::UrlError>::finished());
                        } else {
                            down.complete(rx::Completion<net::UrlError>::failed(answer.error()));
                        }
                    });
                });
        };
    }
};

net::HttpResponse response(int status, QByteArray body) {
    net::HttpResponse r;
    r.statusCode = status;
    r.body = std::move(body);
    return r;
}

// Any status, even 500, is a success for the transport; turning it into an error is left to the
// runner, which is what the status table tests.
Result<net::HttpResponse, net::UrlError> answer(int status, QByteArray body = {}) {
    return Result<net::HttpResponse, net::UrlError>::success(response(status, std::move(body)));
}

Result<net::HttpResponse, net::UrlError> offline() {
    return Result<net::HttpResponse, net::UrlError>::failure(
        net::UrlError(net::UrlError::Kind::notConnectedToInternet, QStringLiteral("offline")));
}

// The sinks write through a reference, so the outcome must outlive the returned token. The tests
// declare the outcome first, which destroys the token before it.
rx::AnyCancellable collect(const rx::AnyPublisher<QByteArray, AnyError>& publisher, Outcome& outcome) {
    return publisher.sink(
        [&outcome](const rx::Completion<AnyError>& c) {
            // Set for a failure as well as for a normal finish, so a test has to look at error to
            // tell the two apart.
            outcome.completed = true;
            if (!c.isFinished())
                outcome.error = c.error();
        },
        [&outcome](const QByteArray& body) { outcome.body = body; });
}

} // namespace

// Runs one request for each row and checks the body or the error it ends in. The rows sit on the
// edges: 299 still succeeds while 199 and 300 fail, an empty body is fine for 204 but bad data for
// 200, and 401 ignores the details in its body. An error body that is not JSON, has an empty list
// or holds an object in place of the list gives a status error without title or detail; a detail
// of 7, not being a string, is dropped while the title stays.
TEST(RequestRunner, MapsStatusesAndBodies) {
    struct Case {
        int status;
        QByteArray body;
        std::optional<QByteArray> expectedBody;
        std::optional<APIError> expectedError;
    };
    const QByteArray detailed = R"({"errors":[{"title":"T","detail":"D"}]})";
    const std::vector<Case> cases{
        {204, "", QByteArray(""), std::nullopt},
        {200, "", std::nullopt, APIError::badData()},
        {200, "x", QByteArray("x"), std::nullopt},
        {299, "ok", QByteArray("ok"), std::nullopt},
        {300, "", std::nullopt, APIError::statusCodeError({300, std::nullopt, std::nullopt})},
        {199, "", std::nullopt, APIError::statusCodeError({199, std::nullopt, std::nullopt})},
        {401, detailed, std::nullopt, APIError::unauthorized()},
        {403, detailed, std::nullopt,
         APIError::statusCodeError({403, QStringLiteral("T"), QStringLiteral("D")})},
        {500, "not json", std::nullopt, APIError::statusCodeError({500, std::nullopt, std::nullopt})},
        {500, R"({"errors":[]})", std::nullopt, APIError::statusCodeError({500, std::nullopt, std::nullopt})},
        {500, R"({"errors":{"title":"T"}})", std::nullopt,
         APIError::statusCodeError({500, std::nullopt, std::nullopt})},
        {502, R"({"errors":[{"title":"T","detail":7}]})", std::nullopt,
         APIError::statusCodeError({502, QStringLiteral("T"), std::nullopt})},
        {0, "", std::nullopt, APIError::badResponse()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Scheduler, transport and runner are new for each row, so the attempt count at the end
        // belongs to that row alone.
        rx::VirtualScheduler scheduler;
        ScriptedTransport transport{scheduler, {answer(c.status, c.body)}, {}};
        NetworkRequestManager runner(transport.factory(), scheduler);
        ScopedPrintCapture capture;
        Outcome outcome;
        // One retry is allowed, so the single attempt counted below shows that a bad status does
        // not use it up.
        auto token = collect(runner.request(net::HttpRequest(QUrl("https://h/api/x")), 1), outcome);
        scheduler.runUntilIdle();
        ASSERT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.body, c.expectedBody);
        if (c.expectedError) {
            // Stops the test here if there is no API error, because the next line dereferences it.
            ASSERT_TRUE(outcome.error && outcome.error->apiError());
            EXPECT_EQ(*outcome.error->apiError(), *c.expectedError);
        } else {
            EXPECT_FALSE(outcome.error);
        }
        EXPECT_EQ(transport.attempts.size(), 1u) << "statuses are never retried";
    }
}

TEST(RequestRunner, StatusErrorDescriptions) {
    // With both a title and a detail present, the detail is the one shown after the status.
    EXPECT_EQ(APIError::statusCodeError({403, QStringLiteral("T"), QStringLiteral("D")}).errorDescription(),
              QStringLiteral("[403] D"));
    // Without a detail a general text follows the status; just the prefix is compared, so that
    // wording can change freely.
    EXPECT_TRUE(APIError::statusCodeError({500, std::nullopt, std::nullopt})
                    .errorDescription()
                    .startsWith(QStringLiteral("[500] ")));
    EXPECT_FALSE(
        APIError::statusCodeError({500, std::nullopt, std::nullopt}).errorDescription().contains("LOC_ERR"));
}

// Every kind of failure reads as a sentence from the string table: a text of its own for each
// transport failure, and never the code, the kind's name or the detail the log keeps.
TEST(RequestRunner, TravellerTextOfEveryKindOfFailure) {
    using Kind = net::UrlError::Kind;
    const QString detail = QStringLiteral("Connection refused");
    QStringList texts;
    // Walks the enum by number, so it relies on the kinds being contiguous from cancelled to
    // unknown; a kind added after unknown would be skipped.
    for (int k = int(Kind::cancelled); k <= int(Kind::unknown); ++k) {
        const net::UrlError transport(Kind(k), detail, 1);
        const AnyError error(transport);
        const QString text = error.localizedDescription();
        SCOPED_TRACE(net::toRaw(transport.kind));
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QStringLiteral("LOC_ERR")) ||
                     text.contains(QString::number(transport.code())) ||
                     text.contains(QLatin1String(net::toRaw(transport.kind))) || text.contains(detail))
            << text.toStdString();
        // texts holds the sentences of the kinds already visited, so two kinds sharing one
        // sentence fail at the second of them.
        EXPECT_FALSE(texts.contains(text)) << "one text per kind: " << text.toStdString();
        texts << text;
        // description() is the counterpart of the localized text and has to keep the code that the
        // traveller must not see.
        EXPECT_TRUE(error.description().contains(QString::number(transport.code())));
    }
    EXPECT_EQ(AnyError(net::UrlError(Kind::cannotConnectToHost, detail)).localizedDescription(),
              QStringLiteral("Can't reach the server. Check your connection."));
    // The other kinds of failure: each has its sentence, an identity service out of reach says
    // why it was out of reach.
    identity::ServiceError unreachable{identity::ServiceError::Code::networkError, detail, 0,
                                       net::UrlError(Kind::timedOut, detail)};
    const AnyError others[] = {AnyError(json::DecodeError{}), AnyError(IdentityError::nilToken),
                               AnyError(identity::ServiceError{}), AnyError(APIError::badData())};
    for (const AnyError& error : others) {
        const QString text = error.localizedDescription();
        EXPECT_FALSE(text.isEmpty() || text.contains(QStringLiteral("LOC_ERR")) ||
                     text.contains(QStringLiteral("Error")) || text.contains(QStringLiteral("170")))
            << text.toStdString();
    }
    // The service error carries a timeout as its cause, and the traveller reads the timeout's
    // sentence, not one about the identity service.
    EXPECT_EQ(AnyError(unreachable).localizedDescription(),
              AnyError(net::UrlError(Kind::timedOut, detail)).localizedDescription());
}

// Steps the clock to either side of each pause. The first attempt fails at 0 ms, nothing has
// changed at 999, the second attempt starts at 1000, the outcome is still open at 1999 and the
// failure arrives at 2000.
TEST(RequestRunner, RetriesTransportFailureOnceAfterOneSecondAndPausesBeforeTheFinalFailure) {
    rx::VirtualScheduler scheduler;
    ScriptedTransport transport{scheduler, {offline()}, {}};
    NetworkRequestManager runner(transport.factory(), scheduler);
    ScopedPrintCapture capture;
    Outcome outcome;
    auto token = collect(runner.request(net::HttpRequest(QUrl("https://h/api/x")), 1), outcome);

    scheduler.runPending(); // first attempt fails at t=0
    EXPECT_EQ(transport.attempts.size(), 1u);
    scheduler.advanceBy(999ms);
    EXPECT_EQ(transport.attempts.size(), 1u);
    scheduler.advanceBy(1ms);
    ASSERT_EQ(transport.attempts.size(), 2u);
    EXPECT_EQ(transport.attempts[1] - transport.attempts[0], std::chrono::nanoseconds(1s));
    scheduler.advanceBy(999ms);
    EXPECT_FALSE(outcome.completed) << "the final failure also waits one second";
    scheduler.advanceBy(1ms);
    ASSERT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.error && outcome.error->urlError());
    EXPECT_EQ(outcome.error->urlError()->kind, net::UrlError::Kind::notConnectedToInternet);
    EXPECT_EQ(transport.attempts.size(), 2u);
    // One line is printed for each failed attempt, the final one included.
    EXPECT_EQ(capture.text().count(QStringLiteral("retryWithDelay error -1009")), 2);
}

TEST(RequestRunner, WithoutRetriesTheFailureIsPrintedAndDeliveredAtOnce) {
    rx::VirtualScheduler scheduler;
    ScriptedTransport transport{scheduler, {offline()}, {}};
    NetworkRequestManager runner(transport.factory(), scheduler);
    ScopedPrintCapture capture;
    Outcome outcome;
    auto token = collect(runner.request(net::HttpRequest(QUrl("https://h/api/x")), 0), outcome);
    // The clock is not advanced here, so a pause before the failure would leave the outcome open
    // and fail the next check.
    scheduler.runPending();
    EXPECT_TRUE(outcome.completed && outcome.error);
    EXPECT_EQ(transport.attempts.size(), 1u);
    EXPECT_EQ(capture.text().count(QStringLiteral("retryWithDelay error")), 1);
}

TEST(RequestRunner, RecoversWhenTheRetrySucceeds) {
    rx::VirtualScheduler scheduler;
    ScriptedTransport transport{scheduler, {offline(), answer(200, "fine")}, {}};
    NetworkRequestManager runner(transport.factory(), scheduler);
    ScopedPrintCapture capture;
    Outcome outcome;
    auto token = collect(runner.request(net::HttpRequest(QUrl("https://h/api/x")), 1), outcome);
    // Running until idle also carries the clock over the pause between the failed attempt and the
    // retry.
    scheduler.runUntilIdle();
    EXPECT_EQ(outcome.body, QByteArray("fine"));
    // The first attempt's failure must not reach the subscriber once the retry has succeeded.
    EXPECT_FALSE(outcome.error);
}

TEST(RequestRunner, IsColdAndPrintsWhenBuilt) {
    rx::VirtualScheduler scheduler;
    ScriptedTransport transport{scheduler, {answer(200, "a")}, {}};
    NetworkRequestManager runner(transport.factory(), scheduler);
    ScopedPrintCapture capture;
    auto publisher = runner.request(net::HttpRequest(QUrl("https://h/api/x")), 1);
    // Compared as a whole list before anyone subscribes: building the request prints exactly this
    // line.
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("curl -X GET 'https://h/api/x' ")});
    EXPECT_TRUE(transport.attempts.empty()) << "nothing is sent before a subscription";
    Outcome first, second;
    auto a = collect(publisher, first);
    auto b = collect(publisher, second);
    scheduler.runUntilIdle();
    // Two subscribers make two separate attempts; nothing is shared between them. The script has
    // one entry, so both are answered with "a".
    EXPECT_EQ(transport.attempts.size(), 2u);
    EXPECT_EQ(second.body, QByteArray("a"));
}
