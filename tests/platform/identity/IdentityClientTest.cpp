// The identity client against a real identity service: sign-in with a code, tokens that are
// renewed when they expire, profile changes, a session kept across restarts, and sign-out.
#include "BackendTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::identity;

namespace {
// Upper bound for one wait. The waits return as soon as their condition holds, so the full 30
// seconds pass only when an answer fails to come.
constexpr int kDeadlineMs = 30000;

struct IdentityClientTest : ::testing::Test {
    // Members are initialised before this body runs, so `http` can already take the backend's
    // certificate. A path that matches no file gives an empty list: nothing is added, and the
    // constructor itself reports no failure.
    IdentityClientTest() {
        for (const QSslCertificate& c :
             QSslCertificate::fromPath(QStringLiteral(ORVEL_BINARY_DIR "/sample-backend/tls/cert.pem")))
            http.addTrustedCertificate(QStringLiteral("127.0.0.1"), c);
    }
    // Clients made in one test share `defaults`, `clock` and `http`. A second call therefore
    // stands for a restart, or for another process on the same stored session.
    std::unique_ptr<IdentityClient> makeClient() {
        return std::make_unique<IdentityClient>(
            http, QUrl(QStringLiteral("https://127.0.0.1:%1/identity/v1").arg(backend.httpsPort())),
            IdentityOptions{"key", "p", "/identity/v1"}, defaults, clock, rx::MainLoopScheduler::shared());
    }
    // Runs both steps of a sign-in and spins the event loop until each has answered. A failed
    // ASSERT in here returns from this helper only; the calling test goes on, so it has to check
    // the resulting state itself.
    void signIn(IdentityClient& client, const QString& phone) {
        std::optional<Result<QString, ServiceError>> verification;
        client.verifyPhoneNumber(phone, [&](Result<QString, ServiceError> r) { verification = r; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return verification.has_value(); }, kDeadlineMs));
        ASSERT_TRUE(verification->ok());
        bool done = false;
        std::optional<ServiceError> error;
        client.signIn(verification->value(), QStringLiteral("123456"), [&](std::optional<ServiceError> e) {
            error = e;
            done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kDeadlineMs));
        ASSERT_FALSE(error) << error->description().toStdString();
    }
    // Turns the callback into a returned pair of token and error. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value; after a timeout both halves are empty,
    // which callers see as neither a token nor an error.
    std::pair<std::optional<QString>, std::optional<ServiceError>> token(IdentityClient& client, bool force) {
        bool done = false;
        std::pair<std::optional<QString>, std::optional<ServiceError>> result;
        client.getIdToken(force, [&](std::optional<QString> t, std::optional<ServiceError> e) {
            result = {t, e};
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kDeadlineMs));
        return result;
    }

    // Declared first and so destroyed last: the service outlives the HTTP client that talks to it.
    backend::test::RunningBackend backend{[] {
        backend::BackendOptions o;
        o.testMode = true;
        return o;
    }()};
    // Has to come before `defaults`, whose initialiser takes its file path from this folder.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.json")};
    // Starts at the present so that a token the service has just issued counts as valid until a
    // test advances the clock.
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    net::HttpClient http;
};
} // namespace

TEST_F(IdentityClientTest, WrongCodeAndBadNumberAreServiceErrors) {
    auto client = makeClient();
    std::optional<Result<QString, ServiceError>> bad;
    client->verifyPhoneNumber(QStringLiteral("0412"), [&](Result<QString, ServiceError> r) { bad = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bad.has_value(); }, kDeadlineMs));
    ASSERT_FALSE(bad->ok());
    EXPECT_EQ(bad->error().code, ServiceError::Code::invalidPhoneNumber);

    // This number is accepted, so the refusal below can only come from the wrong code.
    std::optional<Result<QString, ServiceError>> verification;
    client->verifyPhoneNumber(QStringLiteral("+15550143"),
                              [&](Result<QString, ServiceError> r) { verification = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return verification.has_value(); }, kDeadlineMs));
    std::optional<ServiceError> error;
    bool done = false;
    client->signIn(verification->value(), QStringLiteral("000000"), [&](std::optional<ServiceError> e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kDeadlineMs));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ServiceError::Code::invalidVerificationCode);
    EXPECT_FALSE(client->currentUser());
}

