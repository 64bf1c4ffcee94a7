// The map view's input: gestures the recognizer reports, and the mouse, wheel, key and touch
// events it reads them from.
#include "MapView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvel::map {

namespace {
// Carries input to the camera in two stages. Mouse, wheel and touch events are passed to the
// gesture recognizer, which reports back through the gesture methods here; arrow and zoom keys
// skip it and ease the camera directly. Pan, zoom, rotate and pitch steps work on a copy of the
// transform and commit the result through applyCamera, while a double tap animates to its target.
// m_activeGestures counts the gestures that keep the map from going idle, so each counted
// beginning needs one matching end.
constexpr auto kDoubleTapDuration = std::chrono::milliseconds(300);
constexpr auto kKeyPanDuration = std::chrono::milliseconds(150);
constexpr double kKeyPanDistance = 100; // logical pixels per arrow key press

// Gestures that hold the map busy (no idle event) while they last.
bool holdsMapBusy(GestureType type) {
    // Used at the beginning and at the end of a gesture alike, so a type is either counted both
    // times or not at all. Types missing here, such as double taps, leave the count alone.
    return type == GestureType::Pan || type == GestureType::Pinch || type == GestureType::Rotate ||
           type == GestureType::Pitch || type == GestureType::LongPress;
}
} // namespace

void MapView::gestureBegan(GestureType type) {
    if (holdsMapBusy(type)) {
        ++m_activeGestures;
        // A long press counts as busy but lets a running animation carry on.
        if (type != GestureType::LongPress)
            m_animator.cancel(); // touching the map stops its animation
    }
    if (m_gestureDelegate)
        m_gestureDelegate->gestureManagerDidBegin(type);
}

// With willAnimate set, the count is left for gestureAnimationEnded to lower. A gliding pan goes
// to 1 when it begins, stays at 1 when the finger lifts and returns to 0 when the glide stops.
void MapView::gestureEnded(GestureType type, bool willAnimate) {
    // A gesture that goes on animating (a pan gliding on) keeps the map busy until the animation ends.
    if (holdsMapBusy(type) && !willAnimate)
        m_activeGestures = std::max(0, m_activeGestures - 1);
    if (m_gestureDelegate)
        m_gestureDelegate->gestureManagerDidEnd(type, willAnimate);
    scheduleIdle();
}

void MapView::gestureAnimationEnded(GestureType type) {
    // The floor at zero keeps an end without a counted beginning from making the count negative,
    // which would hide the next gesture from isMoving.
    if (holdsMapBusy(type))
        m_activeGestures = std::max(0, m_activeGestures - 1);
    if (m_gestureDelegate)
        m_gestureDelegate->gestureManagerDidEndAnimating(type);
    scheduleIdle();
}

void MapView::panBy(QPointF delta) {
    Transform next = m_transform;
    const QPointF focal = next.focalPoint();
    // The point that lies delta before the focal point becomes the centre, so the content follows
    // the finger: a delta of (10, 0) centres what was 10 pixels to the left.
    next.apply({.center = next.pointToCoordinate(focal - delta)});
    applyCamera(next.camera());
}

// Scale is a factor and zoom is its base-2 logarithm: 2 adds one level, 0.5 takes one away. Zero,
// negative and non-finite factors are refused because their logarithm would spoil the zoom.
void MapView::zoomBy(double scale, QPointF anchor) {
    if (!std::isfinite(scale) || scale <= 0)
        return;
    Transform next = m_transform;
    const QPointF anchorWorld = next.screenToNormalised(anchor);
    next.apply({.zoom = next.camera().zoom + std::log2(scale)});
    // Keep the point under the anchor where it was.
    const QPointF moved = next.normalisedToScreen(anchorWorld);
    // If the anchor (100, 50) has moved to (80, 40), the centre is taken 20 left and 10 up of the
    // focal point, which shifts the content back by (20, 10). The shift is measured after the zoom
    // was applied, so it fits the zoom actually reached.
    next.apply({.center = next.pointToCoordinate(next.focalPoint() + (moved - anchor))});
    applyCamera(next.camera());
}

void MapView::rotateBy(double degrees, QPointF anchor) {
    if (!std::isfinite(degrees))
        return;
    Transform next = m_transform;
    const QPointF anchorWorld = next.screenToNormalised(anchor);
    // Positive degrees turn the content clockwise, which lowers the bearing: 30 degrees from a
    // bearing of 50 gives 20. The centre is then corrected as in zoomBy.
    next.apply({.bearing = next.camera().bearing - degrees});
    const QPointF moved = next.normalisedToScreen(anchorWorld);
    next.apply({.center = next.pointToCoordinate(next.focalPoint() + (moved - anchor))});
    applyCamera(next.camera());
}

void MapView::pitchBy(double degrees) {
    if (!std::isfinite(degrees))
        return;
    Transform next = m_transform;
    next.apply({.pitch = next.camera().pitch + degrees});
    applyCamera(next.camera());
}

void MapView::singleTap(QPointF point) {
    // Recorded before the early return, so lastSingleTapLocation also works on a map without
    // annotations.
    m_lastTap = point;
    if (m_annotationManagers.empty())
        return;
    // Annotation managers find their own taps: the topmost manager layer with a hit wins.
    if (m_frameDirty)
        (void)composeFrame();
    // The query reads what the renderer last drew, hence the frame composed above when something
    // has changed. The stack is walked from its end, the topmost layer, and layers with no manager
    // under their id are passed over.
    const QStringList stack = m_style->allLayerIdentifiers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        PointAnnotationManager* manager = annotationManager(*it);
        if (!manager)
            continue;
        QStringList ids;
        for (const QueriedFeature& f : m_renderer.queryRenderedFeatures(point, {manager->layerId()}))
            ids.append(f.feature.properties.value(QStringLiteral("annotation-id")).toString());
        // Hits within one layer are reported together in a single call, and managers further down
        // hear nothing of the tap.
        if (!ids.isEmpty()) {
            manager->reportTap(ids);
            return;
        }
    }
}

