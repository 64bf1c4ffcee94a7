// The backend client against a scripted transport: common headers, the bearer-token exchange
// (remembered only after success, one re-exchange on a 401), and the send-once posts.
#include "FakeIdentity.h"
#include "PublisherOutcome.h"

#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

struct Sent {
    net::HttpRequest request;
    QByteArray header(const QByteArray& name) const {
        QList<QByteArray> values;
        for (const auto& [key, value] : request.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                values.append(value);
        return values.join(',');
    }
    bool has(const QByteArray& name) const {
        for (const auto& field : request.headers)
            if (field.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

struct Backend {
    rx::VirtualScheduler& scheduler;
    std::vector<Sent> sent;
    int exchanges = 0;
    int failExchanges = 0;          // the next n exchanges answer 503
    std::optional<QByteArray> refusedBearer; // favourites answer 401 to this bearer

    NetworkRequestManager::DataTaskFactory factory() {
        return [this](const net::HttpRequest& request) {
            return rx::AnyPublisher<net::HttpResponse, net::UrlError>::create(
                [this, request](rx::Subscriber<net::HttpResponse, net::UrlError> down) {
                    sent.push_back(Sent{request});
                    net::HttpResponse response = answer(request);
                    return scheduler.schedule([down, response] {
                        down.send(response);
                        down.complete(rx::Completion<net::UrlError>::finished());
                    });
                });
        };
    }

    net::HttpResponse answer(const net::HttpRequest& request) {
        net::HttpResponse r;
        const QString path = request.url.path();
        if (path.endsWith(QLatin1String("/authenticate"))) {
            if (failExchanges > 0) {
                --failExchanges;
                r.statusCode = 503;
                r.body = R"({"errors":[{"title":"Down","detail":"Try later"}]})";
                return r;
            }
            ++exchanges;
            r.statusCode = 200;
            r.body = "{\"jwtToken\":\"bearer-" + QByteArray::number(exchanges) + "\"}";
            return r;
        }
        if (path.endsWith(QLatin1String("/user/favourites"))) {
            const QByteArray auth = Sent{request}.header("Authorization");
            if (refusedBearer && auth.contains(*refusedBearer)) {
                r.statusCode = 401;
                r.body = R"({"errors":[{"title":"Unauthorised","detail":"expired"}]})";
            } else {
                r.statusCode = 200;
                r.body = R"({"favourites":[]})";
            }
            return r;
        }
        r.statusCode = 201;
        r.body = R"({"status":"received"})";
        return r;
    }

    int count(const QString& suffix) const {
        return static_cast<int>(std::count_if(
            sent.begin(), sent.end(), [&](const Sent& s) { return s.request.url.path().endsWith(suffix); }));
    }
};

struct NetworkManagerTest : ::testing::Test {
    void SetUp() override {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "pell"}, {"CFBundleShortVersionString", "4.1"}, {"CFBundleVersion", "87"}}));
        OrvelApi::setOriginForTesting(QStringLiteral("https://api.test"));
        setDeviceTimeZone(QTimeZone("Australia/Melbourne"));
    }
    void TearDown() override {
        Bundle::setMainForTesting(nullptr);
        OrvelApi::setOriginForTesting(std::nullopt);
        setDeviceTimeZone(QTimeZone());
    }

    NetworkManager& client(std::optional<net::HttpHeaders> extra = {},
                           NetworkManager::Device device = {QStringLiteral("ABCD-1"),
                                                            QStringLiteral("Desk 1")}) {
        manager = std::make_unique<NetworkManager>(
            std::make_shared<NetworkRequestManager>(backend.factory(), scheduler), userStore, identity, clock,
            scheduler, std::move(extra), std::move(device));
        return *manager;
    }

    void signIn() {
        identity.report(test::userWithDetails());
        scheduler.runUntilIdle();
        ASSERT_TRUE(userStore.isSignedIn());
    }