TEST_F(IdentityClientTest, SessionTokensProfileRestartAndSignOut) {
    auto client = makeClient();
    std::vector<std::optional<UserRecord>> reports;
    auto listener =
        client->addStateDidChangeListener([&](const std::optional<UserRecord>& u) { reports.push_back(u); });
    // A new listener is first told the current state, through the event loop. That report takes
    // index 0, which leaves index 1 for the sign-in and index 2 for the sign-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, kDeadlineMs));
    EXPECT_FALSE(reports[0]) << "nobody signed in at first";

    signIn(*client, QStringLiteral("+15550144"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, kDeadlineMs));
    ASSERT_TRUE(reports[1]);
    EXPECT_EQ(reports[1]->phoneNumber, QStringLiteral("+15550144"));

    const auto first = token(*client, false);
    ASSERT_TRUE(first.first);
    EXPECT_EQ(token(*client, false).first, first.first) << "a valid token is kept";
    const auto forced = token(*client, true);
    ASSERT_TRUE(forced.first);
    EXPECT_NE(forced.first, first.first);
    // Moves the client's clock past the token's expiry. The next request does not force a refresh,
    // so a different token shows that the client itself compared the expiry with this clock.
    clock.advance(std::chrono::hours(2));
    const auto renewed = token(*client, false);
    ASSERT_TRUE(renewed.first) << "an expired token is renewed with the refresh token";
    EXPECT_NE(renewed.first, forced.first);

    bool named = false;
    std::optional<ServiceError> error;
    client->updateDisplayName(QStringLiteral("Ada"), [&](std::optional<ServiceError> e) {
        error = e;
        named = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return named; }, kDeadlineMs));
    ASSERT_FALSE(error);
    bool mailed = false;
    // `error` is reused here. It was just asserted empty, so what it holds afterwards comes from
    // the e-mail change.
    client->updateEmail(QStringLiteral("not an address"), [&](std::optional<ServiceError> e) {
        error = e;
        mailed = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailed; }, kDeadlineMs));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ServiceError::Code::invalidArgument);
    EXPECT_EQ(client->currentUser()->displayName, QStringLiteral("Ada"));
    EXPECT_EQ(reports.size(), 2u) << "profile changes are not sign-in events";

    // A restart on the same defaults is still signed in.
    auto restarted = makeClient();
    // Checked without waiting: the constructor has already restored the user from the stored
    // session.
    ASSERT_TRUE(restarted->currentUser());
    EXPECT_EQ(restarted->currentUser()->displayName, QStringLiteral("Ada"));

    // The returned optional is an error, so false means success. The current user is gone at once,
    // while the listener hears of it through the event loop and has to be waited for.
    EXPECT_FALSE(client->signOut());
    EXPECT_FALSE(client->currentUser());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 3; }, kDeadlineMs));
    EXPECT_FALSE(reports[2]);
    const auto none = token(*client, false);
    ASSERT_TRUE(none.second);
    EXPECT_EQ(none.second->code, ServiceError::Code::userNotFound);
}

TEST_F(IdentityClientTest, ARevokedSessionEndsAtTheNextRefresh) {
    auto client = makeClient();
    signIn(*client, QStringLiteral("+15550145"));
    // Has to be made before the sign-out, which also removes the stored session this client starts
    // from.
    auto other = makeClient(); // the same stored session, as a second process would see it
    ASSERT_TRUE(other->currentUser());
    EXPECT_FALSE(client->signOut()); // revokes the session's refresh tokens on the service
    std::vector<std::optional<UserRecord>> reports;
    auto listener =
        other->addStateDidChangeListener([&](const std::optional<UserRecord>& u) { reports.push_back(u); });
    // The revocation travels on its own; refresh until the service refuses: then the user is out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Forced, because an unforced request would be answered with the kept, still valid token
        // and would not show the revocation.
        const auto result = token(*other, true);
        return result.second.has_value();
    }, kDeadlineMs));
    EXPECT_FALSE(other->currentUser());
}

// The name and the e-mail are changed side by side, and their answers may come back in either
// order. Here the name's answer, made before the e-mail was set, is held back until the e-mail's
// has arrived: the late answer undoes nothing, now, on the service or after a restart.
TEST_F(IdentityClientTest, ALateProfileAnswerUndoesNoChangeAnsweredBeforeIt) {
    auto client = makeClient();
    signIn(*client, QStringLiteral("+15550146"));
    // Fetched before the fault is set, so that the test can ask the service about this user
    // directly while the client's own request is held.
    const auto idToken = token(*client, false).first;
    ASSERT_TRUE(idToken);
    // A count of 1 lets the name change use up the fault, so the e-mail change after it is not
    // held.
    ASSERT_EQ(
        backend
            .request("POST", "/test/faults",
                     R"({"pathPrefix":"/identity/v1/user","method":"PATCH","fault":"hold=5000","count":1})")
            .status,
        200);
    int answered = 0;
    std::optional<ServiceError> error;
    client->updateDisplayName(QStringLiteral("Ada Tester"), [&](std::optional<ServiceError> e) {
        // Keeps the first error: if the name change failed and the e-mail change then succeeded,
        // the failure would still be seen below.
        error = error ? error : e;
        ++answered;
    });
    // The e-mail change starts once the service has set the name (its answer is still held).
    const auto onService = [&](const char* member, const char* value) {
        // Asks the service itself, past the client's own copy of the user. A failed request or a
        // member that is not yet a string counts as not there yet, so the polling goes on.
        const auto user = backend.get("/identity/v1/user", backend::test::bearer(idToken->toStdString()));
        if (user.status != 200 || !user.document["user"][member].is_string())
            return false;
        return user.document["user"][member].get<std::string>() == value;
    };
    // Without this wait the e-mail could be set first. The name's late answer would then already
    // contain it, and the test would pass without trying the case it is about.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onService("displayName", "Ada Tester"); }, kDeadlineMs));
    client->updateEmail(QStringLiteral("ada@example.org"), [&](std::optional<ServiceError> e) {
        error = error ? error : e;
        ++answered;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, kDeadlineMs));
    ASSERT_FALSE(error) << error->description().toStdString();
    EXPECT_TRUE(onService("email", "ada@example.org"));
    const auto restarted = makeClient();
    // The running client shows what it holds in memory, the restarted one what was written to the
    // stored session; a late answer could spoil either.
    for (const IdentityClient* seen : {client.get(), restarted.get()}) {
        ASSERT_TRUE(seen->currentUser());
        EXPECT_EQ(seen->currentUser()->displayName, QStringLiteral("Ada Tester"));
        EXPECT_EQ(seen->currentUser()->email, QStringLiteral("ada@example.org"));
    }
}
