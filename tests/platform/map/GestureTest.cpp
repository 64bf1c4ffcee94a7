/*
 * Checks how presses, moves, releases and touch updates are turned into taps, pans, long presses,
 * rotations, pinches and tilts. The recognizer reports to a target that writes each call to a log,
 * and the tests compare that log, including its order. Time comes from a virtual scheduler, so
 * delays pass only when a test advances it and no test waits for a gesture timer. The last test
 * sends mouse events through a window to a map view and reads the outcome from its delegate and
 * camera.
 */
#include "MapTestSupport.h"
#include "platform/map/GestureRecognizer.h"
#include "platform/map/MapView.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel::map;
using namespace std::chrono_literals;

namespace {
// Amounts of zoom, rotation and pitch are not kept, only that the call came. Pans are summed and
// left out of the log, so the log does not depend on how many moves a drag was split into.
struct Recorder : GestureTarget {
    std::vector<std::string> log;
    QPointF panned;
    void gestureBegan(GestureType t) override { log.push_back("began " + name(t)); }
    void gestureEnded(GestureType t, bool animate) override {
        log.push_back("ended " + name(t) + (animate ? " animating" : ""));
    }
    void gestureAnimationEnded(GestureType t) override { log.push_back("animated " + name(t)); }
    void panBy(QPointF d) override { panned += d; }
    void zoomBy(double, QPointF) override { log.push_back("zoom"); }
    void rotateBy(double, QPointF) override { log.push_back("rotate"); }
    void pitchBy(double) override { log.push_back("pitch"); }
    void singleTap(QPointF) override { log.push_back("tap"); }
    void doubleTap(QPointF) override { log.push_back("double tap"); }
    void longPress(LongPressState s, QPointF) override {
        // Indexed by the enum's integer value, so the names must stay in the order of
        // LongPressState, with no value above 3.
        static const char* names[] = {"began", "changed", "ended", "cancelled"};
        log.push_back(std::string("long press ") + names[static_cast<int>(s)]);
    }
    static std::string name(GestureType t) { return test::gestureName(t); }
};

// The order of the members matters: the recognizer is constructed with the scheduler and the
// target, so both have to exist before it and outlive it.
struct Fixture {
    orvel::rx::VirtualScheduler scheduler;
    Recorder target;
    GestureRecognizer recognizer{scheduler, target};
};
using Log = std::vector<std::string>;
} // namespace

TEST(Gestures, ATapIsReportedOnlyAfterTheDoubleTapWindow) {
    Fixture f;
    f.recognizer.press({100, 100});
    f.scheduler.advanceBy(100ms);
    f.recognizer.move({103, 102}); // inside the slop
    f.recognizer.release({103, 102});
    // At release a second tap may still follow, so nothing is reported yet. Not even the beginning
    // of the tap is logged until the wait is over.
    EXPECT_TRUE(f.target.log.empty());
    f.scheduler.advanceBy(400ms);
    EXPECT_EQ(f.target.log, (Log{"began tap", "tap", "ended tap"}));
}

TEST(Gestures, APanNeverProducesATap) {
    Fixture f;
    f.recognizer.press({100, 100});
    f.recognizer.move({120, 100});
    // The pan has already begun at 20 px, and coming back does not undo that, although the release
    // is only 1 px from the press.
    f.recognizer.move({100, 101}); // back near the start before release
    f.recognizer.release({100, 101});
    f.scheduler.advanceBy(2s);
    EXPECT_EQ(f.target.log, (Log{"began pan", "ended pan"}));
    // The steps are (20, 0) and (-20, 1), which add up to (0, 1). The first step counts in full
    // from the press point; if the slop were taken off it, x would not return to 0.
    EXPECT_EQ(f.target.panned, QPointF(0, 1));
}

TEST(Gestures, DoubleTapZoomsWithoutASingleTap) {
    Fixture f;
    f.recognizer.press({100, 100});
    f.recognizer.release({100, 100});
    // The second press comes 150 ms after the first release, inside the double tap window, so the
    // pending single tap must be dropped for good.
    f.scheduler.advanceBy(150ms);
    f.recognizer.press({102, 101});
    f.recognizer.release({102, 101});
    f.scheduler.advanceBy(2s);
    EXPECT_EQ(f.target.log, (Log{"began double tap", "double tap", "ended double tap animating"}));
}

TEST(Gestures, LongPressStates) {
    Fixture f;
    f.recognizer.press({50, 50});
    f.scheduler.advanceBy(600ms);
    // Once the long press has begun, this large move is reported as a change and does not start a
    // pan.
    f.recognizer.move({80, 90});
    f.recognizer.release({80, 90});
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(f.target.log, (Log{"began long press", "long press began", "long press changed",
                                 "long press ended", "ended long press"}));

    Fixture g;
    g.recognizer.press({50, 50});
    g.scheduler.advanceBy(600ms);
    // A cancel still closes the gesture: the cancelled state comes first, then the end, so a
    // target sees a matching end for the beginning.
    g.recognizer.cancel();
    EXPECT_EQ(g.target.log,
              (Log{"began long press", "long press began", "long press cancelled", "ended long press"}));

    Fixture h; // moving before the delay is a pan, not a long press
    h.recognizer.press({50, 50});
    h.scheduler.advanceBy(200ms);
    h.recognizer.move({90, 50});
    // The finger rests for longer than the long press delay, but the pan has already ruled that
    // gesture out.
    h.scheduler.advanceBy(1s);
    h.recognizer.release({90, 50});
    EXPECT_EQ(h.target.log, (Log{"began pan", "ended pan"}));
}

