// The backend client against a real sample backend started in-process on ephemeral ports, over
// HTTPS pinned to the generated key: every endpoint, the identity flow with the token exchange,
// the version gate, a wrong pin, and the backend's fault modes.
#include "SampleBackendClient.h"
#include "PublisherOutcome.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/model/Favourites.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::backend::test::RunningBackend;

namespace {

// Limit in milliseconds for one wait. qWaitFor() returns as soon as its condition holds, so a
// passing run does not spend it.
constexpr int kDeadlineMs = 30000;

// Turns a publisher into a plain result: records its outcome and runs the event loop until it
// completes, which lets answers scheduled on the main loop arrive. A timeout is only an EXPECT
// failure and returns the outcome as it stands, so callers assert on value or error before they
// read it.
template <class T>
orvel::test::Outcome<T> await(const rx::AnyPublisher<T, AnyError>& publisher) {
    const auto recording = orvel::test::recordOutcome(publisher);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recording.outcome->completed; }, kDeadlineMs));
    return *recording.outcome;
}

// Port 0 lets the system choose a free port, so parallel runs do not collide. The default minimum
// of 1.0 equals the app version set in SetUp(), so the version gate passes unless a case asks
// otherwise.
backend::BackendOptions options(std::vector<std::string> denylist = {}, std::string minVersion = "1.0") {
    backend::BackendOptions o;
    o.flavour = "orvel";
    o.testMode = true;
    o.httpPort = 0;
    o.denylist = std::move(denylist);
    o.minVersion = std::move(minVersion);
    return o;
}

using App = orvel::test::SampleBackendClient;

// Runs the cases as version 1.0, build 1. The main bundle is static state, so TearDown() resets it
// for whichever test follows. The capture collects printed log text, which several cases search to
// learn what the client did without a hook into it.
struct BackendE2E : ::testing::Test {
    void SetUp() override {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    }
    void TearDown() override { Bundle::setMainForTesting(nullptr); }
    ScopedPrintCapture capture;
};

const Coordinate kCentre{-37.81245, 144.95951, -1, -1};

} // namespace

