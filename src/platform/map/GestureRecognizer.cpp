#include "GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvel::map {

namespace {
double length(QPointF p) {
    return std::hypot(p.x(), p.y());
}
} // namespace

GestureRecognizer::GestureRecognizer(rx::Scheduler& scheduler, GestureTarget& target)
    : m_scheduler(&scheduler)
    , m_target(target) {}

void GestureRecognizer::press(QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (m_mode == Mode::MultiTouch)
        return;
    stopGlide(); // a press catches the gliding map
    if (m_mode != Mode::Idle)
        cancel();
    if (button == Qt::RightButton) {
        // The right button is a long press once it is released where it was pressed; dragging
        // turns it into rotate and tilt, and then it is no long press at all.
        endPendingTap();
        m_mode = Mode::RightPressed;
        m_pressPoint = m_lastPoint = point;
        m_rotateMode = true;
        return;
    }
    // A second press soon after a tap, near it, is a double tap.
    if (m_pendingTap && length(point - *m_pendingTap) <= kSlop * 3) {
        m_tapTimer.cancel();
        m_pendingTap.reset();
        m_mode = Mode::Idle;
        m_target.gestureBegan(GestureType::DoubleTapToZoomIn);
        m_target.doubleTap(point);
        m_target.gestureEnded(GestureType::DoubleTapToZoomIn, true);
        // The second press is spent: it makes neither a tap, a pan nor a long press.
        m_mode = Mode::Spent;
        return;
    }
    endPendingTap();
    m_mode = Mode::Pressed;
    m_pressPoint = m_lastPoint = point;
    m_rotateMode = modifiers.testFlag(Qt::ControlModifier);
    m_samples.clear();
    recordSample(point);
    m_longPressTimer = m_scheduler->scheduleAfter(kLongPressDelay, [this] {
        if (m_mode != Mode::Pressed)
            return;
        m_mode = Mode::LongPressing;
        m_target.gestureBegan(GestureType::LongPress);
        m_target.longPress(LongPressState::Began, m_lastPoint);
    });
}

void GestureRecognizer::startDrag(QPointF point) {
    m_longPressTimer.cancel();
    m_mode = m_rotateMode ? Mode::Rotating : Mode::Panning;
    m_target.gestureBegan(m_rotateMode ? GestureType::Rotate : GestureType::Pan);
    dragTo(point);
}

void GestureRecognizer::dragTo(QPointF point) {
    const QPointF delta = point - m_lastPoint;
    m_lastPoint = point;
    if (m_mode == Mode::Panning) {
        recordSample(point);
        m_target.panBy(delta);
        return;
    }
    // Horizontal drags rotate, vertical drags tilt.
    if (delta.x() != 0)
        m_target.rotateBy(delta.x() * 0.5, m_pressPoint);
    if (delta.y() != 0)
        m_target.pitchBy(-delta.y() * 0.25);
}

void GestureRecognizer::move(QPointF point) {
    switch (m_mode) {
    case Mode::Pressed:
        if (length(point - m_pressPoint) > kSlop)
            startDrag(point);
        return;
    case Mode::RightPressed:
        if (length(point - m_pressPoint) > kSlop)
            startDrag(point);
        return;
    case Mode::Panning:
    case Mode::Rotating:
        dragTo(point);
        return;
    case Mode::LongPressing:
        m_lastPoint = point;
        m_target.longPress(LongPressState::Changed, point);
        return;
    default:
        return;
    }
}

void GestureRecognizer::release(QPointF point) {
    m_longPressTimer.cancel();
    const Mode mode = m_mode;
    m_mode = Mode::Idle;
    switch (mode) {
    case Mode::Pressed:
        // Still within the slop: a tap, once no second tap follows.
        m_pendingTap = point;
        m_tapTimer = m_scheduler->scheduleAfter(kDoubleTapInterval, [this] { endPendingTap(); });
        return;
    case Mode::Panning: {
        recordSample(m_lastPoint);
        QPointF velocity = releaseVelocity();
        const double speed = length(velocity);
        if (!(speed >= kMinGlideSpeed)) {
            m_target.gestureEnded(GestureType::Pan, false);
            return;
        }
        if (speed > kMaxGlideSpeed)
            velocity *= kMaxGlideSpeed / speed;
        m_target.gestureEnded(GestureType::Pan, true);
        m_gliding = true;
        m_glideVelocity = velocity;
        m_lastGlideFrame = m_scheduler->now();
        m_glideTimer = m_scheduler->scheduleRepeating(kFrameInterval, [this] { glideFrame(); });
        return;
    }
    case Mode::Rotating:
        m_target.gestureEnded(GestureType::Rotate, false);
        return;
    case Mode::RightPressed:
        // A right-click that stayed within the slop: the whole long press, where it was pressed.
        m_target.gestureBegan(GestureType::LongPress);
        m_target.longPress(LongPressState::Began, m_pressPoint);
        [[fallthrough]];
    case Mode::LongPressing:
        m_target.longPress(LongPressState::Ended, point);
        m_target.gestureEnded(GestureType::LongPress, false);
        return;
    default:
        return;
    }
}

