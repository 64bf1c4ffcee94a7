#pragma once

#include "platform/reactive/Scheduler.h"

#include <QPointF>
#include <Qt>

#include <chrono>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace orvel::map {

enum class GestureType { Pan, Pinch, Rotate, Pitch, DoubleTapToZoomIn, SingleTap, LongPress };
enum class LongPressState { Began, Changed, Ended, Cancelled };

// What recognised gestures do to the map. The map view implements it.
class GestureTarget {
public:
    virtual ~GestureTarget() = default;
    virtual void gestureBegan(GestureType type) = 0;
    virtual void gestureEnded(GestureType type, bool willAnimate) = 0;
    // A gesture that ended with `willAnimate` has finished moving the map (or was stopped).
    virtual void gestureAnimationEnded(GestureType type) = 0;
    virtual void panBy(QPointF delta) = 0;
    virtual void zoomBy(double scale, QPointF anchor) = 0;
    virtual void rotateBy(double degrees, QPointF anchor) = 0;
    virtual void pitchBy(double degrees) = 0;
    virtual void singleTap(QPointF point) = 0;
    virtual void doubleTap(QPointF point) = 0;
    virtual void longPress(LongPressState state, QPointF point) = 0;
};

// Turns pointer input into map gestures. Time comes from the scheduler: a press held still for the
// long-press delay is a long press; a press released within the slop is a tap, reported once the
// double-tap interval has passed without a second tap; anything that moved past the slop is a pan
// (or a rotate / pitch with Ctrl) and never a tap. A pan released while moving glides on and slows
// down until it stops or the next press stops it. A right-click is a long press, begun and ended at
// its release; a right press that drags past the slop is no long press: the drag rotates and tilts.
// The wheel zooms about the pointer: notches smoothly over a few frames, touchpad pixel deltas as
// they come; a run of wheel events is one pinch that ends once the wheel has been still for a
// moment. Two fingers pinch (pan, zoom, rotate), or tilt when they sit side by side and move up
// or down together.
class GestureRecognizer {
public:
    using Duration = rx::Scheduler::Duration;
    static constexpr double kSlop = 8.0;
    static constexpr Duration kLongPressDelay = std::chrono::milliseconds(500);
    static constexpr Duration kDoubleTapInterval = std::chrono::milliseconds(300);
    static constexpr Duration kFrameInterval = std::chrono::milliseconds(16);
    // A pan's release speed is measured over its last moves within this window.
    static constexpr Duration kVelocityWindow = std::chrono::milliseconds(100);
    static constexpr double kMinGlideSpeed = 100;  // px/s at release; slower releases just stop
    static constexpr double kMaxGlideSpeed = 5000; // px/s
    static constexpr double kStopSpeed = 15;       // px/s: the glide ends below it
    static constexpr Duration kGlideTimeConstant = std::chrono::milliseconds(325);
    static constexpr Duration kWheelSettle = std::chrono::milliseconds(150);
    static constexpr Duration kWheelTimeConstant = std::chrono::milliseconds(40);
    static constexpr double kAnglePerZoomLevel = 240; // two notches zoom in one level
    static constexpr double kPixelsPerZoomLevel = 200;

    GestureRecognizer(rx::Scheduler& scheduler, GestureTarget& target);
    void setScheduler(rx::Scheduler& scheduler) { m_scheduler = &scheduler; }

    void press(QPointF point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void move(QPointF point);
    void release(QPointF point);
    // Touch or grab lost: whatever was going on ends without a tap.
    void cancel();
    // One wheel event: `angleDelta` in eighths of a degree (120 a notch), `pixelDelta` from touchpads
    // (preferred when present). Only vertical deltas zoom.
    void wheel(QPointF angleDelta, QPointF pixelDelta, QPointF point);
    // Two or more fingers: positions of the first two, by touch id order.
    void touchUpdate(const std::vector<QPointF>& points);
    // Stops a glide or wheel zoom in flight (the camera is being moved some other way).
    void stopMotion();
    bool isGliding() const { return m_gliding; }

private:
    enum class Mode { Idle, Pressed, Panning, Rotating, LongPressing, RightPressed, MultiTouch, Spent };
    void endPendingTap();
    void startDrag(QPointF point);
    void dragTo(QPointF point);
    void recordSample(QPointF point);
    QPointF releaseVelocity() const; // px/s
    void glideFrame();
    void stopGlide();
    void wheelFrame();
    void endWheel();

    rx::Scheduler* m_scheduler;
    GestureTarget& m_target;
    Mode m_mode = Mode::Idle;
    QPointF m_pressPoint, m_lastPoint;
    bool m_rotateMode = false;
    rx::AnyCancellable m_longPressTimer;
    rx::AnyCancellable m_tapTimer;
    std::optional<QPointF> m_pendingTap;
    std::vector<QPointF> m_touches;
    std::optional<GestureType> m_touchGesture; // Pinch or Pitch once two fingers have moved

    // Inertia: recent pan positions with their times, and the glide they start.
    std::deque<std::pair<Duration, QPointF>> m_samples;
    bool m_gliding = false;
    QPointF m_glideVelocity;
    Duration m_lastGlideFrame{};
    rx::AnyCancellable m_glideTimer;

    // Wheel zoom: levels still to apply, about the latest wheel position.
    bool m_wheeling = false;
    double m_wheelPending = 0;
    QPointF m_wheelPoint;
    Duration m_lastWheelEvent{}, m_lastWheelFrame{};
    rx::AnyCancellable m_wheelTimer;
};

} // namespace orvel::map