    template <class T>
    test::Outcome<T> run(const rx::AnyPublisher<T, AnyError>& publisher) {
        const auto recording = test::recordOutcome(publisher);
        scheduler.runUntilIdle();
        return *recording.outcome;
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.json")};
    rx::VirtualScheduler scheduler;
    FakeClock clock{QDateTime(QDate(2024, 6, 3), QTime(8, 30, 17), QTimeZone("Australia/Melbourne"))};
    NotificationCenter center;
    test::FakeIdentity identity{scheduler};
    UserStore userStore{identity, defaults, scheduler, center};
    Backend backend{scheduler, {}, 0, 0, std::nullopt};
    std::unique_ptr<NetworkManager> manager;
    ScopedPrintCapture capture;
};

} // namespace

TEST_F(NetworkManagerTest, CommonHeadersOnEveryRequest) {
    userStore.mainRouteId = QStringLiteral("J7");
    identity.report(test::userWithoutDetails(QStringLiteral("u9")));
    scheduler.runUntilIdle();
    NetworkManager& nm =
        client(net::HttpHeaders{{"client_id", "override"}, {"product", "other"}, {"userId", "x"}});
    run(nm.fetchPointOfInterestDetails(QStringLiteral("S1")));
    ASSERT_EQ(backend.sent.size(), 1u);
    const Sent& s = backend.sent[0];
    EXPECT_EQ(s.header("client_id"), "override") << "extra headers replace common ones";
    EXPECT_EQ(s.header("product"), "Wayloom") << "but never the product";
    EXPECT_EQ(s.header("deviceOS"), "iOS");
    EXPECT_EQ(s.header("buildVersion"), "4.1.87");
    EXPECT_EQ(s.header("recordedTimestamp"), "2024-06-03T08:30:00+10:00");
    EXPECT_EQ(s.header("deviceId"), "ABCD-1");
    EXPECT_EQ(s.header("deviceModel"), "Desk 1");
    EXPECT_EQ(s.header("sessionId"), userStore.sessionId->toUtf8());
    EXPECT_EQ(*userStore.sessionId, userStore.sessionId->toLower());
    EXPECT_EQ(s.header("userId"), "x");
    EXPECT_EQ(s.header("mainRouteId"), "J7");
    EXPECT_EQ(s.request.timeoutInterval, std::chrono::milliseconds(60s));

    // The tracking variant: real seconds, and the ids written after the extra headers.
    const net::HttpRequest tracking{QUrl(), "POST"};
    Sent t{tracking};
    t.request.headers = nm.makeHeaderForRouteTracking();
    EXPECT_EQ(t.header("recordedTimestamp"), "2024-06-03T08:30:17+10:00");
    EXPECT_EQ(t.header("userId"), "u9");
}

TEST_F(NetworkManagerTest, NoDeviceIdHeaderWithoutAnIdAndProductPerFlavour) {
    Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "Orvel"}}));
    NetworkManager& nm = client({}, {std::nullopt, QStringLiteral("Desk")});
    EXPECT_FALSE(Sent{net::HttpRequest{}}.has("x"));
    Sent s{net::HttpRequest{}};
    s.request.headers = nm.headers();
    EXPECT_FALSE(s.has("deviceId"));
    EXPECT_TRUE(s.has("product"));
    EXPECT_EQ(s.header("product"), "");
    EXPECT_EQ(s.header("buildVersion"), "0.0");
    for (const auto& [flavour, product] : std::vector<std::pair<const char*, const char*>>{
             {"orvel", "orvel"}, {"zelvi", "tessaly"}, {"pell", "Wayloom"}}) {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", flavour}}));
        s.request.headers = nm.headers();
        EXPECT_EQ(s.header("product"), QByteArray(product));
    }
}

TEST_F(NetworkManagerTest, SignedOutFavouritesFailWithoutSendingAnything) {
    identity.report(std::nullopt);
    scheduler.runUntilIdle();
    auto outcome = run(client().fetchFavourites());
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->isAPIError(APIError::Kind::unauthorized));
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_EQ(identity.tokenRequests, 0);
}

