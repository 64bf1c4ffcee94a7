// Camera fitting on the map item, the location provider that feeds the map from the app's
// location service, the access token set-up and the nearest-parking framing.
#include "MapViewFixtures.h"

#include "app/map/MapCameraFitting.h"
#include "app/map/MapSdkLocationManagerProxy.h"
#include "app/map/MapSdkManager.h"
#include "platform/foundation/FatalError.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

struct Camera {
    rx::VirtualScheduler scheduler;
    map::MapView view;
    Camera() {
        view.setScheduler(scheduler);
        view.setSize({400, 600});
        view.setCamera({.center = map::LatLng{-37.81, 144.96}, .zoom = 14});
    }
};

TEST(MapCameraFitting, BoundsAndPolygonReadTheFourCornersOfARectangle) {
    Camera c;
    const QRectF rect(10, 20, 300, 400);
    const CoordinateBounds box = visuableCoordinateBounds(c.view, rect);
    const map::LatLng topRight = c.view.pointToCoordinate(rect.topRight());
    const map::LatLng bottomLeft = c.view.pointToCoordinate(rect.bottomLeft());
    EXPECT_DOUBLE_EQ(box.ne.latitude, topRight.latitude);
    EXPECT_DOUBLE_EQ(box.ne.longitude, topRight.longitude);
    EXPECT_DOUBLE_EQ(box.sw.latitude, bottomLeft.latitude);
    EXPECT_DOUBLE_EQ(box.sw.longitude, bottomLeft.longitude);

    const std::vector<QPointF> polygon = visibleCoordinatePolygon(c.view, rect);
    ASSERT_EQ(polygon.size(), 4u);
    const QPointF corners[] = {rect.topLeft(), rect.bottomLeft(), rect.bottomRight(), rect.topRight()};
    for (int i = 0; i < 4; ++i) {
        const map::LatLng expected = c.view.pointToCoordinate(corners[i]);
        EXPECT_DOUBLE_EQ(polygon[i].x(), expected.latitude) << i;
        EXPECT_DOUBLE_EQ(polygon[i].y(), expected.longitude) << i;
    }

    // Rotated, the box encloses every corner, so it is larger than the unrotated one.
    c.view.setCamera({.bearing = 45});
    const CoordinateBounds rotated = visuableCoordinateBounds(c.view, rect);
    EXPECT_GT(rotated.ne.latitude - rotated.sw.latitude, box.ne.latitude - box.sw.latitude);
    for (const QPointF& corner : corners) {
        const map::LatLng p = c.view.pointToCoordinate(corner);
        EXPECT_LE(p.latitude, rotated.ne.latitude);
        EXPECT_GE(p.longitude, rotated.sw.longitude);
    }
}

TEST(MapCameraFitting, SetVisibleCoordinatesEasesHalfASecondWhateverTheDurationAndIgnoresNone) {
    Camera c;
    c.view.ease({.zoom = 16}, 1000ms, map::AnimationCurve::Linear);
    c.scheduler.advanceBy(100ms);
    setVisibleCoordinates(c.view, {}, 0, std::nullopt, std::nullopt, 3.0F, map::AnimationCurve::Linear);
    c.scheduler.advanceBy(1s);
    EXPECT_DOUBLE_EQ(c.view.zoom(), 16); // the running ease was left alone

    const std::vector<Coordinate> points{{-37.80, 144.95}, {-37.83, 144.99}};
    const map::EdgeInsets padding{30, 20, 40, 20};
    const map::CameraOptions target =
        c.view.cameraFor(map::CoordinateBounds{{-37.83, 144.95}, {-37.80, 144.99}}, padding);
    setVisibleCoordinates(c.view, points, 2, padding, std::nullopt, 3.0F, map::AnimationCurve::Linear);
    c.scheduler.advanceBy(250ms);
    EXPECT_NE(c.view.zoom(), *target.zoom);
    c.scheduler.advanceBy(260ms);
    EXPECT_NEAR(c.view.zoom(), *target.zoom, 1e-9);
    EXPECT_NEAR(c.view.latitude(), target.center->latitude, 1e-9);
}

