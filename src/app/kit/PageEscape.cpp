#include "PageEscape.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace orvel::kit {

PageEscape::PageEscape(QObject* parent)
    : QObject(parent) {}

PageEscape::~PageEscape() {
    watchWindow(nullptr);
}

void PageEscape::setTarget(QQuickItem* target) {
    if (m_target == target)
        return;
    QObject::disconnect(m_windowChanged);
    m_target = target;
    if (target)
        m_windowChanged = connect(target, &QQuickItem::windowChanged, this, &PageEscape::watchWindow);
    watchWindow(target ? target->window() : nullptr);
    emit targetChanged();
}

void PageEscape::watchWindow(QQuickWindow* window) {
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool PageEscape::keyboardInsideTarget() const {
    if (!m_target || !m_window)
        return false;
    // The item with the keyboard is usually one of the page engine's own, a class built without
    // run-time type information: Qt walks its parents, not our code.
    QQuickItem* focus = m_window->activeFocusItem();
    return focus && (focus == m_target || m_target->isAncestorOf(focus));
}

bool PageEscape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && keyboardInsideTarget()) {
        emit escapePressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvel::kit
