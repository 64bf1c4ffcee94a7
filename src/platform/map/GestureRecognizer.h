#pragma once

#include "platform/reactive/Scheduler.h"

#include <QPointF>
#include <Qt>

#include <chrono>
#include <optional>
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
// (or a rotate / pitch with the right button or Ctrl) and never a tap. Two fingers pinch (pan, zoom,
// rotate), or tilt when they sit side by side and move up or down together.
class GestureRecognizer {
public:
    using Duration = rx::Scheduler::Duration;
    static constexpr double kSlop = 8.0;
    static constexpr Duration kLongPressDelay = std::chrono::milliseconds(500);
    static constexpr Duration kDoubleTapInterval = std::chrono::milliseconds(300);

    GestureRecognizer(rx::Scheduler& scheduler, GestureTarget& target);
    void setScheduler(rx::Scheduler& scheduler) { m_scheduler = &scheduler; }

    void press(QPointF point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void move(QPointF point);
    void release(QPointF point);
    // Touch or grab lost: whatever was going on ends without a tap.
    void cancel();
    void wheel(double angleDeltaY, QPointF point);
    // Two or more fingers: positions of the first two, by touch id order.
    void touchUpdate(const std::vector<QPointF>& points);

private:
    enum class Mode { Idle, Pressed, Panning, Rotating, LongPressing, MultiTouch, Spent };
    void endPendingTap();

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
};

} // namespace orvel::map