TEST(MapCameraFitting, ShowAnnotationsCompletesAtOnceOrWhenTheEaseEndsEvenInterrupted) {
    Camera c;
    std::vector<map::PointAnnotation> pins{map::PointAnnotation({-37.80, 144.95}),
                                           map::PointAnnotation({-37.82, 144.98})};
    int completed = 0;
    showAnnotations(c.view, pins, {}, false, [&] { ++completed; });
    EXPECT_EQ(completed, 1);
    for (const auto& pin : pins)
        EXPECT_TRUE(QRectF(-1, -1, 402, 602).contains(c.view.coordinateToPoint(pin.point)));

    showAnnotations(c.view, pins, {50, 50, 50, 50}, true, [&] { ++completed; });
    c.scheduler.advanceBy(100ms);
    EXPECT_EQ(completed, 1);
    c.view.ease({.zoom = 10}, 500ms); // interrupts
    c.scheduler.runUntilIdle();
    EXPECT_EQ(completed, 2);

    // Nothing to show: the camera stays and the completion still runs.
    const map::CameraState before = c.view.cameraState();
    showAnnotations(c.view, {}, {}, false, [&] { ++completed; });
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(c.view.cameraState(), before);
}

TEST(MapCameraFitting, TheCameraConsumerEasesToZoom15AndStopsWithTheMap) {
    rx::VirtualScheduler scheduler;
    auto view = std::make_unique<map::MapView>();
    view->setScheduler(scheduler);
    view->setSize({400, 600});
    CameraLocationConsumer consumer(view.get());
    map::Location location;
    location.coordinate = {-37.80, 144.95};
    consumer.locationUpdate(location);
    scheduler.advanceBy(1200ms);
    EXPECT_LT(view->zoom(), 15);
    scheduler.advanceBy(150ms);
    EXPECT_DOUBLE_EQ(view->zoom(), 15);
    EXPECT_NEAR(view->latitude(), -37.80, 1e-9);
    view.reset();
    consumer.locationUpdate(location); // the map is gone: nothing happens
    EXPECT_EQ(consumer.mapView, nullptr);
}

class RecordingDelegate final : public map::LocationProviderDelegate {
public:
    void locationProviderDidUpdateLocations(const std::vector<map::Location>& locations) override {
        updates.push_back(locations);
    }
    void locationProviderDidFailWithError(const QString& error) override { errors << error; }
    std::vector<std::vector<map::Location>> updates;
    QStringList errors;
};

