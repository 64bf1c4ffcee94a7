// Backend addresses (with unsafe characters kept out of their places) and the replayable
// request line with its secrets hidden.
#include "app/backend/OrvelApi.h"
#include "app/common/Bundle.h"
#include "platform/net/HttpRequest.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
struct OriginFixture : ::testing::Test {
    void SetUp() override {
        OrvelApi::setOriginForTesting(QStringLiteral("https://api.test:8443"));
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "zelvi"}}));
    }
    void TearDown() override {
        OrvelApi::setOriginForTesting(std::nullopt);
        Bundle::setMainForTesting(nullptr);
    }
};
using OrvelApiTest = OriginFixture;

const Coordinate kFrom{-33.865231, 151.2093, -1, -1};
const Coordinate kTo{-33.9, 151.25, -1, -1};
} // namespace

TEST_F(OrvelApiTest, BuildsEveryAddress) {
    const QString b = QStringLiteral("https://api.test:8443/api");
    const OrvelApi::Bounds bounds{{-33.8, 151.3, -1, -1}, {-33.9, 151.1, -1, -1}};
    const std::vector<std::pair<QString, QString>> cases{
        {OrvelApi::appConfigUrl(), b + "/app-config?flavour=zelvi"},
        {OrvelApi::pointsOfInterestUrl(std::nullopt, -33.865231, 151.2093, 800, 14),
         b + "/points-of-interest?type=all&location=-33.86523,151.20930&radius=800&zoom=14.0"},
        {OrvelApi::pointsOfInterestUrl(QStringLiteral("tram_stop"), 1, 2, 5, 13.5, 50),
         b + "/points-of-interest?type=tram_stop&location=1.00000,2.00000&radius=5&zoom=13.5&limit=50.0"},
        {OrvelApi::pointOfInterestDetailsUrl(QStringLiteral("S1")), b + "/points-of-interest/S1"},
        {OrvelApi::pointOfInterestDeparturesUrl(QStringLiteral("S1"), {}, 20),
         b + "/points-of-interest/S1/departures?limit=20"},
        {OrvelApi::pointOfInterestDeparturesUrl(QStringLiteral("S1"), {"a", "b"}, 20),
         b + "/points-of-interest/S1/departures?routes=a,b&limit=20"},
        {OrvelApi::pOIParkingUrl(std::nullopt, std::nullopt, 1, 2, 0, bounds, 14.7, std::nullopt, 0.9),
         b + "/parking/"
             "locations?type=parking&location=1.00000,2.00000&bound.north=-33.80000&bound.east=151.30000"
             "&bound.south=-33.90000&bound.west=151.10000&zoom=14"},
        {OrvelApi::pOIParkingUrl(QStringLiteral("2024-06-03T10:00:00%2B10:00"), QStringLiteral("E"), 1, 2,
                                 300, bounds, 15, 10, 2),
         b + "/parking/"
             "locations?type=parking&location=1.00000,2.00000&bound.north=-33.80000&bound.east=151.30000"
             "&bound.south=-33.90000&bound.west=151.10000&zoom=15&radius=300&arriveBy=2024-06-03T10:00:00%"
             "2B10:00"
             "&departAt=E&limit=10.0&vehicleHeight=2.0"},
        {OrvelApi::pOIParkingDetailsUrl(QStringLiteral("CP1"), QStringLiteral("off_street"), std::nullopt,
                                        QStringLiteral("E"), std::nullopt, std::nullopt),
         b + "/parking/locations/off_street/CP1?departAt=E"},
        {OrvelApi::pOIParkingDetailsUrl(QStringLiteral("CP1"), QStringLiteral("off_street"), std::nullopt,
                                        std::nullopt, 1.0, 2.0),
         b + "/parking/locations/off_street/CP1?location=1.00000,2.00000"},
        {OrvelApi::pOIParkingDetailsUrl(QStringLiteral("CP1"), QStringLiteral("off_street"),
                                        QStringLiteral("S"), QStringLiteral("E"), 1.0, 2.0),
         b + "/parking/locations/off_street/CP1?arriveBy=S&departAt=E&location=1.00000,2.00000"},
        {OrvelApi::pOIParkingDetailsUrl(QStringLiteral("CP1"), QStringLiteral("off_street"), std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt),
         b + "/parking/locations/off_street/CP1"},
        {OrvelApi::locationSearch(QStringLiteral("state library"), std::nullopt),
         b + "/places/search?location=&query=state%20library"},
        {OrvelApi::placeSearch(kFrom), b + "/places/at?location=-33.86523,151.20930"},
        {OrvelApi::journeySearch(kFrom, kTo, QStringLiteral("public_transport,bicycle"),
                                 QStringLiteral("2024-06-03T08:30:00+10:00"), std::nullopt,
                                 QStringLiteral("maas_quietest")),
         b + "/journeys?from=-33.86523,151.20930&to=-33.90000,151.25000&departAt=2024-06-03T08:30:00%2B10:00"
             "&favourPaths=paths&profile=maas_quietest&transportTypes=public_transport,bicycle"},
        {OrvelApi::locationTracking(QStringLiteral("J1")), b + "/routes/J1/locations"},
        {OrvelApi::feedback(QStringLiteral("J1")), b + "/routes/J1/feedback"},
        {OrvelApi::authenticateUrl(), b + "/authenticate"},
        {OrvelApi::favouritesUrl(), b + "/user/favourites"},
    };
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(built, expected);
}