// Works out the whole end camera first, one level closer with the tapped point held as in zoomBy,
// then eases to it.
void MapView::doubleTap(QPointF point) {
    Transform target = m_transform;
    const QPointF anchorWorld = target.screenToNormalised(point);
    target.apply({.zoom = target.camera().zoom + 1});
    const QPointF moved = target.normalisedToScreen(anchorWorld);
    target.apply({.center = target.pointToCoordinate(target.focalPoint() + (moved - point))});
    // The completion may run once the view is gone; the weak pointer tells it so before it touches
    // a member. It informs the delegate directly, as a double tap is not counted in
    // m_activeGestures.
    std::weak_ptr<int> alive = m_alive;
    const CameraState c = target.camera();
    ease({c.center, std::nullopt, c.zoom, std::nullopt, std::nullopt}, kDoubleTapDuration,
         AnimationCurve::EaseOut, [this, alive](AnimationPosition) {
             if (!alive.expired() && m_gestureDelegate)
                 m_gestureDelegate->gestureManagerDidEndAnimating(GestureType::DoubleTapToZoomIn);
         });
}

void MapView::longPress(LongPressState state, QPointF point) {
    if (m_onLongPress)
        m_onLongPress(state, point);
}

void MapView::mousePressEvent(QMouseEvent* event) {
    forceActiveFocus(Qt::MouseFocusReason); // for the keys
    m_gestures.press(event->position(), event->button(), event->modifiers());
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    m_gestures.move(event->position());
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    m_gestures.release(event->position());
    event->accept();
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The recognizer times double taps itself from presses.
    event->accept();
}

// After losing the grab the item gets no release event, so the gesture has to be ended here.
void MapView::mouseUngrabEvent() {
    m_gestures.cancel();
}

void MapView::wheelEvent(QWheelEvent* event) {
    // Both deltas are passed on, because many mice report angle steps and no pixel distance.
    m_gestures.wheel(event->angleDelta(), event->pixelDelta(), event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    // Arrows move the view a step that way; + (or =) and - zoom one level about the centre.
    QPointF contentShift;
    double zoomStep = 0;
    // Shift is not in the mask, since many keyboards need it to type a plus. With Ctrl, Alt or
    // Meta held, the key becomes unknown and falls to the default branch, leaving shortcuts to
    // others.
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Left:
        // The shift is that of the content, opposite to the view: Left moves the content right.
        contentShift = {kKeyPanDistance, 0};
        break;
    case Qt::Key_Right:
        contentShift = {-kKeyPanDistance, 0};
        break;
    case Qt::Key_Up:
        contentShift = {0, kKeyPanDistance};
        break;
    case Qt::Key_Down:
        contentShift = {0, -kKeyPanDistance};
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomStep = 1;
        break;
    case Qt::Key_Minus:
        zoomStep = -1;
        break;
    default:
        // The base class ignores the event, so a parent item can still handle the key.
        QQuickItem::keyPressEvent(event);
        return;
    }
    // A step starts from where a running animation is heading, so presses in quick succession
    // add up instead of each restarting from the camera part way there.
    Transform target = m_transform;
    // Pressing plus twice from zoom 10 gives 12: the second press starts from the 11 being
    // approached.
    if (const auto heading = m_animator.target())
        target.setCamera(*heading);
    if (zoomStep != 0)
        target.apply({.zoom = target.camera().zoom + zoomStep});
    else
        target.apply({.center = target.pointToCoordinate(target.focalPoint() - contentShift)});
    const CameraState c = target.camera();
    // Bearing and pitch are left unset, as the step concerns centre and zoom alone.
    ease({.center = c.center, .zoom = c.zoom}, zoomStep != 0 ? kDoubleTapDuration : kKeyPanDuration,
         AnimationCurve::EaseOut);
    event->accept();
}

void MapView::touchEvent(QTouchEvent* event) {
    if (event->type() == QEvent::TouchCancel) {
        m_gestures.cancel();
        event->accept();
        return;
    }
    const auto& points = event->points();
    std::vector<QPointF> active;
    for (const QEventPoint& pt : points)
        if (pt.state() != QEventPoint::Released)
            active.push_back(pt.position());
    // Tests the event's points, lifted ones included: when one of two fingers lifts, the
    // recognizer still gets a touch update, now with a single position, and can see the pinch end.
    if (points.size() >= 2 || active.size() >= 2) {
        m_gestures.touchUpdate(active);
    } else if (points.size() == 1) {
        const QEventPoint& pt = points.front();
        switch (pt.state()) {
        case QEventPoint::Pressed:
            m_gestures.press(pt.position());
            break;
        case QEventPoint::Updated:
            m_gestures.move(pt.position());
            break;
        case QEventPoint::Released:
            m_gestures.release(pt.position());
            break;
        default:
            break;
        }
    }
    event->accept();
}

// As with the mouse, no further events follow a lost touch grab.
void MapView::touchUngrabEvent() {
    m_gestures.cancel();
}

} // namespace orvel::map