TEST(MapSdkLocationManagerProxy, ForwardsEachPositionOnceAndAnAbsentOneAsEmptyThenTheError) {
    MapViewWorld w;
    MapSdkLocationManagerProxy proxy(w.locationManager);
    RecordingDelegate delegate;
    EXPECT_EQ(proxy.accuracyAuthorization(), map::AccuracyAuthorization::Full);
    EXPECT_FALSE(proxy.heading());

    // No delegate: positions are dropped.
    proxy.startUpdatingLocation();
    w.setUser(-37.80, 144.95);
    proxy.setDelegate(&delegate);
    EXPECT_TRUE(delegate.updates.empty());

    proxy.startUpdatingLocation(); // the current position at once
    proxy.startUpdatingLocation(); // a second start replaces the first
    ASSERT_EQ(delegate.updates.size(), 2u);
    delegate.updates.clear();
    Location fix;
    fix.latitude = -37.81;
    fix.longitude = 144.96;
    fix.speed = 12;
    fix.horizontalAccuracy = 8;
    w.locationManager.locationManagerDidUpdateLocations(w.locationManager.coreLocationManager(),
                                                        std::span<const Location>(&fix, 1));
    ASSERT_EQ(delegate.updates.size(), 1u);
    ASSERT_EQ(delegate.updates[0].size(), 1u);
    EXPECT_EQ(delegate.updates[0][0].coordinate, (map::LatLng{-37.81, 144.96}));
    EXPECT_EQ(delegate.updates[0][0].speed, -1);
    EXPECT_EQ(delegate.updates[0][0].horizontalAccuracy, -1);

    // The service loses the position: an empty list; a start while it has none also passes on
    // the service's last error.
    w.locationManager.locationManagerDidFail(w.locationManager.coreLocationManager(),
                                             LocationError{LocationError::Code::LocationUnknown, "no fix"});
    ASSERT_EQ(delegate.updates.size(), 2u);
    EXPECT_TRUE(delegate.updates[1].empty());
    proxy.startUpdatingLocation();
    ASSERT_EQ(delegate.updates.size(), 3u);
    EXPECT_TRUE(delegate.updates[2].empty());
    EXPECT_EQ(delegate.errors, QStringList{"no fix"});

    proxy.stopUpdatingLocation();
    w.setUser(-37.70, 144.90);
    EXPECT_EQ(delegate.updates.size(), 3u);
    proxy.startUpdatingLocation();
    ASSERT_EQ(delegate.updates.size(), 4u);
    EXPECT_EQ(delegate.updates[3][0].coordinate, (map::LatLng{-37.70, 144.90}));
    proxy.setDelegate(nullptr);
}

TEST(MapSdkLocationManagerProxy, UnsupportedRequestsGoToTheFatalHook) {
    MapViewWorld w;
    MapSdkLocationManagerProxy proxy(w.locationManager);
    ScopedThrowingFatalErrorHandler throwing;
    EXPECT_THROW(proxy.requestAlwaysAuthorization(), FatalErrorForTesting);
    EXPECT_THROW(proxy.dismissHeadingCalibrationDisplay(), FatalErrorForTesting);
}

TEST(MapSdkManager, KeepsANonEmptyTokenAndOnlyReportsAMissingOne) {
    ScopedPrintCapture printed;
    MapSdkManager::initialise(QStringLiteral("pk.test"));
    EXPECT_EQ(MapSdkManager::defaultAccessToken(), "pk.test");
    MapSdkManager::initialise(QString());
    EXPECT_EQ(MapSdkManager::defaultAccessToken(), "pk.test");
    EXPECT_EQ(printed.lines().size(), 1);
}

TEST(MapViewNearestParking, FramesTheTravellerAndTheCarParksUnlessOneIsAlreadyOnScreen) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.view.setCamera({.center = map::LatLng{-37.70, 144.80}, .zoom = 15, .bearing = 30});
    // No position: nothing happens.
    w.store->pOIAreaOffstreetParkingAnnotations =
        MapStore::ParkingList{carPark("far", -37.85, 145.00), carPark("near", -37.81, 144.97)};
    w.store->makeNearestParkingVisible = true;
    w.settleMap();
    EXPECT_NEAR(w.centre().latitude, -37.70, 1e-9);

    w.setUser(-37.80, 144.95);
    w.store->makeNearestParkingVisible = true;
    w.settleMap();
    EXPECT_DOUBLE_EQ(w.view.bearing(), 30); // the bearing is kept
    EXPECT_DOUBLE_EQ(w.view.cameraState().padding.top, 120);
    const QRectF view(-1, -1, 402, 802);
    for (const map::LatLng& p :
         {map::LatLng{-37.80, 144.95}, map::LatLng{-37.85, 145.00}, map::LatLng{-37.81, 144.97}})
        EXPECT_TRUE(view.contains(w.view.coordinateToPoint(p)));

    // A car park is on screen now: the next request leaves the camera alone.
    const map::CameraState framed = w.view.cameraState();
    w.store->makeNearestParkingVisible = true;
    w.settleMap();
    EXPECT_EQ(w.view.cameraState(), framed);

    // No off-street place at all: centred on the traveller at the default zoom.
    w.store->pOIAreaOffstreetParkingAnnotations = MapStore::ParkingList{};
    w.store->makeNearestParkingVisible = true;
    w.settleMap();
    EXPECT_DOUBLE_EQ(w.view.zoom(), 14);
    const map::LatLng focal = w.view.pointToCoordinate(w.view.transform().focalPoint());
    EXPECT_NEAR(focal.latitude, -37.80, 1e-6);
}