TEST_F(OrvelApiTest, UnsafeCharactersCannotChangeTheAddress) {
    const QString b = QStringLiteral("https://api.test:8443/api");
    const std::vector<std::pair<QString, QString>> cases{
        {OrvelApi::locationSearch(QStringLiteral("A&B=C+D?E#F/G"), std::nullopt),
         b + "/places/search?location=&query=A%26B%3DC%2BD%3FE%23F%2FG"},
        {OrvelApi::locationSearch(QStringLiteral("Café 1"), std::nullopt),
         b + "/places/search?location=&query=Caf%C3%A9%201"},
        {OrvelApi::pointOfInterestDetailsUrl(QStringLiteral("../x?y#z")),
         b + "/points-of-interest/..%2Fx%3Fy%23z"},
        {OrvelApi::pointOfInterestDeparturesUrl(QStringLiteral("S/1"), {"a,b", "c&d"}, 5),
         b + "/points-of-interest/S%2F1/departures?routes=a%2Cb,c%26d&limit=5"},
        {OrvelApi::locationTracking(QStringLiteral("J 1/2")), b + "/routes/J%201%2F2/locations"},
        {OrvelApi::pOIParkingDetailsUrl(QStringLiteral("CP1"), QStringLiteral("off/street"),
                                        QStringLiteral("a+b&c=d"), std::nullopt, std::nullopt, std::nullopt),
         b + "/parking/locations/off%2Fstreet/CP1?arriveBy=a%2Bb%26c%3Dd"},
    };
    for (const auto& [built, expected] : cases) {
        EXPECT_EQ(built, expected);
        EXPECT_TRUE(OrvelApi::parseUrl(built).has_value()) << built.toStdString();
    }
}

TEST_F(OrvelApiTest, ParsesOnlyLoadableAddresses) {
    EXPECT_TRUE(OrvelApi::parseUrl(QStringLiteral("https://api.test:8443/api/runs/T1_0")));
    EXPECT_FALSE(OrvelApi::parseUrl(QStringLiteral("https://api.test:8443/api/runs/T 1")));
    EXPECT_FALSE(OrvelApi::parseUrl(QStringLiteral("https://api.test:8443/api/%zz")));
    EXPECT_FALSE(OrvelApi::parseUrl(QStringLiteral("/api/x")));
    EXPECT_FALSE(OrvelApi::parseUrl(QStringLiteral("file:///etc/passwd")));
}

TEST_F(OrvelApiTest, ZoomThatIsNotFiniteIsClampedNotConverted) {
    const OrvelApi::Bounds bounds{};
    EXPECT_TRUE(OrvelApi::pOIParkingUrl(std::nullopt, std::nullopt, 0, 0, 0, bounds, qQNaN(), std::nullopt, 0)
                    .contains(QStringLiteral("&zoom=0")));
    EXPECT_TRUE(OrvelApi::pOIParkingUrl(std::nullopt, std::nullopt, 0, 0, 0, bounds, 1e300, std::nullopt, 0)
                    .contains(QStringLiteral("&zoom=9000000000000000000")));
}