// Calls the endpoints in one session against one backend. Most calls only need a decoded value;
// the run timetable needs data from the departures before it, and the feedback and location calls
// are checked again in what the backend stored.
TEST_F(BackendE2E, EveryEndpoint) {
    RunningBackend backend(options());
    App app(backend);
    NetworkManager& nm = *app.manager;

    auto config = await(nm.fetchLaunchConfiguration());
    // A timeout leaves both value and error empty, so the message tests error before reading it.
    ASSERT_TRUE(config.value) << (config.error ? config.error->description().toStdString() : "");
    EXPECT_EQ(config.value->ios.minVersion, "1.0");

    EXPECT_TRUE(
        await(nm.fetchPointsOfInterest(std::nullopt, kCentre.latitude, kCentre.longitude, 800, 15)).value);
    auto details = await(nm.fetchPointOfInterestDetails(QStringLiteral("S0004")));
    ASSERT_TRUE(details.value);
    EXPECT_TRUE(details.value->contains("FeatureCollection"));

    auto departures = await(nm.fetchScheduledDepartures(QStringLiteral("S0004"), {}, 20));
    ASSERT_TRUE(departures.value) << departures.error->description().toStdString();
    ASSERT_FALSE(departures.value->departures.empty());
    // The address of the run comes out of the departures answer, so the list and its first entry
    // are asserted before they are dereferenced.
    ASSERT_TRUE(departures.value->departures[0].runUri);
    auto run = await(nm.fetchDepartureTimetable(*departures.value->departures[0].runUri));
    ASSERT_TRUE(run.value) << run.error->description().toStdString();

    // The first corner is the north-east one and the second the south-west one: -37.79 lies north
    // of -37.83, and 144.98 east of 144.93.
    const OrvelApi::Bounds bounds{{-37.79, 144.98, -1, -1}, {-37.83, 144.93, -1, -1}};
    EXPECT_TRUE(await(nm.fetchPOIParking(std::nullopt, std::nullopt, kCentre.latitude, kCentre.longitude, 0,
                                         bounds, 15, 0))
                    .value);
    // The time is handed over already percent-encoded: %2B stands for the plus of the +10:00
    // offset, since a bare plus in a query can be read as a space.
    EXPECT_TRUE(await(nm.fetchPOIParkingDetails(QStringLiteral("CP001"), QStringLiteral("off_street"),
                                                QStringLiteral("2024-06-03T10:00:00%2B10:00"), std::nullopt,
                                                kCentre.latitude, kCentre.longitude))
                    .value);
    EXPECT_TRUE(await(nm.searchDestinationsData(QStringLiteral("state library"), kCentre)).value);
    // Left unescaped, the ampersand would end the value after "A" and start a second parameter
    // "B".
    EXPECT_TRUE(await(nm.searchDestinationsData(QStringLiteral("A&B=C+D?"), std::nullopt)).value)
        << "unsafe characters stay inside the query value";
    EXPECT_TRUE(await(nm.searchPlaceData(kCentre)).value);

    // The zone is named so that the departure time does not depend on the machine's own zone:
    // 08:30 in Melbourne on 3 June is +10:00, or 22:30 UTC the day before.
    auto journeys = await(nm.searchJourneyPlanner(
        Coordinate{-37.83, 144.944, -1, -1}, Coordinate{-37.795, 144.979, -1, -1}, QStringLiteral("bicycle"),
        QDateTime(QDate(2024, 6, 3), QTime(8, 30), QTimeZone("Australia/Melbourne")), std::nullopt,
        SortType::sortBySafest));
    ASSERT_TRUE(journeys.value) << journeys.error->description().toStdString();

    // feedback() takes no route, so the route has to be in the user store before the call; the
    // backend is asked below for feedback filed under this same id.
    app.userStore->mainRouteId = QStringLiteral("J123");
    // Nobody subscribes to the returned publisher. The request has to start with the call itself,
    // not with a subscription.
    auto dropped = nm.feedback(5, QStringLiteral("ROUTE_UNSAFE"), QStringLiteral("dark underpass"));
    (void)dropped;
    // The subscription comes only with the await() below, after the call has returned, and it must
    // still receive the outcome.
    auto crumbs = nm.trackUserLocation(LocationBatch{
        QStringLiteral("J123"),
        QStringLiteral("J123"),
        0,
        {QJsonObject{
            {"recordedTimestamp", "2024-06-03T08:30:12+10:00"},
            {"location", QJsonObject{{"latitude", -37.81}, {"longitude", 144.96}, {"gpsQualityHdop", 5}}}}}});
    auto late = await(crumbs);
    EXPECT_TRUE(late.value) << late.error->description().toStdString();
    // With no subscriber there is no completion to wait for, so the backend's own record is polled
    // until the reason code shows up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return backend.get("/test/feedback?routeId=J123").body.find("ROUTE_UNSAFE") != std::string::npos;
        },
        kDeadlineMs))
        << "the dropped feedback is still sent";
    // Searching the dumped text shows that the nested field arrived, wherever the backend keeps it
    // in its record.
    EXPECT_EQ(backend.get("/test/breadcrumbs?routeId=J123").document.dump().find("gpsQualityHdop") !=
                  std::string::npos,
              true);
    EXPECT_EQ(backend.get("/test/feedback?routeId=J123").document.dump().find("dark underpass") !=
                  std::string::npos,
              true);

    // A log without a client_secret entry passes; a log that has one must contain the masked form.
    EXPECT_FALSE(capture.text().contains(QStringLiteral("client_secret: ")) &&
                 !capture.text().contains(QStringLiteral("client_secret: ***")));
}

