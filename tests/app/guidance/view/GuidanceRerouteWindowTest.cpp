// The guidance map in a real window (xcb under Xvfb), as the traveller sees it: a ride that leaves
// its route again and again, each time rerouted, while the travelled trace moves at every position
// and the camera eases through zooms, with the tile worker kept busy by a load beside it.
#include "ColourDistance.h"
#include "GuidanceFixtures.h"
#include "QuickTestSetup.h"

#include "app/map/store/MapStoreFixtures.h"
#include "guidance/OrvelTbTViewRepresentable.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "platform/map/MapView.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_MapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_AppMapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_PlannerPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_GuidancePlugin)

using namespace orvel;
using namespace orvel::testing;

namespace {

// A style as the app's: streets, names of water below the road names, and the road names, so the
// trip's lines (placed under the first road name) and the trace (on top) are tile groups of their own.
QByteArray guidanceStyle(const Coordinate& around) {
    const auto street = [](const QJsonArray& from, const QJsonArray& to, const QJsonObject& properties) {
        return QJsonObject{
            {"type", "Feature"},
            {"properties", properties},
            {"geometry", QJsonObject{{"type", "LineString"}, {"coordinates", QJsonArray{from, to}}}}};
    };
    QJsonArray streets;
    for (int i = -8; i <= 8; ++i) {
        const double lat = around.latitude + i * 0.0006, lon = around.longitude + i * 0.0008;
        streets.append(street(QJsonArray{around.longitude - 0.01, lat},
                              QJsonArray{around.longitude + 0.01, lat},
                              QJsonObject{{"name", QStringLiteral("Street %1").arg(i + 8)}}));
        streets.append(street(QJsonArray{lon, around.latitude - 0.01},
                              QJsonArray{lon, around.latitude + 0.01}, QJsonObject{}));
    }
    const QJsonObject style{
        {"version", 8},
        {"sources", QJsonObject{{"region", QJsonObject{{"type", "geojson"},
                                                       {"data", QJsonObject{{"type", "FeatureCollection"},
                                                                            {"features", streets}}}}}}},
        {"layers",
         QJsonArray{QJsonObject{{"id", "land"},
                                {"type", "background"},
                                {"paint", QJsonObject{{"background-color", "#ffffff"}}}},
                    QJsonObject{{"id", "roads"},
                                {"type", "line"},
                                {"source", "region"},
                                {"paint", QJsonObject{{"line-color", "#d0d0d0"}, {"line-width", 4}}}},
                    QJsonObject{{"id", "water-label"},
                                {"type", "symbol"},
                                {"source", "region"},
                                {"filter", QJsonArray{"==", QJsonArray{"get", "name"}, "none"}},
                                {"layout", QJsonObject{{"text-field", QJsonArray{"get", "name"}}}}},
                    QJsonObject{{"id", "road-label-main"},
                                {"type", "symbol"},
                                {"source", "region"},
                                {"layout", QJsonObject{{"text-field", QJsonArray{"get", "name"}},
                                                       {"symbol-placement", "line"}}}}}}};
    return QJsonDocument(style).toJson(QJsonDocument::Compact);
}

// A trip of one cycling leg through `points`, the last one the destination.
std::shared_ptr<JourneyDetailItem> tripThrough(const std::vector<Coordinate>& points) {
    auto trip = straightTrip(points.front(), 2, 100);
    std::vector<Direction> steps;
    std::vector<GeoCoordinate> line;
    for (std::size_t i = 0; i < points.size(); ++i) {
        Direction step;
        step.instruction = QStringLiteral("Head on %1").arg(i);
        step.lat = points[i].latitude;
        step.lon = points[i].longitude;
        step.remaining.distanceMeters = 100.0 * static_cast<double>(points.size() - 1 - i);
        step.remaining.timeInSec = 20 * static_cast<qint64>(points.size() - 1 - i);
        steps.push_back(step);
        line.push_back(GeoCoordinate{points[i].latitude, points[i].longitude});
    }
    trip->directions = steps;
    trip->journeyTripChain[0].leg.encodedPolyline = encodePolyline(line, 5).value();
    trip->toDestination = std::make_shared<DestinationResult>(
        QStringLiteral("d1"), Geometry::fromPosition(points.back().latitude, points.back().longitude),
        QStringLiteral("Library"), QStringLiteral("1 Main St"), std::nullopt);
    return trip;
}

// Keeps every other core busy while it lives, as the rest of a loaded machine does.
struct Load {
    Load() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads.emplace_back([this] {
                volatile double x = 1;
                while (!stop)
                    x = std::sqrt(x + 1);
            });
    }
    ~Load() {
        stop = true;
        for (auto& t : threads)
            t.join();
    }
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
};

} // namespace