TEST(RequestDescription, CompactAndPrettyFormsWithSecretsHidden) {
    net::HttpRequest plain(QUrl(QStringLiteral("https://h/api/x")));
    EXPECT_EQ(cURL(plain), QStringLiteral("curl -X GET 'https://h/api/x' "));

    net::HttpRequest request(QUrl(QStringLiteral("https://h/api/authenticate")), "POST");
    request.setHeader("client_id", "id123");
    request.setHeader("client_secret", "s3cr3t");
    request.addHeader("Authorization", "Bearer eyJhbGciOi.secret.sig");
    request.body = R"({
    "jwtToken" : "eyJ.id.token",
    "method" : "maas-firebase"
})";
    const QString compact = cURL(request);
    EXPECT_EQ(compact, QStringLiteral("curl -X POST 'https://h/api/authenticate' -H 'client_id: id123' "
                                      "-H 'client_secret: ***' -H 'Authorization: Bearer ***' --data '{\n"
                                      "    \"jwtToken\" : \"***\",\n    \"method\" : \"maas-firebase\"\n}'"));
    for (const char* secret : {"s3cr3t", "eyJhbGciOi", "eyJ.id.token"})
        EXPECT_FALSE(compact.contains(QLatin1String(secret))) << secret;

    const QString pretty = cURL(request, true);
    EXPECT_TRUE(
        pretty.startsWith(QStringLiteral("curl --request POST \\\n--url 'https://h/api/authenticate' \\\n")));
    EXPECT_TRUE(pretty.contains(QStringLiteral("--header 'client_secret: ***' \\\n")));
}

// The log line never pins the traveller down or names them: positions to about 100 m, no search
// text, no breadcrumb positions, no phone, name or e-mail; what is not personal stays as sent.
TEST(RequestDescription, PersonalDataIsRoundedOrLeftOut) {
    struct Case {
        const char* url;
        QByteArray body;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    const std::vector<Case> cases = {
        {"https://h/api/places/search?location=-37.81245,144.95951&query=12%20Kim%20Street",
         {},
         {"location=-37.812,144.960&query=***"},
         {"81245", "95951", "Kim"}},
        {"https://h/api/journeys?from=-37.830017,144.944&to=-37.795391,144.979888&transportTypes=walk",
         {},
         {"from=-37.830,144.944&to=-37.795,144.980&transportTypes=walk"},
         {"830017", "795391", "979888"}},
        {"https://h/api/routes/J1/locations",
         R"({"routeId":"J1","breadcrumbs":[{"location":{"latitude":-37.812345,"longitude":144.962222},)"
         R"("note":"]"}],"rerouteIndex":0})",
         {R"("routeId":"J1","breadcrumbs":"***","rerouteIndex":0)"},
         {"812345", "962222", "latitude"}},
        {"https://h/identity/v1/user",
         R"({"phoneNumber":"+61400111222","displayName":"Kim \"K\" Lee",)"
         R"("email":"kim@example.com","score":5})",
         {R"("phoneNumber":"***","displayName":"***","email":"***","score":5)"},
         {"400111222", "Kim", "example"}},
        {"https://h/api/user/favourites",
         R"([{"label":"Home","coordinate":{"latitude":-37.8101234,"longitude":145.0}}])",
         {R"("label":"Home","coordinate":{"latitude":-37.810,"longitude":145.0})"},
         {"8101234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        net::HttpRequest request(QUrl(QString::fromLatin1(c.url)), c.body.isEmpty() ? "GET" : "POST");
        request.body = c.body;
        const QString line = cURL(request);
        for (const char* text : c.shown)
            EXPECT_TRUE(line.contains(QLatin1String(text))) << line.toStdString() << " lacks " << text;
        for (const char* text : c.hidden)
            EXPECT_FALSE(line.contains(QLatin1String(text))) << line.toStdString() << " shows " << text;
    }
}