// Follows one user through the states in order: unknown, number verified, signed in without
// details, details complete, signed out. Later steps depend on earlier ones, so the transitions
// are ASSERTs and a failed one ends the test instead of causing a string of follow-up failures.
TEST_F(BackendE2E, PhoneSignInProfileFavouritesAndSignOut) {
    RunningBackend backend(options());
    App app(backend);
    UserStore& store = *app.userStore;
    std::vector<bool> requiresSignIn;
    // Keeps the whole sequence of published values, so the checks below can tell a single request
    // for sign-in from a repeated one.
    auto sheet = UserStore::requiresSignInPublisher().sink([&](bool v) { requiresSignIn.push_back(v); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.hasInitialised(); }, kDeadlineMs))
        << "nobody signed in yet";

    store.verifyPhoneNumber(QStringLiteral("+15550142"));
    // Waits for the flag to drop rather than for success, so a refused number also ends the wait
    // and then fails on the next line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isVerifyingPhoneNumber(); }, kDeadlineMs));
    ASSERT_TRUE(store.hasVerifiedPhoneNumber());
    EXPECT_TRUE(app.defaults.string(QLatin1String(IdentityProvider::verificationIdKey)));

    store.signInWithCredentials(QStringLiteral("123456"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.isSignedIn(); }, kDeadlineMs));
    // A sign-in by phone brings no name or email, so the details are incomplete and the sheet is
    // asked for once. Comparing the whole vector also rules out a second true.
    EXPECT_FALSE(store.hasRequiredUserDetails());
    EXPECT_EQ(requiresSignIn, std::vector<bool>{true}) << "create-account step";

    store.updateUserProfile(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    // Waits for the details and for the end of the update, so the calls that follow do not overlap
    // with a profile change still in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.hasRequiredUserDetails() && !store.isUpdatingProfile(); },
                                kDeadlineMs));
    EXPECT_EQ(store.user.get()->displayName, QStringLiteral("Ada"));
    EXPECT_EQ(requiresSignIn.back(), false);

    // The favourites: the first call exchanges the ID token, the second reuses the bearer token.
    NetworkManager& nm = *app.manager;
    std::vector<Favouritable> favourites{FavouriteAddress{QStringLiteral("Home"), FavouriteType::home, 1,
                                                          QString(), QStringLiteral("1 Abbott Street"),
                                                          Coordinate{-37.81, 144.95, -1, -1}}};
    auto saved = await(nm.saveFavourites(favourites));
    ASSERT_TRUE(saved.value) << saved.error->description().toStdString();
    auto fetched = await(nm.fetchFavourites());
    ASSERT_TRUE(fetched.value);
    // The session store's forced refresh may have brought a new ID token meanwhile, which is
    // exchanged once; from then on the bearer token is reused.
    const int exchanges = capture.text().count(QStringLiteral("🔑 Are you the gate keeper? 👻"));
    // Both counts are baselines taken after the save and the first fetch. One more fetch must add
    // exactly one reuse line and no exchange line: with 1 exchange and 1 reuse so far, the log
    // must end at 1 and 2.
    const int reused = capture.text().count(QStringLiteral("🔑 Authentication Establised"));
    ASSERT_TRUE(await(nm.fetchFavourites()).value);
    // Decodes the favourites of the first fetch; a size of one shows that the saved entry came
    // back once.
    auto decoded = decodeFavouritableResults(*fetched.value);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.value().size(), 1u);
    EXPECT_GE(exchanges, 1);
    // The searched texts must match the log lines letter for letter, spelling included, or the
    // counts would stay at zero.
    EXPECT_EQ(capture.text().count(QStringLiteral("🔑 Are you the gate keeper? 👻")), exchanges);
    EXPECT_EQ(capture.text().count(QStringLiteral("🔑 Authentication Establised")), reused + 1);

    // A new process of the same app on the same stored session knows the user at once.
    {
        // Shares only the stored defaults, transport and clock with the first client. No event
        // loop turn runs before currentUser() is read, so the session has to be restored by the
        // time the constructor returns.
        identity::IdentityClient restarted(app.http, QUrl(app.origin + "/identity/v1"),
                                           identity::IdentityOptions{"key", "orvel-sample", "/identity/v1"},
                                           app.defaults, app.clock, rx::MainLoopScheduler::shared());
        ASSERT_TRUE(restarted.currentUser());
        EXPECT_EQ(restarted.currentUser()->displayName, QStringLiteral("Ada"));
    }

    // Signing out also has to remove the stored verification id, and an authorised call made
    // afterwards must come back as unauthorized instead of going out on the earlier bearer token.
    app.provider->logout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isSignedIn(); }, kDeadlineMs));
    EXPECT_FALSE(app.defaults.string(QLatin1String(IdentityProvider::verificationIdKey)));
    auto refused = await(nm.fetchFavourites());
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->isAPIError(APIError::Kind::unauthorized));
}