// A resize keeps the map's centre: the place at the centre of the free map (beside the card column
// of a wide window, or the whole width where the cards span a narrow one) stays at the centre of
// the free map as the window is narrowed to a phone's width and widened again.
TEST(MapViewResize, ThePlaceAtTheCentreOfTheFreeMapStaysThereAcrossLayouts) {
    MapViewWorld w;
    w.view.setSize({1280, 800});
    w.controller->setCardColumnWidth(480);
    w.load();
    w.controller->setAvailableTopSpace(800);
    const map::LatLng traveller{-37.80, 144.95};
    w.view.setCamera({.center = traveller, .zoom = 15});
    w.settleMap();
    const auto freeCentreX = [&](double column) { return column + (w.view.width() - column) / 2; };
    ASSERT_NEAR(w.view.coordinateToPoint(traveller).x(), freeCentreX(480), 0.5);

    struct Step {
        double width;
        double column; // the card column the screen's layout gives that width
    };
    for (const Step& step : {Step{430, 0}, Step{1280, 480}, Step{1000, 480}}) {
        SCOPED_TRACE(step.width);
        w.view.setSize({step.width, 800}); // the item's geometry change
        w.controller->setCardColumnWidth(step.column);
        w.settleMap();
        EXPECT_NEAR(w.view.cameraState().center.latitude, traveller.latitude, 1e-9);
        EXPECT_NEAR(w.view.cameraState().center.longitude, traveller.longitude, 1e-9);
        EXPECT_NEAR(w.view.coordinateToPoint(traveller).x(), freeCentreX(step.column), 0.5);
    }
}

// The traveller moving the map by hand (a drag, a wheel turn) is told to the store; a tap, which
// leaves the camera where it is, is not.
TEST(MapViewGestures, ADragOrAWheelTurnIsTheTravellerMovingTheMapATapIsNot) {
    MapViewWorld w;
    w.load();
    int moves = 0;
    auto watch = w.store->travellerMovedMapPublisher.sink([&](const Unit&) { ++moves; });
    map::GestureRecognizer& input = w.view.gestureRecognizer();
    input.press({200, 300});
    input.release({200, 300});
    w.settleMap();
    EXPECT_EQ(moves, 0) << "a tap";
    input.press({200, 300});
    input.move({200, 340});
    input.release({200, 340});
    w.settleMap();
    EXPECT_EQ(moves, 1) << "a drag";
    input.wheel({0, 120}, {}, {200, 300});
    w.settleMap();
    EXPECT_EQ(moves, 2) << "a wheel turn";
}

// A place to show (a page's link to the map) centres the map on it at the default zoom, north up.
TEST(MapViewShowPlace, CentresThePlaceAtTheDefaultZoomNorthUp) {
    MapViewWorld w;
    w.load();
    w.view.setCamera({.center = map::LatLng{-37.70, 144.80}, .zoom = 12, .bearing = 30});
    w.store->showPlacePublisher.send(Coordinate{-37.8183, 144.9671});
    w.settleMap();
    EXPECT_NEAR(w.centre().latitude, -37.8183, 1e-9);
    EXPECT_NEAR(w.centre().longitude, 144.9671, 1e-9);
    EXPECT_DOUBLE_EQ(w.view.zoom(), w.controller->defaultZoomLevel());
    EXPECT_DOUBLE_EQ(w.view.bearing(), 0.0);
}

} // namespace
} // namespace orvel::test