TEST_F(NetworkManagerTest, ExchangesOnceThenReusesTheBearerToken) {
    signIn();
    NetworkManager& nm = client();
    auto first = run(nm.fetchFavourites());
    ASSERT_TRUE(first.value) << (first.error ? first.error->description().toStdString() : "");
    ASSERT_EQ(backend.sent.size(), 2u);
    const Sent& exchange = backend.sent[0];
    EXPECT_EQ(exchange.request.method, "POST");
    EXPECT_TRUE(exchange.request.url.path().endsWith("/authenticate"));
    EXPECT_EQ(exchange.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(exchange.request.body).object();
    EXPECT_EQ(body.value("method").toString(), "maas-firebase");
    EXPECT_EQ(body.value("jwtToken").toString(), "id-token-1");
    EXPECT_EQ(backend.sent[1].header("Authorization"), "Bearer bearer-1");
    EXPECT_FALSE(capture.text().contains("id-token-1")) << "the ID token never reaches the log";
    EXPECT_FALSE(capture.text().contains("bearer-1"));

    auto second = run(nm.fetchFavourites());
    EXPECT_TRUE(second.value);
    EXPECT_EQ(backend.count("/authenticate"), 1);
    EXPECT_EQ(backend.count("/user/favourites"), 2);
    EXPECT_TRUE(capture.text().contains(QStringLiteral("🔑 Authentication Establised")));
}

TEST_F(NetworkManagerTest, ARefusedBearerTokenIsExchangedOnceMore) {
    signIn();
    NetworkManager& nm = client();
    ASSERT_TRUE(run(nm.fetchFavourites()).value);
    backend.refusedBearer = "bearer-1";
    auto retried = run(nm.fetchFavourites());
    EXPECT_TRUE(retried.value);
    EXPECT_EQ(backend.count("/authenticate"), 2);
    EXPECT_EQ(backend.sent.back().header("Authorization"), "Bearer bearer-2");

    // Refused again after the new exchange: the 401 reaches the caller, no third exchange.
    backend.refusedBearer = "bearer";
    const int before = backend.count("/user/favourites");
    auto refused = run(nm.fetchFavourites());
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->isAPIError(APIError::Kind::unauthorized));
    EXPECT_EQ(backend.count("/authenticate"), 3);
    EXPECT_EQ(backend.count("/user/favourites") - before, 2);
}

TEST_F(NetworkManagerTest, AFailedExchangeIsNotRemembered) {
    signIn();
    NetworkManager& nm = client();
    backend.failExchanges = 1;
    auto failed = run(nm.fetchFavourites());
    ASSERT_TRUE(failed.error && failed.error->apiError());
    EXPECT_EQ(failed.error->apiError()->status.statusCode, 503);
    EXPECT_EQ(backend.count("/user/favourites"), 0);
    auto next = run(nm.fetchFavourites());
    EXPECT_TRUE(next.value);
    EXPECT_EQ(backend.count("/authenticate"), 2) << "exchanged again instead of pairing with nothing";
    EXPECT_EQ(backend.exchanges, 1);
    EXPECT_EQ(backend.sent.back().header("Authorization"), "Bearer bearer-1");
}

TEST_F(NetworkManagerTest, SignOutForgetsTheBearerToken) {
    signIn();
    NetworkManager& nm = client();
    ASSERT_TRUE(run(nm.fetchFavourites()).value);
    identity.report(std::nullopt);
    scheduler.runUntilIdle();
    EXPECT_TRUE(run(nm.fetchFavourites()).error);
    identity.report(test::userWithDetails());
    scheduler.runUntilIdle();
    ASSERT_TRUE(run(nm.fetchFavourites()).value);
    EXPECT_EQ(backend.count("/authenticate"), 2) << "same ID token, but the cache was cleared";
}