// The app is version 1.0 with build 1, compared as 1.0.1. The denylist entry "1.0.1" therefore
// blocks it, a minimum of 9.0 is too high for it, and the entry "1.0" does not match and lets it
// pass.
TEST_F(BackendE2E, VersionGateOfTheBackend) {
    struct Case {
        std::vector<std::string> denylist;
        std::string minVersion;
        std::optional<ConfigurationFailureReason> reason;
    };
    for (const Case& c : std::vector<Case>{{{"1.0.1"}, "1.0", ConfigurationFailureReason::disallowedVersion},
                                           {{}, "9.0", ConfigurationFailureReason::versionToLow},
                                           {{"1.0"}, "1.0", std::nullopt}}) {
        // The gate values are start-up options of the backend, so the cases cannot share one.
        RunningBackend backend(options(c.denylist, c.minVersion));
        App app(backend);
        LaunchConfigurationStore store(*app.manager, QStringLiteral("1.0"), QStringLiteral("1"),
                                       rx::MainLoopScheduler::shared());
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.hasCompleted.get(); }, kDeadlineMs));
        // A refused version is an answer and not a failure: error stays empty, and only the reason
        // and meetsRequirements tell the cases apart.
        EXPECT_FALSE(store.error) << store.error->description().toStdString();
        EXPECT_EQ(store.requirementFailureReason, c.reason);
        EXPECT_EQ(store.meetsRequirements, !c.reason.has_value());
    }
}

// Sends a request through a client with a wrong pin and then one through the app's own client, to
// show that the backend is reachable and the pin alone made the first one fail.
TEST_F(BackendE2E, AWrongPinFailsAndRaisesTheUpdateCaseOnlyThen) {
    RunningBackend backend(options());
    App app(backend);
    struct WrongKey final : PublicKeyHashProvider {
        // Valid base64 of 32 equal bytes: it has the form of a key hash but does not match the
        // backend's key.
        QStringList allowedKeys() override { return {QString(QByteArray(32, 'x').toBase64())}; }
    } wrong;
    net::HttpClient pinnedWrong;
    // Trusts the generated certificate, so the ordinary certificate check passes and only the pin
    // is left to refuse the connection. Without this the request would fail for the wrong reason.
    for (const QSslCertificate& c :
         QSslCertificate::fromPath(QStringLiteral(ORVEL_BINARY_DIR "/sample-backend/tls/cert.pem")))
        pinnedWrong.addTrustedCertificate(QStringLiteral("127.0.0.1"), c);
    installCertificatePinning(pinnedWrong, QStringLiteral("127.0.0.1"), wrong);
    NetworkRequestManager runner(pinnedWrong, rx::MainLoopScheduler::shared());
    auto failed =
        await(runner.request(net::HttpRequest(QUrl(app.origin + "/api/app-config?flavour=orvel")), 0));
    ASSERT_TRUE(failed.error && failed.error->urlError())
        << (failed.error ? failed.error->description().toStdString() : "no error");
    // A pin mismatch reaches callers as a cancelled request, which this predicate has to
    // recognise.
    EXPECT_TRUE(failed.error->isCancelledURLError());

    // The right pin loads; a cancelled request is no failure worth an alert.
    EXPECT_TRUE(await(app.manager->fetchLaunchConfiguration()).value);
    // The cancelled kind alone is not enough: this one, built by hand with the text "replaced",
    // must answer false, while the pin failure above answers true.
    EXPECT_FALSE(AnyError(net::UrlError(net::UrlError::Kind::cancelled, QStringLiteral("replaced")))
                     .isCancelledURLError());
    EXPECT_FALSE(
        AnyError(net::UrlError(net::UrlError::Kind::timedOut, QStringLiteral("slow"))).isCancelledURLError());
    EXPECT_FALSE(AnyError(APIError::statusCodeError({503, {}, {}})).isCancelledURLError());
}

