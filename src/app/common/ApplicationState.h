#pragma once

#include <QObject>
#include <QWindowList>

namespace orvel {

// The app's state as its windows show it on the desktop: active while one of its windows is
// visible, focused or not; background when every window is minimised or hidden. (A desktop app
// has no in-between state: the inactive value exists for the callers that distinguish it.)
enum class ApplicationState { active, inactive, background };

// The state that these windows give the app.
ApplicationState applicationStateOf(const QWindowList& windows);

// The app's state from its top-level windows, followed as they are shown, hidden, minimised and
// restored. Every part of the app that asks whether it is in the foreground asks this one object.
// Main thread.
class ApplicationStateMonitor : public QObject {
    Q_OBJECT

public:
    // The monitor of the running application (made on first use; needs the application object).
    static ApplicationStateMonitor& shared();

    ApplicationState state() const { return m_state; }

Q_SIGNALS:
    // After every change of state().
    void stateChanged(orvel::ApplicationState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ApplicationStateMonitor();
    void update();

    ApplicationState m_state = ApplicationState::background;
    bool m_updateQueued = false;
};

} // namespace orvel