void GestureRecognizer::recordSample(QPointF point) {
    const Duration now = m_scheduler->now();
    m_samples.emplace_back(now, point);
    while (m_samples.size() > 2 && now - m_samples.front().first > kVelocityWindow)
        m_samples.pop_front();
}

QPointF GestureRecognizer::releaseVelocity() const {
    // Over the moves of the last window only: a drag that stopped before its release has no speed.
    const Duration now = m_scheduler->now();
    const auto first = std::find_if(m_samples.begin(), m_samples.end(),
                                    [&](const auto& s) { return now - s.first <= kVelocityWindow; });
    if (first == m_samples.end())
        return {};
    const auto& last = m_samples.back();
    const double seconds = std::chrono::duration<double>(last.first - first->first).count();
    if (!(seconds > 0))
        return {};
    return (last.second - first->second) / seconds;
}

void GestureRecognizer::glideFrame() {
    const Duration now = m_scheduler->now();
    const double dt = std::chrono::duration<double>(now - m_lastGlideFrame).count();
    m_lastGlideFrame = now;
    if (!(dt > 0))
        return;
    // The speed decays exponentially; each frame moves by the distance covered over its time.
    const double tau = std::chrono::duration<double>(kGlideTimeConstant).count();
    const double keep = std::exp(-dt / tau);
    const QPointF delta = m_glideVelocity * (tau * (1 - keep));
    m_glideVelocity *= keep;
    m_target.panBy(delta);
    if (m_gliding && length(m_glideVelocity) < kStopSpeed)
        stopGlide();
}

void GestureRecognizer::stopGlide() {
    if (!std::exchange(m_gliding, false))
        return;
    m_glideTimer.cancel();
    m_glideVelocity = {};
    m_target.gestureAnimationEnded(GestureType::Pan);
}

void GestureRecognizer::stopMotion() {
    stopGlide();
    endWheel();
}

void GestureRecognizer::endPendingTap() {
    m_tapTimer.cancel();
    if (auto tap = std::exchange(m_pendingTap, std::nullopt)) {
        m_target.gestureBegan(GestureType::SingleTap);
        m_target.singleTap(*tap);
        m_target.gestureEnded(GestureType::SingleTap, false);
    }
}

void GestureRecognizer::cancel() {
    m_longPressTimer.cancel();
    const Mode mode = m_mode;
    m_mode = Mode::Idle;
    switch (mode) {
    case Mode::Panning:
        m_target.gestureEnded(GestureType::Pan, false);
        break;
    case Mode::Rotating:
        m_target.gestureEnded(GestureType::Rotate, false);
        break;
    case Mode::LongPressing:
        m_target.longPress(LongPressState::Cancelled, m_lastPoint);
        m_target.gestureEnded(GestureType::LongPress, false);
        break;
    case Mode::MultiTouch:
        if (m_touchGesture)
            m_target.gestureEnded(*std::exchange(m_touchGesture, std::nullopt), false);
        break;
    default:
        break;
    }
    m_touches.clear();
}

