/*
 * Checks how a journey is handed to a web map or to the maps application, and whether a point lies
 * in a polygon. The route tests first compare the text of a built URL, then swap the process-wide
 * URL opener for a lambda that records or refuses the link, so the link ends in the test.
 * setOpenerForTesting returns the opener it replaced, and the tests here put that one back before
 * their last expectations. The polygon tests feed tables of shapes and points to isInside and need
 * no set-up.
 */
#include "app/common/DebugLog.h"
#include "app/common/OrvelAlert.h"
#include "app/common/PolygonHelper.h"
#include "app/common/SystemMapsProvider.h"
#include "app/common/UrlOpener.h"
#include "app/common/WebMapsProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvel;

TEST(WebMapsProvider, DirectionsUseShortestNumbersAndTheModesEngine) {
    // The fields are latitude, longitude, speed and horizontal accuracy. Only the first two reach
    // the URL.
    const Coordinate from{-10.5, 20.25, -1, -1};
    const Coordinate to{-11, 21, -1, -1};
    // The whole text is compared, so this fixes the parameter order, latitude before longitude,
    // and the number format: -11 is written as -11.0, while -10.5 and 20.25 get no extra zeros.
    EXPECT_EQ(
        WebMapsProvider::journeyRouteUrl(from, to, WebMapsProvider::DirectionsMode::cycling)->toString(),
        QStringLiteral("https://www.openstreetmap.org/directions?engine=fossgis_osrm_bike"
                       "&route=-10.5,20.25;-11.0,21.0"));
    EXPECT_TRUE(WebMapsProvider::journeyRouteUrl(from, to, WebMapsProvider::DirectionsMode::walking)
                    ->toString()
                    .contains(QLatin1String("engine=fossgis_osrm_foot")));
    EXPECT_TRUE(WebMapsProvider::journeyRouteUrl(from, to, WebMapsProvider::DirectionsMode::driving)
                    ->toString()
                    .contains(QLatin1String("engine=fossgis_osrm_car")));
}

TEST(WebMapsProvider, ReportsWhetherTheBrowserTookTheLink) {
    std::vector<QUrl> opened;
    const auto previous = UrlOpener::setOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<bool> outcomes;
    const Coordinate here{-37.81, 144.96, -1, -1};
    // A route from a point to itself is still a valid link and is opened.
    WebMapsProvider::openJourneyRoute(here, here, WebMapsProvider::DirectionsMode::driving,
                                      [&](bool ok) { outcomes.push_back(ok); });
    // A NaN latitude gives no URL, so the callback gets false and the opener is never reached: two
    // outcomes but one opened link. No event loop runs before the checks, so the callbacks must
    // have come by the time the calls return.
    WebMapsProvider::openJourneyRoute(here, Coordinate{std::nan(""), 1, -1, -1},
                                      WebMapsProvider::DirectionsMode::driving,
                                      [&](bool ok) { outcomes.push_back(ok); });
    // The lambda holds a reference to the local vector, so it must not stay installed after this
    // test returns.
    UrlOpener::setOpenerForTesting(previous);
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(opened.size(), 1u);
}

// The maps application is given no cycling mode: a ride is handed over as a walk.
TEST(SystemMapsProvider, HandsTheDestinationToTheMapsApplication) {
    const SystemMapsProvider::RouteEnd from{QStringLiteral("Home"), {-37.8, 144.9, -1, -1}};
    const SystemMapsProvider::RouteEnd named{QStringLiteral("Flinders St & Co"), {-37.818, 144.967, -1, -1}};
    const SystemMapsProvider::RouteEnd unnamed{std::nullopt, {-11, 21, -1, -1}};
    // Without a name the destination stands only after "geo:" and there is no q item. FullyEncoded
    // keeps the percent escapes; the default form of toString would show %20 as a space.
    EXPECT_EQ(SystemMapsProvider::journeyRouteUrl(from, unnamed, SystemMapsProvider::DirectionsMode::cycling)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("geo:-11.0,21.0?saddr=-37.8,144.9(Home)&dirflg=w"));
    // A named destination is repeated in q with its label in brackets. The "&" in the name has to
    // become %26, or it would end the q value and start another query item.
    EXPECT_EQ(SystemMapsProvider::journeyRouteUrl(from, named, SystemMapsProvider::DirectionsMode::driving)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("geo:-37.818,144.967?q=-37.818,144.967(Flinders%20St%20%26%20Co)"
                             "&saddr=-37.8,144.9(Home)&dirflg=d"));

    std::vector<QUrl> opened;
    const auto previous = UrlOpener::setOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The callback may be left out. Walking must give the same link that cycling gave above.
    SystemMapsProvider::openJourneyRoute(from, unnamed, SystemMapsProvider::DirectionsMode::walking);
    UrlOpener::setOpenerForTesting(previous);
    EXPECT_EQ(opened,
              std::vector<QUrl>{QUrl(QStringLiteral("geo:-11.0,21.0?saddr=-37.8,144.9(Home)&dirflg=w"))});
}

