// Desktop input on the map item: real mouse, wheel and key events through an offscreen window, with
// time (glides, wheel smoothing, taps) from a virtual scheduler.
#include "MapTestSupport.h"
#include "platform/map/MapView.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace orvel::map;
using namespace std::chrono_literals;
using Log = std::vector<std::string>;

namespace {

// A map in a window, logging what its gesture delegate and long-press handler hear and counting
// camera changes.
struct InputFixture : GestureManagerDelegate {
    orvel::rx::VirtualScheduler scheduler;
    QQuickWindow window;
    MapView view{window.contentItem()};
    Log log;
    int cameraChanges = 0;
    int idles = 0;
    std::vector<orvel::rx::AnyCancellable> tokens;

    InputFixture() {
        window.resize(400, 400);
        view.setScheduler(scheduler);
        view.setSize({400, 400});
        view.setGestureDelegate(this);
        view.setLongPressHandler([this](LongPressState s, QPointF) {
            static const char* names[] = {"began", "changed", "ended", "cancelled"};
            log.push_back(std::string("long press ") + names[static_cast<int>(s)]);
        });
        view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 14});
        tokens.push_back(view.onEvery(MapEvent::CameraChanged, [this] { ++cameraChanges; }));
        tokens.push_back(view.onEvery(MapEvent::MapIdle, [this] { ++idles; }));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        scheduler.advanceBy(1s); // settled: the first idle is behind
        idles = 0;
    }
    void gestureManagerDidBegin(GestureType t) override { log.push_back("began " + test::gestureName(t)); }
    void gestureManagerDidEnd(GestureType t, bool animating) override {
        log.push_back("ended " + test::gestureName(t) + (animating ? " animating" : ""));
    }
    void gestureManagerDidEndAnimating(GestureType t) override {
        log.push_back("animated " + test::gestureName(t));
    }

    // A left-button drag through `points`, one move per frame, released at the last point.
    void drag(const std::vector<QPoint>& points) {
        QTest::mousePress(&window, Qt::LeftButton, {}, points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            scheduler.advanceBy(16ms);
            QTest::mouseMove(&window, points[i]);
        }
        QTest::mouseRelease(&window, Qt::LeftButton, {}, points.back());
    }
    void wheel(QPoint at, QPoint angleDelta, QPoint pixelDelta = {}) {
        QWheelEvent event(at, window.mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &event);
    }
};
} // namespace

TEST(MapInput, AFastDragGlidesOnSlowingDownUntilItStops) {
    InputFixture f;
    const LatLng grabbed = f.view.pointToCoordinate({200, 200});
    f.drag({{200, 200}, {220, 200}, {240, 200}, {260, 200}});
    EXPECT_EQ(f.log, (Log{"began pan", "ended pan animating"}));
    EXPECT_NEAR(f.view.coordinateToPoint(grabbed).x(), 260, 0.5);

    // The glide carries on in the drag's direction, every frame a camera change, each step shorter.
    std::vector<double> xs;
    f.tokens.push_back(f.view.onEvery(MapEvent::CameraChanged,
                                      [&] { xs.push_back(f.view.coordinateToPoint(grabbed).x()); }));
    f.scheduler.advanceBy(500ms);
    ASSERT_GE(xs.size(), 25u);
    for (std::size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GT(xs[i], xs[i - 1]);
        if (i > 1) {
            EXPECT_LT(xs[i] - xs[i - 1], xs[i - 1] - xs[i - 2]);
        }
    }
    EXPECT_NEAR(f.view.coordinateToPoint(grabbed).y(), 200, 0.5);
    EXPECT_EQ(f.idles, 0); // still moving

    f.scheduler.advanceBy(5s);
    EXPECT_EQ(f.log, (Log{"began pan", "ended pan animating", "animated pan"}));
    EXPECT_EQ(f.idles, 1);
    const double rest = f.view.coordinateToPoint(grabbed).x();
    EXPECT_GT(rest, 260 + 100); // released at 1250 px/s: it glides a good way, and then stops
    EXPECT_LT(rest, 260 + 1250);
    const int changes = f.cameraChanges;
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.cameraChanges, changes);
}

