#include "platform/services/IdleTimer.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

Q_LOGGING_CATEGORY(lcIdleTimer, "orvel.services.idle")

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString portalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The portal's flag for "the session going idle".
constexpr uint portalIdleFlag = 8;
constexpr int inhibitCallTimeoutMs = 5000;

} // namespace

struct IdleTimer::State {
    QDBusConnection connection;
    QString applicationName;
    QString reason;
    bool disabled = false;
    bool asking = false;        // an Inhibit call is on its way
    bool portalAnswers = false; // the screen saver did not answer, the portal did
    bool toldAbsent = false;
    std::optional<uint> cookie;            // held from the screen saver
    std::optional<QDBusObjectPath> handle; // held from the portal
};

namespace {

using StatePtr = std::shared_ptr<IdleTimer::State>;

// Runs `done` on the answer to `call`, on this thread. The watcher is nobody's child, so the
// answer is handled even when the timer that asked is gone.
void whenAnswered(const QDBusPendingCall& call, std::function<void(QDBusPendingCallWatcher&)> done) {
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         done(*w);
                     });
}

void giveBack(IdleTimer::State& state) {
    if (state.cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                           screenSaverInterface, QStringLiteral("UnInhibit"));
        call << *state.cookie;
        state.connection.send(call);
        state.cookie.reset();
    }
    if (state.handle) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            portalService, state.handle->path(), portalRequestInterface, QStringLiteral("Close"));
        state.connection.send(call);
        state.handle.reset();
    }
}

// After an answer: keeps what was given while the timer is still disabled, else gives it back.
void settle(IdleTimer::State& state) {
    state.asking = false;
    if (!state.disabled)
        giveBack(state);
}

void tellAbsent(IdleTimer::State& state, const QString& why) {
    if (std::exchange(state.toldAbsent, true))
        return;
    qCInfo(lcIdleTimer) << "the screen may dim and lock: no idle inhibition on this desktop:" << why;
}

void askPortal(const StatePtr& state) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Inhibit"));
    call << QString() << portalIdleFlag << QVariantMap{{QStringLiteral("reason"), state->reason}};
    whenAnswered(state->connection.asyncCall(call, inhibitCallTimeoutMs),
                 [state](QDBusPendingCallWatcher& watcher) {
                     const QDBusPendingReply<QDBusObjectPath> reply = watcher;
                     if (reply.isError()) {
                         tellAbsent(*state, reply.error().message());
                     } else {
                         state->portalAnswers = true;
                         state->handle = reply.value();
                     }
                     settle(*state);
                 });
}

void ask(const StatePtr& state) {
    if (!state->connection.isConnected()) {
        tellAbsent(*state, QStringLiteral("no session bus"));
        return;
    }
    state->asking = true;
    if (state->portalAnswers) {
        askPortal(state);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                       screenSaverInterface, QStringLiteral("Inhibit"));
    call << state->applicationName << state->reason;
    whenAnswered(state->connection.asyncCall(call, inhibitCallTimeoutMs),
                 [state](QDBusPendingCallWatcher& watcher) {
                     const QDBusPendingReply<uint> reply = watcher;
                     if (reply.isError()) {
                         // No screen saver service here (or not this one): the portal may answer instead.
                         if (state->disabled) {
                             askPortal(state);
                             return;
                         }
                         state->asking = false;
                         return;
                     }
                     state->cookie = reply.value();
                     settle(*state);
                 });
}

} // namespace

IdleTimer::IdleTimer(QDBusConnection connection, QString applicationName, QString reason)
    : m_state(std::make_shared<State>(
          State{std::move(connection), std::move(applicationName), std::move(reason)})) {}

IdleTimer::~IdleTimer() {
    setDisabled(false);
}

void IdleTimer::setDisabled(bool disabled) {
    State& state = *m_state;
    state.disabled = disabled;
    if (!disabled) {
        // An answer still on its way is given back when it comes.
        giveBack(state);
        return;
    }
    if (!state.asking && !state.cookie && !state.handle)
        ask(m_state);
}

bool IdleTimer::isDisabled() const {
    return m_state->disabled;
}

bool IdleTimer::isInhibiting() const {
    return m_state->cookie.has_value() || m_state->handle.has_value();
}

} // namespace orvel