TEST(GuidanceMapWindow, EachRerouteDrawsItsNewRouteAndNoFrameStandsWithoutARoute) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "a real window system";
    test::MapStoreWorld maps;
    GuidanceWorld w;
    w.location.location.send(kStart);
    w.start(tripThrough({kStart, offset(kStart, 300, 0), offset(kStart, 600, 0)}),
            std::make_shared<MapStore>(maps.data, maps.location, *maps.configuration, MapStoreType::cycling,
                                       maps.parkingTime, maps.offers, maps.favourites, maps.defaults,
                                       maps.scheduler, maps.clock, QStringLiteral("pell")));
    w.controller.reset();
    TurnByTurnNavigationViewState viewState;

    QQmlEngine engine;
    test::prepareQuickTestEngine(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Orvel.Guidance\nOrvelTbTViewRepresentable { }",
                      QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("reroute-window-test.qml"))));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{"store", QVariant::fromValue(w.store.get())}, {"viewState", QVariant::fromValue(&viewState)}}));
    auto* item = qobject_cast<OrvelTbTViewRepresentable*>(object.get());
    ASSERT_TRUE(item && item->mapView()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(640, 400);
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(640, 400));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    map::MapView& view = *item->mapView();
    view.loadStyleJson(guidanceStyle(kStart));
    w.scheduler.advanceBy(std::chrono::seconds(3));

    const QColor routeColour = w.store->poylineRoutes.get()->front().lineColor;
    // The map's part of what the window shows now.
    const auto frame = [&] { return window.grabWindow(); };
    const auto drawnWhole = [&] {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                (void)frame();
                return view.isDrawnWhole();
            },
            20000);
    };
    // A position of the map's feed (the camera first put at `zoomBefore` when above 0), the camera
    // easing to it over the next half second, a frame at each step of the ease as the window draws
    // them, and the worker's tiles taken between.
    int framesWithoutRoute = 0;
    bool countFrames = false; // the new route starts at the traveller: it is in every frame's view
    const auto ride = [&](const Coordinate& at, double zoomBefore) {
        if (zoomBefore > 0) {
            map::CameraOptions zoom;
            zoom.zoom = zoomBefore;
            view.setCamera(zoom);
        }
        w.location.location.send(at);
        map::Location fix;
        fix.coordinate = map::LatLng{at.latitude, at.longitude};
        view.location().locationProviderDidUpdateLocations({fix});
        for (int step = 0; step < 6; ++step) {
            w.scheduler.advanceBy(std::chrono::milliseconds(100));
            if (countFrames && test::pixelsNear(frame(), routeColour, 40) < 40)
                ++framesWithoutRoute;
            QCoreApplication::processEvents();
        }
    };
    ASSERT_TRUE(drawnWhole());
    ASSERT_GT(test::pixelsNear(frame(), routeColour, 40), 200) << "the trip's line";

    Load load;
    Coordinate here = kStart;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Along the route a while, through zooms, the trace growing.
        for (int i = 1; i <= 6; ++i) {
            here = offset(here, 8, 0);
            ride(here, 14 + 0.4 * i);
        }
        // Off the route: the reroute is asked for, and answered with a line from here to the east.
        here = offset(here, 0, 45);
        ride(here, 15.5);
        ASSERT_EQ(w.journeys.requests.size(), static_cast<std::size_t>(round + 1));
        const auto next = tripThrough({here, offset(here, 150, 150), offset(here, 300, 300)});
        Journey journey;
        journey.routeId = QStringLiteral("reroute-%1").arg(round);
        journey.transportType = JourneyTransportType::cycle;
        journey.directions = *next->directions;
        journey.legs.push_back(next->journeyTripChain[0].leg);
        JourneyRoutes answer;
        answer.journeys = {journey};
        w.journeys.requests.back().answer.send(answer);
        w.journeys.requests.back().answer.complete(rx::Completion<AnyError>::finished());
        w.scheduler.runPending();
        ASSERT_FALSE(w.store->isReroute.get()) << "the new route applied";
        ASSERT_EQ(w.store->userDirection.get()->instruction, QStringLiteral("Head on 0"));

        // The route layer holds the new line, the old one's layer is gone.
        const std::vector<PolylineRoute>& routes = *w.store->poylineRoutes.get();
        ASSERT_EQ(routes.size(), 1u);
        const QString id = routes.front().reuseIdentifier();
        ASSERT_TRUE(view.style().layerExists(id));
        const auto source = view.style().source(id);
        ASSERT_TRUE(source && source->data && source->data->features.size() == 1);
        EXPECT_EQ(source->data->features[0].geometry.parts[0].size(), routes.front().coordinates.size());
        for (const PolylineRoute& old : w.store->deprecatedPolineRoutes.get())
            EXPECT_FALSE(view.style().layerExists(old.reuseIdentifier()));

        // The frames that follow, before and while the worker draws the new route, the traveller
        // riding on along it: a route line in each.
        EXPECT_GT(test::pixelsNear(frame(), routeColour, 40), 40) << "a frame without a route line";
        countFrames = true;
        const Coordinate start = here;
        for (int i = 1; i <= 3; ++i) {
            here = offset(start, 6.0 * i, 6.0 * i);
            ride(here, 0); // the camera follows at its zoom
        }
        countFrames = false;
        EXPECT_EQ(framesWithoutRoute, 0) << "frames without a route line";
        // At rest, the new line is drawn along its way, beyond the traveller's marker.
        ASSERT_TRUE(drawnWhole());
        const QImage shown = frame();
        const double ratio = shown.width() / view.width();
        int along = 0, looked = 0;
        for (int k = 4; k <= 12; ++k) {
            const Coordinate c = offset(start, 25.0 * k, 25.0 * k);
            const QPointF p = view.coordinateToPoint(map::LatLng{c.latitude, c.longitude}) * ratio;
            if (!shown.rect().contains(p.toPoint()))
                continue;
            ++looked;
            int near = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const QPoint q = p.toPoint() + QPoint(dx, dy);
                    const QColor c2 = shown.rect().contains(q) ? shown.pixelColor(q) : QColor();
                    near += std::abs(c2.red() - routeColour.red()) +
                                std::abs(c2.green() - routeColour.green()) +
                                std::abs(c2.blue() - routeColour.blue()) <
                            40;
                }
            along += near > 0;
        }
        ASSERT_GT(looked, 3);
        EXPECT_GE(along, looked - 1) << "the new route along its way";
    }
}
