/*
 * Tests the map camera in three layers: the projection between coordinates and view points, the
 * fitting of a camera to an area, and timed camera moves. Transform holds the view size and
 * camera; cameraFor only proposes options, which change the camera once they are passed to apply.
 * CameraAnimator keeps no camera of its own in these tests but reads and writes one through two
 * callbacks, with a VirtualScheduler supplying the time, so nothing advances until a test calls
 * advanceBy.
 */
#include "platform/map/CameraAnimator.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel::map;
using namespace std::chrono_literals;

namespace {
Transform makeTransform(QSizeF size = {400, 800}, CameraState camera = {}) {
    return Transform(size, camera);
}

// The insets run top, left, bottom, right, as the expected pixels in the padding tests show.
CameraState state(double lat, double lon, double zoom, double bearing = 0, double pitch = 0,
                  EdgeInsets padding = {}) {
    return CameraState{{lat, lon}, padding, zoom, bearing, pitch};
}
} // namespace

// Goes from point to coordinate and back, so the error is measured in pixels and one tolerance
// suits every zoom. The cases mix in rotation, pitch and uneven padding.
TEST(Projection, RoundTripsAcrossCameras) {
    struct Case {
        CameraState camera;
        QPointF point;
    };
    const Case cases[] = {
        {state(48.85, 2.35, 14), {10, 20}},
        {state(48.85, 2.35, 14, 90), {390, 5}},
        {state(-33.9, 151.2, 3.5, 359.5), {200, 400}},
        {state(60.1, 24.9, 17, 45, 60), {200, 100}},
        {state(0, 0, 0.5, 0, 30, {300, 0, 100, 0}), {50, 700}},
    };
    for (const Case& c : cases) {
        const Transform t = makeTransform({400, 800}, c.camera);
        const LatLng coordinate = t.pointToCoordinate(c.point);
        const QPointF back = t.coordinateToPoint(coordinate);
        EXPECT_NEAR(back.x(), c.point.x(), 1e-6) << c.camera.zoom;
        EXPECT_NEAR(back.y(), c.point.y(), 1e-6) << c.camera.zoom;
    }
}

TEST(Projection, CentreSitsInTheMiddleOfThePaddedArea) {
    const Transform t = makeTransform({400, 800}, state(48.85, 2.35, 14, 30, 45, {200, 0, 100, 50}));
    const QPointF p = t.coordinateToPoint({48.85, 2.35});
    // Insets of 0 left and 50 right leave x from 0 to 350, with its middle at 175; 200 at the top
    // and 100 at the bottom leave y from 200 to 700, with its middle at 450. Bearing and pitch
    // turn about this point and don't move it.
    EXPECT_NEAR(p.x(), 175, 1e-6);
    EXPECT_NEAR(p.y(), 450, 1e-6);
    // A 512-px world at zoom 0: the antimeridian and the equator.
    EXPECT_DOUBLE_EQ(mercator::worldSize(0), 512);
    // Projected positions are fractions of the world's width and height, independent of zoom.
    EXPECT_NEAR(mercator::project({0, 180}).x(), 1.0, 1e-12);
    EXPECT_NEAR(mercator::project({0, 0}).y(), 0.5, 1e-12);
}

TEST(Projection, BearingRotatesTheMapAndNorthUpIsUp) {
    Transform t = makeTransform({400, 400}, state(0, 0, 10));
    const QPointF north = t.coordinateToPoint({0.01, 0});
    EXPECT_NEAR(north.x(), 200, 1e-6);
    // View y grows downwards, so a smaller y is further up.
    EXPECT_LT(north.y(), 200);
    // Fields left unset keep their current values, so the centre stays at 0, 0.
    t.apply({.bearing = 90}); // facing east: east is up
    const QPointF east = t.coordinateToPoint({0, 0.01});
    EXPECT_NEAR(east.x(), 200, 1e-6);
    EXPECT_LT(east.y(), 200);
}