TEST(MapInput, APressStopsAGlideAndADragThatStoppedDoesNotGlide) {
    InputFixture f;
    f.drag({{200, 200}, {200, 230}, {200, 260}, {200, 290}});
    f.scheduler.advanceBy(100ms);
    const CameraState gliding = f.view.cameraState();
    EXPECT_NE(gliding.center.latitude, 48.85);
    QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(f.log, (Log{"began pan", "ended pan animating", "animated pan"}));
    const int changes = f.cameraChanges;
    f.scheduler.advanceBy(200ms);
    EXPECT_EQ(f.cameraChanges, changes);
    QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(100, 100));
    f.scheduler.advanceBy(1s); // that press and release was a tap

    // Moving fast and then holding still before letting go: no speed at the release, no glide.
    f.log.clear();
    QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(200, 200));
    for (int x : {230, 260, 290}) {
        f.scheduler.advanceBy(16ms);
        QTest::mouseMove(&f.window, QPoint(x, 200));
    }
    f.scheduler.advanceBy(300ms);
    QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(290, 200));
    const int atRelease = f.cameraChanges;
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.log, (Log{"began pan", "ended pan"}));
    EXPECT_EQ(f.cameraChanges, atRelease);
}

TEST(MapInput, TheWheelZoomsAboutThePointerSmoothlyAsOneGesture) {
    struct Case {
        const char* name;
        QPoint angleDelta, pixelDelta;
        double levels;
        bool spreadOverFrames;
    };
    const std::vector<Case> cases = {
        {"one notch in", {0, 120}, {}, 0.5, true},
        {"two notches out", {0, -240}, {}, -1.0, true},
        {"touchpad pixels in", {0, 24}, {0, 100}, 0.5, false},
        {"horizontal scrolling", {120, 0}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputFixture f;
        const QPoint pointer(300, 120);
        const LatLng under = f.view.pointToCoordinate(pointer);
        const double zoom = f.view.zoom();
        f.wheel(pointer, c.angleDelta, c.pixelDelta);
        const int immediate = f.cameraChanges;
        f.scheduler.advanceBy(1s);
        EXPECT_NEAR(f.view.zoom(), zoom + c.levels, 1e-9);
        const QPointF stays = f.view.coordinateToPoint(under);
        EXPECT_NEAR(stays.x(), pointer.x(), 0.01);
        EXPECT_NEAR(stays.y(), pointer.y(), 0.01);
        if (c.levels == 0) {
            EXPECT_TRUE(f.log.empty());
            continue;
        }
        EXPECT_EQ(f.log, (Log{"began pinch", "ended pinch"}));
        if (c.spreadOverFrames) {
            EXPECT_EQ(immediate, 0);
            EXPECT_GE(f.cameraChanges, 3);
        } else {
            EXPECT_EQ(immediate, 1);
        }
    }

    // A run of wheel events, each within the settling time of the last, is one gesture.
    InputFixture f;
    for (int i = 0; i < 5; ++i) {
        f.wheel({200, 200}, {0, 120});
        f.scheduler.advanceBy(50ms);
    }
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.log, (Log{"began pinch", "ended pinch"}));
    EXPECT_NEAR(f.view.zoom(), 14 + 2.5, 1e-9);
}

TEST(MapInput, RightClickIsALongPressAndRightDragRotatesAndTilts) {
    // A right-click released within the slop is a whole long press, begun and ended on release, at
    // the point where it was pressed.
    InputFixture f;
    QTest::mousePress(&f.window, Qt::RightButton, {}, QPoint(150, 150));
    f.scheduler.advanceBy(1s); // held, but not released yet
    EXPECT_TRUE(f.log.empty());
    QTest::mouseMove(&f.window, QPoint(153, 152)); // within the slop
    QTest::mouseRelease(&f.window, Qt::RightButton, {}, QPoint(153, 152));
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.log, (Log{"began long press", "long press began", "long press ended", "ended long press"}));

    // Dragged past the slop it is no long press at all: a rotate (sideways) and tilt (upwards).
    f.log.clear();
    QTest::mousePress(&f.window, Qt::RightButton, {}, QPoint(150, 150));
    QTest::mouseMove(&f.window, QPoint(153, 152)); // within the slop
    QTest::mouseMove(&f.window, QPoint(190, 110));
    QTest::mouseRelease(&f.window, Qt::RightButton, {}, QPoint(190, 110));
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.log, (Log{"began rotate", "ended rotate"}));
    EXPECT_NE(f.view.bearing(), 0);
    EXPECT_GT(f.view.pitch(), 0);
    EXPECT_FALSE(f.view.lastSingleTapLocation().has_value());

    // Ctrl with the left button rotates too, and is never a long press.
    InputFixture g;
    QTest::mousePress(&g.window, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 150));
    QTest::mouseMove(&g.window, QPoint(200, 150));
    QTest::mouseRelease(&g.window, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 150));
    g.scheduler.advanceBy(1s);
    EXPECT_EQ(g.log, (Log{"began rotate", "ended rotate"}));
    EXPECT_NE(g.view.bearing(), 0);
    EXPECT_EQ(g.view.pitch(), 0);
}