// Checks that transport, status and decoding failures stay distinguishable once they are wrapped
// in AnyError. A dropped or truncated connection is a URL error, a malformed body a decode error,
// and a status code an API error.
TEST_F(BackendE2E, FaultModesComeBackAsErrors) {
    RunningBackend backend(options());
    struct Case {
        const char* fault;
        std::function<bool(const AnyError&)> expected;
    };
    const std::vector<Case> cases{
        {"status=503",
         [](const AnyError& e) {
             // The message must be present as well as the code, so the text of the error answer is
             // not lost on the way.
             return e.apiError() && e.apiError()->status.statusCode == 503 &&
                    e.apiError()->status.message.has_value();
         }},
        {"status=401", [](const AnyError& e) { return e.isAPIError(APIError::Kind::unauthorized); }},
        {"malformed", [](const AnyError& e) { return e.decodeError() != nullptr; }},
        {"drop", [](const AnyError& e) { return e.urlError() != nullptr; }},
        {"truncate", [](const AnyError& e) { return e.urlError() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The fault travels as a request header given to this app, so the backend itself keeps no
        // fault between cases and one instance serves the whole table.
        App app(backend, net::HttpHeaders{{"X-Orvel-Fault", c.fault}});
        auto config = await(app.manager->fetchLaunchConfiguration());
        ASSERT_TRUE(config.error);
        EXPECT_TRUE(c.expected(*config.error)) << config.error->description().toStdString();
        // A second endpoint with another answer type shows that the mapping of errors is not tied
        // to one decoder.
        auto timetable = await(app.manager->fetchScheduledDepartures(QStringLiteral("S0004"), {}, 5));
        ASSERT_TRUE(timetable.error);
        EXPECT_TRUE(c.expected(*timetable.error)) << timetable.error->description().toStdString();
    }
}

// An answer far longer than its kind allows, announced up front or without end, is read no
// further than the cap: a bad answer at once, not fetched again, and what the backend could send
// of it before the app hung up stays far below its length (the cap, 32 MiB, and what the sockets
// buffer). The next fetch, the screen's retry, goes through.
TEST_F(BackendE2E, AnAnswerPastItsSizeCapIsABadAnswerReadNoFurther) {
    RunningBackend backend(options());
    // The first fault announces 400,000,000 bytes, so the length alone gives it away; the second
    // names no end, so only counting what arrives can stop it.
    for (const char* fault : {"oversize=400000000", "endless"}) {
        SCOPED_TRACE(fault);
        // The counter runs on across both faults, so the amount for one of them is the difference
        // from this value.
        const std::uint64_t before = backend.paddingSent();
        {
            // The inner block destroys the failing app, and its connections with it, before the
            // healthy one starts and the counter is read again.
            App failing(backend, net::HttpHeaders{{"X-Orvel-Fault", fault}});
            const auto stops = await(failing.manager->fetchPointsOfInterest(
                QStringLiteral("all"), kCentre.latitude, kCentre.longitude, 800, 15));
            ASSERT_TRUE(stops.error);
            EXPECT_TRUE(stops.error->isAPIError(APIError::Kind::badResponse))
                << stops.error->description().toStdString();
            // The client's log is the evidence here: a repeated fetch would have left this word in
            // it.
            EXPECT_FALSE(capture.text().contains(QStringLiteral("retryWithDelay"))) << "fetched again";
        }
        App healthy(backend);
        EXPECT_FALSE(await(healthy.manager->fetchPointsOfInterest(QStringLiteral("all"), kCentre.latitude,
                                                                  kCentre.longitude, 800, 15))
                         .error);
        // 64u << 20 is 67,108,864 bytes, twice the cap. That leaves room for the socket buffers
        // and is still about a sixth of the announced 400,000,000.
        EXPECT_LT(backend.paddingSent() - before, 64u << 20) << "bytes sent before the app hung up";
    }
}

// Runs the store against the real client: one failed fetch, then a network event that must lead to
// a second fetch without anybody calling retryFetch().
TEST_F(BackendE2E, ConfigurationRecoversAfterAFailedFetch) {
    RunningBackend backend(options());
    App app(backend);
    // Planted before the store exists, because the store fetches as soon as it is built. With a
    // count of 1 the first fetch uses the fault up and the second gets a normal answer.
    backend.request("POST", "/test/faults",
                    R"({"pathPrefix":"/api/app-config","fault":"status=503","count":1})");
    // Stands in for the system's network watcher, so the test decides when the network is reported
    // as available.
    rx::PassthroughSubject<net::NetworkPath> paths;
    LaunchConfigurationStore store(*app.manager, QStringLiteral("1.0"), QStringLiteral("1"),
                                   rx::MainLoopScheduler::shared(), paths);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.hasCompleted.get(); }, kDeadlineMs));
    ASSERT_TRUE(store.error);
    paths.send(net::NetworkPath{net::PathStatus::satisfied, net::InterfaceType::wired});
    // hasCompleted was already true after the failure, so meetsRequirements is part of the
    // condition; it turns true only with a loaded document.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return store.hasCompleted.get() && store.meetsRequirements; }, kDeadlineMs));
    EXPECT_FALSE(store.error);
}