TEST(Gestures, ModifierDragRotatesAndTiltsAndTwoFingersPinch) {
    Fixture f;
    f.recognizer.press({50, 50}, Qt::LeftButton, Qt::ControlModifier);
    // The drag goes 30 px across and 10 px up, so one move gives both a rotation and a tilt,
    // within a gesture reported as rotate.
    f.recognizer.move({80, 40});
    f.recognizer.release({80, 40});
    EXPECT_EQ(f.target.log, (Log{"began rotate", "rotate", "pitch", "ended rotate"}));

    Fixture g;
    g.recognizer.touchUpdate({{100, 100}, {200, 100}});
    // The distance between the fingers grows from 100 to about 140 px and their line turns by
    // about 4 degrees, hence both a zoom and a rotation.
    g.recognizer.touchUpdate({{80, 100}, {220, 110}});
    // Lifting one finger ends the pinch. The finger left down must not start a pan, tap or long
    // press in the second that follows.
    g.recognizer.touchUpdate({{80, 100}});
    g.scheduler.advanceBy(1s);
    EXPECT_EQ(g.target.log, (Log{"began pinch", "zoom", "rotate", "ended pinch"}));
}

TEST(Gestures, TwoFingersSideBySideMovingTogetherTiltAndNeverPinch) {
    Fixture f;
    f.recognizer.touchUpdate({{100, 200}, {200, 205}});
    f.recognizer.touchUpdate({{101, 196}, {201, 201}}); // within the slop: nothing yet
    EXPECT_TRUE(f.target.log.empty());
    // Both fingers have now moved about 20 px up from where they started, while the gap between
    // them shrank only from 100 to 98 px. That small change must not be taken for a pinch.
    f.recognizer.touchUpdate({{101, 180}, {199, 186}});
    f.recognizer.touchUpdate({{102, 160}, {199, 166}});
    f.recognizer.touchUpdate({});
    EXPECT_EQ(f.target.log, (Log{"began pitch", "pitch", "pitch", "ended pitch"}));

    // The same fingers moving apart pinch; one finger up, one down rotates within the pinch.
    Fixture g;
    g.recognizer.touchUpdate({{100, 200}, {200, 200}});
    // One finger goes up 20 px and the other down 20 px, so their line turns by about 22 degrees
    // and the gap grows to about 108 px.
    g.recognizer.touchUpdate({{100, 180}, {200, 220}});
    g.recognizer.touchUpdate({});
    EXPECT_EQ(g.target.log, (Log{"began pinch", "zoom", "rotate", "ended pinch"}));
}

TEST(Gestures, MapViewPansWithRealMouseEventsAndReportsToItsDelegate) {
    struct Delegate : GestureManagerDelegate {
        std::vector<std::string> log;
        void gestureManagerDidBegin(GestureType t) override { log.push_back("began " + Recorder::name(t)); }
        // The animate flag is dropped here, so the log reads "ended double tap" where Recorder
        // would add "animating".
        void gestureManagerDidEnd(GestureType t, bool) override {
            log.push_back("ended " + Recorder::name(t));
        }
        void gestureManagerDidEndAnimating(GestureType t) override {
            log.push_back("animated " + Recorder::name(t));
        }
    } delegate;
    // Declared before the view so that it is destroyed after it, as the view is handed this
    // scheduler below.
    orvel::rx::VirtualScheduler scheduler;
    QQuickWindow window;
    window.resize(400, 400);
    MapView view(window.contentItem());
    view.setScheduler(scheduler);
    view.setSize({400, 400});
    view.setGestureDelegate(&delegate);
    view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 14});
    window.show();
    // The window has to be exposed before the mouse events below are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const LatLng before = view.cameraState().center;
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(&window, QPoint(230, 200));
    QTest::mouseMove(&window, QPoint(260, 200));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(260, 200));
    scheduler.advanceBy(1s);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"began pan", "ended pan"}));
    EXPECT_LT(view.cameraState().center.longitude, before.longitude); // content follows the pointer
    // The old centre started at x = 200, the middle of the 400 px view, and the drag moved it 60
    // px to the right.
    EXPECT_NEAR(view.coordinateToPoint(before).x(), 260, 1.0);
    EXPECT_FALSE(view.lastSingleTapLocation().has_value());

    delegate.log.clear();
    const double zoom = view.zoom();
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 100));
    // Only 1 ms of virtual time passes between the clicks, so they form a double tap however long
    // the real events take.
    scheduler.advanceBy(1ms);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 100));
    // One second is enough for the zoom animation to finish, so the end of the animation is in the
    // log and the zoom is exactly one level higher.
    scheduler.advanceBy(1s);
    EXPECT_EQ(delegate.log,
              (std::vector<std::string>{"began double tap", "ended double tap", "animated double tap"}));
    EXPECT_NEAR(view.zoom(), zoom + 1, 1e-9);
}
