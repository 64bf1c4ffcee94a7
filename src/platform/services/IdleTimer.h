#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace orvel {

// Keeps the screen from dimming and locking while it is disabled: one idle inhibition taken over
// the session bus, from the desktop's screen saver (org.freedesktop.ScreenSaver Inhibit and
// UnInhibit) or, where that service does not answer, from the desktop portal
// (org.freedesktop.portal.Inhibit with the idle flag, given back by closing its request).
//
// However often it is disabled, at most one inhibition is held; enabling it gives that one back.
// Every call is asynchronous, so nothing waits for the bus; an answer that arrives after the timer
// was enabled again (or after this object is gone) is given back at once, so no inhibition is
// left behind. Without a session bus or either service nothing is inhibited and nothing fails.
// Main thread.
class IdleTimer {
public:
    // `applicationName` and `reason` are what the desktop shows for the inhibition.
    IdleTimer(QDBusConnection connection, QString applicationName, QString reason);
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    // Disabled: the screen stays on (an inhibition is asked for unless one is held or on its way).
    // Enabled: the inhibition held is given back.
    void setDisabled(bool disabled);
    bool isDisabled() const;
    // Whether an inhibition is held right now.
    bool isInhibiting() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace orvel