TEST(Projection, ClampsPitchZoomAndNormalisesBearing) {
    Transform t;
    t.apply({.zoom = 40, .bearing = -0.5, .pitch = 85});
    EXPECT_EQ(t.camera().pitch, 60);
    EXPECT_EQ(t.camera().zoom, mercator::kMaxZoom);
    EXPECT_DOUBLE_EQ(t.camera().bearing, 359.5);
    // Relies on the apply above. The invalid zoom leaves the maximum in place, while the infinite
    // bearing gives 0 and not the earlier 359.5. Longitude 190 wraps to -170.
    t.apply({.center = LatLng{NAN, 190}, .zoom = NAN, .bearing = INFINITY});
    EXPECT_TRUE(std::isfinite(t.camera().center.latitude));
    EXPECT_NEAR(t.camera().center.longitude, -170, 1e-9);
    EXPECT_EQ(t.camera().zoom, mercator::kMaxZoom);
    EXPECT_EQ(t.camera().bearing, 0);
}

TEST(Projection, PointsAboveTheHorizonStillGiveACoordinate) {
    // A top inset of 700 puts the centre at y = 750, so at 60 degrees of pitch the view's top edge
    // lies far beyond it. The answer there must still be finite and north of the centre.
    const Transform t = makeTransform({400, 800}, state(48.85, 2.35, 14, 0, 60, {700, 0, 0, 0}));
    const LatLng top = t.pointToCoordinate({200, 0});
    EXPECT_TRUE(std::isfinite(top.latitude));
    EXPECT_GT(top.latitude, 48.85);
}

// In a 400 by 800 view these insets leave x from 20 to 360 and y from 120 to 500, an area of 340
// by 380. The box must stay inside it and fill one of the two lengths, or the zoom is too low.
TEST(CameraFit, BoxFitsInsidePaddingForEachBearing) {
    const CoordinateBounds box{{48.80, 2.30}, {48.90, 2.42}};
    const EdgeInsets padding{120, 20, 300, 40};
    for (double bearing : {0.0, 30.0, 90.0, 200.0}) {
        Transform t = makeTransform({400, 800}, state(0, 0, 2));
        const CameraOptions fit = t.cameraFor(box, padding, bearing);
        t.apply(fit);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        // All four corners are needed, because once the map is rotated any of them can be the
        // outermost.
        for (LatLng c :
             {box.southwest, box.northeast, LatLng{box.southwest.latitude, box.northeast.longitude},
              LatLng{box.northeast.latitude, box.southwest.longitude}}) {
            const QPointF p = t.coordinateToPoint(c);
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        EXPECT_GE(minX, 20 - 1e-6) << bearing;
        EXPECT_LE(maxX, 360 + 1e-6) << bearing;
        EXPECT_GE(minY, 120 - 1e-6) << bearing;
        EXPECT_LE(maxY, 500 + 1e-6) << bearing;
        // Tight on at least one axis.
        EXPECT_TRUE(std::abs(maxX - minX - 340) < 1e-3 || std::abs(maxY - minY - 380) < 1e-3) << bearing;
        EXPECT_DOUBLE_EQ(t.camera().bearing, bearing);
    }
}

// A single coordinate has no extent from which to work out a zoom, so the current 12.5 is kept and
// only the centre moves to it. An empty list sets neither.
TEST(CameraFit, ZeroSizeBoxKeepsTheZoomAndEmptyListDoesNothing) {
    const Transform t = makeTransform({400, 800}, state(10, 10, 12.5, 0, 20));
    const CameraOptions single = t.cameraFor(std::vector<LatLng>{{48.85, 2.35}}, {});
    ASSERT_TRUE(single.zoom && single.center);
    EXPECT_DOUBLE_EQ(*single.zoom, 12.5);
    EXPECT_NEAR(single.center->latitude, 48.85, 1e-9);
    EXPECT_EQ(*single.pitch, 20); // current pitch kept
    const CameraOptions none = t.cameraFor(std::vector<LatLng>{}, {});
    EXPECT_FALSE(none.center || none.zoom);
}

TEST(CameraFit, PaddingLargerThanTheViewStillGivesAFiniteCamera) {
    const Transform t = makeTransform({400, 300});
    // Insets of 900 and 100 in a view 300 high leave a height of -700, yet the zoom must be set
    // and finite.
    const CameraOptions fit = t.cameraFor(CoordinateBounds{{48.8, 2.3}, {48.9, 2.4}}, {900, 0, 100, 0});
    ASSERT_TRUE(fit.zoom);
    EXPECT_TRUE(std::isfinite(*fit.zoom));
}

TEST(Easing, CurvesHaveTheirShape) {
    for (AnimationCurve c : {AnimationCurve::Linear, AnimationCurve::EaseIn, AnimationCurve::EaseOut,
                             AnimationCurve::EaseInOut}) {
        EXPECT_DOUBLE_EQ(applyCurve(c, 0), 0);
        EXPECT_DOUBLE_EQ(applyCurve(c, 1), 1);
        double previous = 0;
        for (int i = 1; i <= 20; ++i) {
            const double v = applyCurve(c, i / 20.0);
            // Progress may not run backwards; the small allowance is for rounding.
            EXPECT_GE(v, previous - 1e-12);
            previous = v;
        }
    }
    // A quarter of the way through, ease-in lags behind linear progress and ease-out is ahead of
    // it.
    EXPECT_LT(applyCurve(AnimationCurve::EaseIn, 0.25), 0.25);
    EXPECT_GT(applyCurve(AnimationCurve::EaseOut, 0.25), 0.25);
    EXPECT_NEAR(applyCurve(AnimationCurve::EaseInOut, 0.5), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(applyCurve(AnimationCurve::Linear, 0.3), 0.3);
}

TEST(Easing, RunsFrameByFrameOnTheSchedulerAndCompletesAtTheTarget) {
    orvel::rx::VirtualScheduler scheduler;
    CameraState current = state(48.85, 2.35, 14, 350);
    std::vector<CameraState> frames;
    // Both callbacks must work on the same camera, or the animator would start from a state its
    // own frames never change.
    CameraAnimator animator(
        scheduler, [&] { return current; },
        [&](const CameraState& s) {
            current = s;
            frames.push_back(s);
        });
    std::vector<AnimationPosition> ends;
    animator.ease(state(48.86, 2.36, 15, 10), 500ms, AnimationCurve::EaseInOut,
                  [&](AnimationPosition p) { ends.push_back(p); });
    scheduler.advanceBy(250ms);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(ends.empty());
    // Bearing goes the short way round, through north.
    for (const CameraState& s : frames)
        EXPECT_TRUE(s.bearing >= 350 || s.bearing <= 10) << s.bearing;
    // Brings the total to 550 ms, past the 500 ms duration.
    scheduler.advanceBy(300ms);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], AnimationPosition::End);
    // Exact equality: the last frame lands on the target itself, without interpolation error.
    EXPECT_EQ(current, state(48.86, 2.36, 15, 10));
    EXPECT_GE(frames.size(), 29u); // about 30 frames for half a second
    EXPECT_FALSE(animator.isAnimating());
}

