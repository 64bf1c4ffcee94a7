/*
 * Plays either of two D-Bus services that keep the screen on, so that a test can see what was
 * inhibited and released. An Inhibit call is recorded in handleMessage and answered at once or put
 * in a waiting list, and answer() hands out the cookie or handle and notes it as held. The
 * matching UnInhibit or Close takes it off again. One mutex guards the records, so calls from the
 * bus and questions from the test may come on different threads.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVariantMap>

namespace orvel::test {

// A stand-in for the desktop service that keeps the screen on, on a test's bus: the screen saver
// (Inhibit(application, reason) -> cookie, UnInhibit(cookie)) or the desktop portal
// (Inhibit(window, flags, {reason}) -> request handle, closed by the request's Close). It counts
// what is asked and holds what is not yet given back; with `holdAnswers` it keeps each Inhibit's
// answer until answerHeld().
class FakeIdleService final : public QDBusVirtualObject {
public:
    enum class Kind { screenSaver, portal };

    // One Inhibit call as it came in; for the portal `application` stays empty, as that call
    // passes a window instead.
    struct Asked {
        QString application; // the screen saver's
        QString reason;
        uint flags = 0; // the portal's
    };

    FakeIdleService(QDBusConnection bus, Kind kind)
        : m_bus(std::move(bus))
        , m_kind(kind) {
        // SubPath also brings in calls to paths below the object, which the portal needs: Close is
        // sent to the request handle, not to objectPath(). The object is registered before the
        // name, so whoever sees the service appear finds it ready.
        m_bus.registerVirtualObject(objectPath(), this, QDBusConnection::SubPath);
        m_bus.registerService(serviceName());
    }

    ~FakeIdleService() override {
        m_bus.unregisterService(serviceName());
        m_bus.unregisterObject(objectPath(), QDBusConnection::UnregisterTree);
    }

    QString serviceName() const {
        return m_kind == Kind::screenSaver ? QStringLiteral("org.freedesktop.ScreenSaver")
                                           : QStringLiteral("org.freedesktop.portal.Desktop");
    }
    QString objectPath() const {
        return m_kind == Kind::screenSaver ? QStringLiteral("/org/freedesktop/ScreenSaver")
                                           : QStringLiteral("/org/freedesktop/portal/desktop");
    }

    // Affects later calls only; answers already held back wait for answerHeld() even after this is
    // set to false.
    void setHoldAnswers(bool hold) {
        QMutexLocker lock(&m_mutex);
        m_holdAnswers = hold;
    }
    // Every Inhibit asked for, oldest first.
    QList<Asked> asked() const {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    // The inhibitions given and not given back (cookies or handles, as text).
    QStringList held() const {
        QMutexLocker lock(&m_mutex);
        return m_held;
    }
    int givenBack() const {
        QMutexLocker lock(&m_mutex);
        return m_givenBack;
    }
    // Calls recorded but not yet answered; they are in asked() but not yet in held().
    int waiting() const {
        QMutexLocker lock(&m_mutex);
        return int(m_waiting.size());
    }
    // Sends the answers held back.
    void answerHeld() {
        QMutexLocker lock(&m_mutex);
        for (const QDBusMessage& call : std::as_const(m_waiting))
            answer(call);
        m_waiting.clear();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        QMutexLocker lock(&m_mutex);
        const QList<QVariant> args = message.arguments();
        if (message.member() == QLatin1String("Inhibit") && message.path() == objectPath()) {
            if (m_kind == Kind::screenSaver && args.size() == 2)
                m_asked.append({args[0].toString(), args[1].toString(), 0});
            else if (m_kind == Kind::portal && args.size() == 3)
                m_asked.append({QString(),
                                qdbus_cast<QVariantMap>(args[2]).value(QStringLiteral("reason")).toString(),
                                args[1].toUInt()});
            else
                return false;
            // The delayed-reply mark tells Qt that the answer comes later; the stored message is
            // what answer() later builds the reply from.
            if (m_holdAnswers) {
                message.setDelayedReply(true);
                m_waiting.append(message);
            } else {
                answer(message);
            }
            return true;
        }
        const bool release = m_kind == Kind::screenSaver
                                 ? message.member() == QLatin1String("UnInhibit") && args.size() == 1
                                 : message.member() == QLatin1String("Close") &&
                                       message.interface() == QLatin1String("org.freedesktop.portal.Request");
        if (!release)
            return false;
        // Both kinds are brought to the text that answer() stored: the cookie's number, or the
        // path the Close was sent to, which is the handle itself.
        const QString inhibition =
            m_kind == Kind::screenSaver ? QString::number(args[0].toUInt()) : message.path();
        // An unknown or already released inhibition is not counted, though its caller still gets a
        // normal reply.
        if (m_held.removeOne(inhibition))
            ++m_givenBack;
        if (message.isReplyRequired() && !message.isDelayedReply())
            m_bus.send(message.createReply());
        return true;
    }

    QString introspect(const QString&) const override { return {}; }

private:
    // Call with m_mutex held, as both callers do; the mutex is not recursive, so locking here
    // would deadlock.
    void answer(const QDBusMessage& call) {
        // Numbers follow the order of answers and start at 1: the first cookie is 1, the first
        // handle ends in /request/test/t1.
        ++m_given;
        if (m_kind == Kind::screenSaver) {
            m_held.append(QString::number(m_given));
            m_bus.send(call.createReply(QVariant::fromValue(uint(m_given))));
        } else {
            const QString handle = objectPath() + QStringLiteral("/request/test/t%1").arg(m_given);
            m_held.append(handle);
            m_bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        }
    }

    QDBusConnection m_bus;
    const Kind m_kind;
    mutable QMutex m_mutex;
    bool m_holdAnswers = false;
    QList<Asked> m_asked;
    QStringList m_held;
    QList<QDBusMessage> m_waiting;
    int m_given = 0;
    int m_givenBack = 0;
};

} // namespace orvel::test