TEST(MapInput, ClicksTapAndZoomAboutThePoint) {
    InputFixture f;
    QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(120, 80));
    EXPECT_TRUE(f.log.empty()); // a tap waits out the double-click interval
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.log, (Log{"began tap", "ended tap"}));
    ASSERT_TRUE(f.view.lastSingleTapLocation().has_value());
    EXPECT_EQ(*f.view.lastSingleTapLocation(), QPointF(120, 80));

    f.log.clear();
    const LatLng under = f.view.pointToCoordinate({300, 250});
    QTest::mouseDClick(&f.window, Qt::LeftButton, {}, QPoint(300, 250));
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.log, (Log{"began double tap", "ended double tap animating", "animated double tap"}));
    EXPECT_NEAR(f.view.zoom(), 15, 1e-9);
    EXPECT_NEAR(f.view.coordinateToPoint(under).x(), 300, 0.01);
    EXPECT_NEAR(f.view.coordinateToPoint(under).y(), 250, 0.01);
}

TEST(MapInput, KeysPanAndZoomOnceTheMapHasFocus) {
    InputFixture f;
    const CameraState start = f.view.cameraState();
    QTest::keyClick(&f.window, Qt::Key_Left);
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.view.cameraState().center, start.center); // no focus yet

    QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(200, 200));
    f.scheduler.advanceBy(1s);
    ASSERT_TRUE(f.view.hasActiveFocus());

    struct Step {
        Qt::Key key;
        QPointF shift; // where the former centre moves on screen
        double zoom;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Left, {100, 0}, 0},  {Qt::Key_Right, {-100, 0}, 0}, {Qt::Key_Up, {0, 100}, 0},
        {Qt::Key_Down, {0, -100}, 0}, {Qt::Key_Plus, {}, 1},         {Qt::Key_Equal, {}, 1},
        {Qt::Key_Minus, {}, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        const LatLng centre = f.view.pointToCoordinate({200, 200});
        const double zoom = f.view.zoom();
        const int changes = f.cameraChanges;
        QTest::keyClick(&f.window, s.key);
        f.scheduler.advanceBy(1s);
        EXPECT_GT(f.cameraChanges, changes + 1); // animated: a change per frame
        const QPointF moved = f.view.coordinateToPoint(centre);
        EXPECT_NEAR(moved.x(), 200 + s.shift.x(), 0.01);
        EXPECT_NEAR(moved.y(), 200 + s.shift.y(), 0.01);
        EXPECT_NEAR(f.view.zoom(), zoom + s.zoom, 1e-9);
    }
    // Presses in quick succession add up: each starts from where the camera is heading.
    struct Burst {
        Qt::Key key;
        QPointF shift;
        double zoom;
    };
    for (const Burst& b : {Burst{Qt::Key_Minus, {}, -4}, Burst{Qt::Key_Plus, {}, 4},
                           Burst{Qt::Key_Left, {400, 0}, 0}, Burst{Qt::Key_Down, {0, -400}, 0}}) {
        SCOPED_TRACE(b.key);
        const LatLng centre = f.view.pointToCoordinate({200, 200});
        const double zoom = f.view.zoom();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&f.window, b.key);
            f.scheduler.advanceBy(50ms); // mid-animation
        }
        f.scheduler.advanceBy(1s);
        const QPointF moved = f.view.coordinateToPoint(centre);
        EXPECT_NEAR(moved.x(), 200 + b.shift.x(), 0.01);
        EXPECT_NEAR(moved.y(), 200 + b.shift.y(), 0.01);
        EXPECT_NEAR(f.view.zoom(), zoom + b.zoom, 1e-9);
    }
    // Keys the map does not use (or with Ctrl, the window's shortcuts) leave it alone.
    const int changes = f.cameraChanges;
    QTest::keyClick(&f.window, Qt::Key_A);
    QTest::keyClick(&f.window, Qt::Key_Plus, Qt::ControlModifier);
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.cameraChanges, changes);
}