TEST(Easing, InterruptionCompletesAtTheCurrentPosition) {
    orvel::rx::VirtualScheduler scheduler;
    CameraState current = state(0, 0, 10);
    CameraAnimator animator(
        scheduler, [&] { return current; }, [&](const CameraState& s) { current = s; });
    std::vector<AnimationPosition> first, second;
    animator.ease(state(0, 1, 12), 500ms, AnimationCurve::Linear,
                  [&](AnimationPosition p) { first.push_back(p); });
    scheduler.advanceBy(100ms);
    animator.ease(state(1, 1, 12), 500ms, AnimationCurve::Linear,
                  [&](AnimationPosition p) { second.push_back(p); });
    // No time has passed since the second ease began, so starting it is what ended the first, and
    // its callback ran at once.
    ASSERT_EQ(first, std::vector<AnimationPosition>{AnimationPosition::Current});
    // After 100 of 500 ms, a linear move from zoom 10 to 12 has reached about 10.4.
    const double zoomAtCancel = current.zoom;
    animator.cancel();
    EXPECT_EQ(second, std::vector<AnimationPosition>{AnimationPosition::Current});
    // Longer than the whole second animation, so a frame left scheduled after the cancel would
    // show up as a changed zoom.
    scheduler.advanceBy(1s);
    EXPECT_EQ(current.zoom, zoomAtCancel); // nothing moves after a cancel
    EXPECT_GT(zoomAtCancel, 10);
    EXPECT_LT(zoomAtCancel, 12);
}
