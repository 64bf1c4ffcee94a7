/*
 * Works out whether the app is in the foreground from its top-level windows and announces changes.
 * A filter on the application object notices window events and queues one deferred update, which
 * judges the whole window list again and signals only when the result differs from the stored
 * state.
 */
#include "app/common/ApplicationState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace orvel {

// One visible window that is not minimised is enough for active; an empty list gives background.
ApplicationState applicationStateOf(const QWindowList& windows) {
    for (const QWindow* window : windows) {
        if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
            return ApplicationState::active;
    }
    return ApplicationState::background;
}

ApplicationStateMonitor& ApplicationStateMonitor::shared() {
    static auto* monitor = new ApplicationStateMonitor;
    return *monitor;
}

// The application object, as parent, deletes the monitor, so shared() must not be used after that
// object is gone.
ApplicationStateMonitor::ApplicationStateMonitor()
    : QObject(QCoreApplication::instance()) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_state = applicationStateOf(QGuiApplication::topLevelWindows());
}

bool ApplicationStateMonitor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Close:
    case QEvent::Expose:
        // Judged once the window has taken its new state, and once per burst of events.
        if (watched->isWindowType() && !m_updateQueued) {
            m_updateQueued = true;
            // The zero timer fires on a later pass of the event loop. The flag stays set until
            // update() clears it, so a Show followed by an Expose causes one recount.
            QTimer::singleShot(0, this, &ApplicationStateMonitor::update);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationStateMonitor::update() {
    m_updateQueued = false;
    const ApplicationState next = applicationStateOf(QGuiApplication::topLevelWindows());
    if (next == m_state)
        return;
    m_state = next;
    Q_EMIT stateChanged(next);
}

} // namespace orvel

#include "moc_ApplicationState.cpp"