// A driving trip that neither the browser nor the maps application takes: the log says so without
// the start's precise position or either end's name.
TEST(SystemMapsProvider, ARefusedHandOffIsLoggedWithoutPrecisePositionsOrNames) {
    const SystemMapsProvider::RouteEnd from{QStringLiteral("Current location"),
                                            {-37.8101234, 144.9602345, -1, -1}};
    const SystemMapsProvider::RouteEnd to{QStringLiteral("Kestrel Station"),
                                          {-37.7654321, 145.0123456, -1, -1}};
    // Gives the alert publisher a subscriber that drops what it receives; this test looks at the
    // log alone.
    auto alerts = OrvelAlert::presentAlertPublisher().sink([](const OrvelAlert::Alert&) {});
    const auto previous = UrlOpener::setOpenerForTesting([](const QUrl&) { return false; });
    QString log;
    {
        // The braces limit the capture to the two hand-offs, and the text is copied out while the
        // capture still exists.
        ScopedPrintCapture capture;
        WebMapsProvider::openJourneyRoute(from.coordinate, to.coordinate,
                                          WebMapsProvider::DirectionsMode::driving);
        SystemMapsProvider::openJourneyRoute(from, to, SystemMapsProvider::DirectionsMode::driving);
        log = capture.text();
    }
    UrlOpener::setOpenerForTesting(previous);
    EXPECT_TRUE(log.contains(QStringLiteral("openstreetmap.org"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SystemMapsProvider: the maps application did not open geo:")))
        << log.toStdString();
    // Both ends are checked at full precision, the destination as well as the start. One word of
    // each name is enough to show a leak.
    for (const char* secret :
         {"-37.8101234", "144.9602345", "-37.7654321", "145.0123456", "Kestrel", "Current"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << " in " << log.toStdString();
    // The start may appear rounded to three decimals: -37.8101234 becomes -37.810 and 144.9602345
    // becomes 144.960. A thousandth of a degree of latitude is about 110 m.
    EXPECT_TRUE(log.contains(QStringLiteral("-37.810,144.960"))) << log.toStdString();
}

namespace {

struct PolygonCase {
    const char* name;
    std::vector<QPointF> polygon;
    QPointF point;
    bool inside;
};

// The corner order matters to the prefix test below, which builds a triangle from the first three
// points.
const std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<QPointF> triangle{{0, 0}, {10, 5}, {0, 10}};
// A U shape: two arms joined at the bottom, with a notch between x 10..15 above y 5.
const std::vector<QPointF> uShape{{0, 0}, {20, 0}, {20, 10}, {15, 10}, {15, 5}, {10, 5}, {10, 10}, {0, 10}};
const std::vector<QPointF> diamond{{5, 0}, {10, 5}, {5, 10}, {0, 5}};

} // namespace

TEST(PolygonHelper, CrossingNumberWithEdgesCountingAsInside) {
    const double nan = std::nan("");
    // The answers can be checked by counting the edges a ray to the right crosses. From (12, 7) in
    // the notch it crosses the right arm at x 15 and x 20, an even count, so the point is outside;
    // from (12, 3) it crosses only x 20, so it is inside. Points on an edge or corner count as
    // inside, while a NaN or fewer than three points gives false.
    const PolygonCase cases[] = {
        {"square centre", square, {5, 5}, true},
        {"square right of it", square, {15, 5}, false},
        {"square left of it", square, {-5, 5}, false},
        {"square right edge", square, {10, 5}, true},
        {"square top edge", square, {5, 10}, true},
        {"square corner", square, {0, 0}, true},
        {"level with the top edge beyond it", square, {20, 10}, false},
        // The ray from these passes exactly through the vertex (10, 5): counted once, not twice.
        {"triangle, ray through a vertex", triangle, {5, 5}, true},
        {"triangle, ray through a vertex, near the base", triangle, {2, 5}, true},
        {"triangle below the vertex", triangle, {5, 4}, true},
        {"triangle beyond the vertex", triangle, {11, 5}, false},
        // A ray along the notch's bottom edge must not decide the answer on its own.
        {"U left arm, ray along the notch's bottom", uShape, {5, 5}, true},
        {"U left arm top edge", uShape, {5, 10}, true},
        {"U notch", uShape, {12, 7}, false},
        {"U bottom under the notch", uShape, {12, 3}, true},
        {"U right arm", uShape, {17, 7}, true},
        {"diamond, ray through two vertices", diamond, {0, 5}, true},
        {"diamond, left of it on the vertex line", diamond, {-1, 5}, false},
        {"diamond centre", diamond, {5, 5}, true},
        {"NaN point", square, {nan, 5}, false},
        {"NaN vertex", {{0, 0}, {10, 0}, {nan, 10}}, {5, 2}, false},
        {"two points", {{0, 0}, {10, 10}}, {5, 5}, false},
    };
    for (const PolygonCase& c : cases)
        EXPECT_EQ(PolygonHelper::isInside(c.polygon, static_cast<qsizetype>(c.polygon.size()), c.point),
                  c.inside)
            << c.name;
}

TEST(PolygonHelper, UsesOnlyTheFirstNPointsAndNeverReadsPastTheList) {
    // The first three points of the square make the lower-right triangle.
    EXPECT_TRUE(PolygonHelper::isInside(square, 3, {8, 2}));
    // (2, 8) lies in the full square but above the diagonal from (0, 0) to (10, 10), so a true
    // here would mean the fourth point had been read.
    EXPECT_FALSE(PolygonHelper::isInside(square, 3, {2, 8}));
    // Two points enclose nothing, although (5, 5) is inside the full square. A negative count is
    // treated the same way.
    EXPECT_FALSE(PolygonHelper::isInside(square, 2, {5, 5}));
    EXPECT_FALSE(PolygonHelper::isInside(square, -1, {5, 5}));
    // A count beyond the list is cut to the four points there are, which gives the whole square
    // again.
    EXPECT_TRUE(PolygonHelper::isInside(square, 1000, {5, 5}));
}
