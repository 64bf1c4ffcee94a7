// The map view controller with the styles the sample backend serves: the style of each filter
// loads over HTTP, and journey lines are placed against the served styles' own layers.
#include "MapViewFixtures.h"

#include "BackendTestSupport.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

PolylineRoute cycleLeg() {
    PolylineRoute route;
    route.id = 1;
    route.type = JourneyLegType::cycle;
    route.lineColor = QColor("#11AA33");
    route.coordinates = {Coordinate{-37.81, 144.95}, Coordinate{-37.82, 144.97}};
    return route;
}

// Runs the virtual and the real event loop until `done` holds (the styles come over the network).
bool waitFor(MapViewWorld& w, const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
            w.scheduler.runUntilIdle();
            return done();
        },
        20000);
}

int firstWithPrefix(const QStringList& ids, const char* prefix) {
    for (int i = 0; i < ids.size(); ++i)
        if (ids[i].startsWith(QLatin1String(prefix)))
            return i;
    return -1;
}

TEST(MapViewWithBackend, LoadsTheServedStylesAndPlacesRoutesAgainstTheirLayers) {
    auto& backend = backend::test::sharedBackend();
    MapViewWorld w;
    OrvelApi::setOriginForTesting(QStringLiteral("http://127.0.0.1:%1").arg(backend.httpPort()));
    w.controller->viewDidLoad(w.view);
    ASSERT_TRUE(waitFor(w, [&] { return !w.controller->isRegionChanging; }))
        << w.view.lastError().toStdString();
    EXPECT_TRUE(w.view.styleUri().toString().endsWith("/map/styles/public-transport-light.json"));
    EXPECT_TRUE(w.view.style().imageExists("tarni_station_selected_favourited"));

    // A cycling trip brings the cycling style; its line sits right above the first bike-safety layer.
    w.store->preferCycleStyle = true;
    const PolylineRoute ride = cycleLeg();
    w.store->polylineRoutes = std::vector<PolylineRoute>{ride};
    ASSERT_TRUE(waitFor(w, [&] {
        return w.view.styleUri().toString().endsWith("/map/styles/cycling-light.json") &&
               !w.view.isStyleLoading() && w.view.style().layerExists(ride.reuseIdentifier());
    }));
    const QStringList ids = w.view.style().allLayerIdentifiers();
    const int bikeSafety = firstWithPrefix(ids, "bike-safety");
    ASSERT_GE(bikeSafety, 0);
    EXPECT_EQ(ids.indexOf(ride.reuseIdentifier()), bikeSafety + 1);
}

// A style the backend fails to serve: the map says so on its loading-error event, and the store
// lets go of the markers' managers when the map goes. The retry makes a new map, which loads.
TEST(MapViewWithBackend, AStyleThatFailsToLoadIsReportedAndARetryLoadsIt) {
    auto& backend = backend::test::sharedBackend();
    ASSERT_EQ(backend
                  .request("POST", "/test/faults",
                           R"({"pathPrefix":"/map/styles/","fault":"status=503","count":20})")
                  .status,
              200);
    {
        MapViewWorld w;
        OrvelApi::setOriginForTesting(QStringLiteral("http://127.0.0.1:%1").arg(backend.httpPort()));
        w.controller->viewDidLoad(w.view);
        ASSERT_TRUE(waitFor(w, [&] {
            return std::find(w.loadingErrorEvents.begin(), w.loadingErrorEvents.end(), true) !=
                   w.loadingErrorEvents.end();
        }));
        EXPECT_FALSE(w.view.lastError().isEmpty());
        EXPECT_EQ(std::find(w.loadingErrorEvents.begin(), w.loadingErrorEvents.end(), false),
                  w.loadingErrorEvents.end())
            << "nothing cleared the error";
        ASSERT_NE(w.store->pointAnnotationManager, nullptr);
        w.controller.reset();
        for (map::PointAnnotationManager* kept :
             {w.store->pointAnnotationManager, w.store->pinOnMapAnnotationManager,
              w.store->searchDestinationResultAnnotationManager, w.store->journeyRouteAnnotationManager,
              w.store->favouriteItemAnnotationManager})
            EXPECT_EQ(kept, nullptr);
    }
    ASSERT_EQ(backend.request("DELETE", "/test/faults").status, 200);
    MapViewWorld retried;
    OrvelApi::setOriginForTesting(QStringLiteral("http://127.0.0.1:%1").arg(backend.httpPort()));
    retried.controller->viewDidLoad(retried.view);
    ASSERT_TRUE(waitFor(retried, [&] {
        return std::find(retried.loadingErrorEvents.begin(), retried.loadingErrorEvents.end(), false) !=
               retried.loadingErrorEvents.end();
    })) << retried.view.lastError().toStdString();
    EXPECT_EQ(std::find(retried.loadingErrorEvents.begin(), retried.loadingErrorEvents.end(), true),
              retried.loadingErrorEvents.end());
}

} // namespace
} // namespace orvel::test