void GestureRecognizer::wheel(QPointF angleDelta, QPointF pixelDelta, QPointF point) {
    // Touchpads report pixels, applied as they come; wheel notches are spread over a few frames.
    double levels = 0;
    bool smooth = false;
    if (std::isfinite(pixelDelta.y()) && pixelDelta.y() != 0) {
        levels = std::clamp(pixelDelta.y(), -1000.0, 1000.0) / kPixelsPerZoomLevel;
    } else if (std::isfinite(angleDelta.y()) && angleDelta.y() != 0) {
        levels = std::clamp(angleDelta.y(), -1200.0, 1200.0) / kAnglePerZoomLevel;
        smooth = true;
    }
    if (levels == 0 || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    const Duration now = m_scheduler->now();
    m_lastWheelEvent = now;
    m_wheelPoint = point;
    if (!m_wheeling) {
        m_wheeling = true;
        m_lastWheelFrame = now;
        m_target.gestureBegan(GestureType::Pinch);
        m_wheelTimer = m_scheduler->scheduleRepeating(kFrameInterval, [this] { wheelFrame(); });
    }
    if (smooth)
        m_wheelPending += levels;
    else
        m_target.zoomBy(std::exp2(levels), point);
}

void GestureRecognizer::wheelFrame() {
    const Duration now = m_scheduler->now();
    const double dt = std::chrono::duration<double>(now - m_lastWheelFrame).count();
    m_lastWheelFrame = now;
    if (m_wheelPending != 0 && dt > 0) {
        // Most of what is left each frame, and the rest once it is too little to see.
        const double tau = std::chrono::duration<double>(kWheelTimeConstant).count();
        double step = m_wheelPending * (1 - std::exp(-dt / tau));
        if (std::abs(m_wheelPending - step) < 0.002)
            step = m_wheelPending;
        m_wheelPending -= step;
        m_target.zoomBy(std::exp2(step), m_wheelPoint);
        return;
    }
    if (m_wheelPending == 0 && now - m_lastWheelEvent >= kWheelSettle)
        endWheel();
}

void GestureRecognizer::endWheel() {
    if (!std::exchange(m_wheeling, false))
        return;
    m_wheelTimer.cancel();
    m_wheelPending = 0;
    m_target.gestureEnded(GestureType::Pinch, false);
}

void GestureRecognizer::touchUpdate(const std::vector<QPointF>& points) {
    if (points.size() < 2) {
        if (m_mode == Mode::MultiTouch) {
            m_mode = Mode::Idle;
            m_touches.clear();
            if (m_touchGesture)
                m_target.gestureEnded(*std::exchange(m_touchGesture, std::nullopt), false);
        }
        return;
    }
    if (m_mode != Mode::MultiTouch) {
        // A second finger turns whatever one finger started into a two-finger gesture, which is a
        // pinch or a tilt once the fingers have moved past the slop.
        if (m_mode != Mode::Idle)
            cancel();
        stopGlide();
        m_tapTimer.cancel();
        m_pendingTap.reset();
        m_mode = Mode::MultiTouch;
        m_touchGesture.reset();
        m_touches = {points[0], points[1]};
        return;
    }
    const QPointF a0 = m_touches[0], b0 = m_touches[1], a1 = points[0], b1 = points[1];
    if (!m_touchGesture) {
        const QPointF da = a1 - a0, db = b1 - b0;
        if (length(da) < kSlop && length(db) < kSlop)
            return; // measured from where the fingers came down until the gesture is known
        // Fingers side by side moving up or down together tilt; anything else pinches.
        const bool sideBySide = std::abs(b0.x() - a0.x()) > std::abs(b0.y() - a0.y());
        const bool vertical =
            std::abs(da.y()) > 2 * std::abs(da.x()) && std::abs(db.y()) > 2 * std::abs(db.x());
        const bool together = (da.y() > 0) == (db.y() > 0) && da.y() != 0 && db.y() != 0;
        m_touchGesture = sideBySide && vertical && together ? GestureType::Pitch : GestureType::Pinch;
        m_target.gestureBegan(*m_touchGesture);
    }
    const QPointF mid0 = (a0 + b0) / 2, mid1 = (a1 + b1) / 2;
    if (m_touchGesture == GestureType::Pitch) {
        // Upwards tilts further, as with the modifier drag.
        if (mid1.y() != mid0.y())
            m_target.pitchBy(-(mid1.y() - mid0.y()) * 0.25);
        m_touches = {a1, b1};
        return;
    }
    const double d0 = length(b0 - a0), d1 = length(b1 - a1);
    m_target.panBy(mid1 - mid0);
    if (d0 > 1 && d1 > 1)
        m_target.zoomBy(d1 / d0, mid1);
    const double angle0 = std::atan2(b0.y() - a0.y(), b0.x() - a0.x());
    const double angle1 = std::atan2(b1.y() - a1.y(), b1.x() - a1.x());
    double turn = (angle1 - angle0) * 180.0 / std::numbers::pi;
    if (turn > 180)
        turn -= 360;
    if (turn < -180)
        turn += 360;
    if (std::abs(turn) > 0.01)
        m_target.rotateBy(turn, mid1);
    m_touches = {a1, b1};
}

} // namespace orvel::map