TEST_F(NetworkManagerTest, UnwritableFavouritesFailBeforeAnyExchange) {
    signIn();
    std::vector<Favouritable> favourites{FavouriteAddress{QStringLiteral("Home"), FavouriteType::home, 1,
                                                          QString(), QStringLiteral("1 Abbott St"),
                                                          Coordinate{qQNaN(), 1, -1, -1}}};
    auto outcome = run(client().saveFavourites(favourites));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->isAPIError(APIError::Kind::badData));
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(NetworkManagerTest, SavesFavouritesWithTheJsonContentType) {
    signIn();
    std::vector<Favouritable> favourites{FavouriteAddress{QStringLiteral("Home"), FavouriteType::home, 1,
                                                          QString(), QStringLiteral("1 Abbott St"),
                                                          Coordinate{-37.8, 144.9, -1, -1}}};
    ASSERT_TRUE(run(client().saveFavourites(favourites)).value);
    const Sent& put = backend.sent.back();
    EXPECT_EQ(put.request.method, "PUT");
    EXPECT_EQ(put.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(QJsonDocument::fromJson(put.request.body).array().size(), 1);
}

TEST_F(NetworkManagerTest, FeedbackWithoutATripFailsWithoutSending) {
    auto outcome = run(client().feedback(4, QStringLiteral("OK"), QString()));
    ASSERT_TRUE(outcome.error && outcome.error->apiError());
    EXPECT_EQ(outcome.error->apiError()->kind, APIError::Kind::invalidURL);
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(NetworkManagerTest, PostsAreSentOnceAtCallTimeAndReplayedToLateSubscribers) {
    userStore.mainRouteId = QStringLiteral("J1");
    NetworkManager& nm = client();
    auto dropped = nm.feedback(5, QStringLiteral("ROUTE_UNSAFE"), QStringLiteral("dark"));
    (void)dropped;
    auto publisher = nm.trackUserLocation(
        LocationBatch{QStringLiteral("J1"), QStringLiteral("R1"), 2, {QJsonObject{{"a", 1}}}});
    EXPECT_EQ(backend.sent.size(), 2u) << "sent at call time, before anyone subscribes";
    scheduler.runUntilIdle();
    auto late = run(publisher);
    EXPECT_EQ(late.value, QByteArray(R"({"status":"received"})"));
    auto again = run(publisher);
    EXPECT_TRUE(again.value);
    EXPECT_EQ(backend.sent.size(), 2u);
    const Sent& feedback = backend.sent[0];
    EXPECT_TRUE(feedback.request.url.path().endsWith("/routes/J1/feedback"));
    EXPECT_EQ(feedback.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(backend.sent[1].request.body).object();
    EXPECT_EQ(body.value("routeId").toString(), "R1");
    EXPECT_EQ(body.value("rerouteIndex").toInt(), 2);
    EXPECT_EQ(body.value("breadcrumbs").toArray().size(), 1);
}

TEST_F(NetworkManagerTest, JourneySearchNeedsATimeAndMapsTheProfile) {
    NetworkManager& nm = client();
    const Coordinate a{-37.83, 144.944, -1, -1};
    const Coordinate b{-37.795, 144.979, -1, -1};
    auto none = run(nm.searchJourneyPlanner(a, b, QStringLiteral("all"), std::nullopt, std::nullopt,
                                            SortType::sortByFastest));
    ASSERT_TRUE(none.error && none.error->apiError());
    EXPECT_EQ(none.error->apiError()->kind, APIError::Kind::invalidURL);
    EXPECT_TRUE(backend.sent.empty());

    auto outcome = nm.searchJourneyPlanner(
        a, b, QStringLiteral("walk"), std::nullopt,
        QDateTime(QDate(2024, 6, 3), QTime(9, 0), QTimeZone("Australia/Melbourne")), SortType::sortBySafest);
    run(outcome);
    ASSERT_EQ(backend.sent.size(), 1u);
    const QString query = backend.sent[0].request.url.query(QUrl::FullyEncoded);
    EXPECT_TRUE(query.contains("arriveBy=2024-06-03T09:00:00%2B10:00&")) << query.toStdString();
    EXPECT_FALSE(query.contains("departAt="));
    EXPECT_TRUE(query.contains("profile=maas_quietest"));
}

TEST_F(NetworkManagerTest, TimetablePathThatIsNoAddressFailsWithTheText) {
    auto outcome = run(client().fetchDepartureTimetable(QStringLiteral("/runs/T 1")));
    ASSERT_TRUE(outcome.error && outcome.error->apiError());
    EXPECT_EQ(outcome.error->apiError()->kind, APIError::Kind::invalidURL);
    EXPECT_EQ(outcome.error->apiError()->urlString, QStringLiteral("https://api.test/api/runs/T 1"));
    EXPECT_TRUE(backend.sent.empty());
}
