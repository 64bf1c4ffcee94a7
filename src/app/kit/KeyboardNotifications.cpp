#include "KeyboardNotifications.h"

#include "platform/foundation/NotificationCenter.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>

namespace orvel::kit {

KeyboardNotifications::KeyboardNotifications(NotificationCenter& center, QObject* parent)
    : QObject(parent)
    , m_center(center) {
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    if (!inputMethod)
        return;
    connect(inputMethod, &QInputMethod::visibleChanged, this, &KeyboardNotifications::readInputMethod);
    connect(inputMethod, &QInputMethod::animatingChanged, this, &KeyboardNotifications::readInputMethod);
    connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this,
            &KeyboardNotifications::readInputMethod);
}

KeyboardNotifications::~KeyboardNotifications() = default;

void takeDownKeyboardWindows() {
    // The keyboard's window is the one that never takes the focus.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!qobject_cast<QQuickWindow*>(window) || !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
            continue;
        window->unsetCursor();
        window->destroy();
    }
}

QRectF keyboardOverWindow(QRectF keyboard, const QRectF& window, const QRectF& screen) {
    if (keyboard.isEmpty())
        return {};
    // What of the window hangs below the screen's foot is seen by no one: a keyboard along the foot
    // covers it as well.
    if (keyboard.bottom() >= screen.bottom() - 1 && window.bottom() > keyboard.bottom())
        keyboard.setBottom(window.bottom());
    const QRectF over = keyboard.intersected(window);
    return over.isEmpty() ? QRectF() : over.translated(-window.topLeft());
}

void KeyboardNotifications::readInputMethod() {
    const QInputMethod* inputMethod = QGuiApplication::inputMethod();
    QRectF frame = inputMethod->keyboardRectangle();
    // The on-screen keyboard is a window of its own along the bottom of the screen, and reports
    // its frame in screen coordinates; the views that make room for it lay out in their window's,
    // and only the keyboard's part over their window is in their way.
    if (const QWindow* window = QGuiApplication::focusWindow(); window && !frame.isEmpty()) {
        const QRectF area(QPointF(window->mapToGlobal(QPoint(0, 0))), QSizeF(window->size()));
        const QScreen* screen = window->screen();
        frame = keyboardOverWindow(frame, area, screen ? QRectF(screen->geometry()) : area);
    }
    inputMethodChanged(inputMethod->isVisible(), inputMethod->isAnimating(), frame);
}

void KeyboardNotifications::inputMethodChanged(bool visible, bool animating, const QRectF& frame) {
    if (!visible) {
        if (m_phase == Phase::Showing || m_phase == Phase::Shown) {
            m_phase = Phase::Hiding;
            post(KeyboardNotification::willHide);
        }
        if (m_phase == Phase::Hiding && !animating) {
            m_phase = Phase::Hidden;
            post(KeyboardNotification::didHide);
        }
        return;
    }
    if (m_phase == Phase::Hiding) {
        m_phase = Phase::Hidden;
        post(KeyboardNotification::didHide);
    }
    const bool known = !frame.isEmpty();
    if (m_phase == Phase::Hidden) {
        // Wait for the frame while the keyboard comes in; one standing still without a frame is
        // shown all the same.
        if (!known && animating)
            return;
        m_phase = Phase::Showing;
        m_frame = frame;
        post(KeyboardNotification::willShow, known ? &m_frame : nullptr);
    } else if (known && frame != m_frame) {
        m_phase = Phase::Showing;
        m_frame = frame;
        post(KeyboardNotification::willShow, &m_frame);
    }
    if (m_phase == Phase::Showing && !animating) {
        m_phase = Phase::Shown;
        post(KeyboardNotification::didShow, m_frame.isEmpty() ? nullptr : &m_frame);
    }
}

void KeyboardNotifications::post(QLatin1String name, const QRectF* frame) {
    QVariantMap userInfo;
    if (frame)
        userInfo.insert(KeyboardNotification::frameEndUserInfoKey, *frame);
    m_center.post(name, {}, userInfo);
}

} // namespace orvel::kit
