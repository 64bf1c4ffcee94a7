#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace orvel::test {

// A stand-in for the desktop's settings portal on a test's bus: it answers Read of the
// appearance's "color-scheme" (0 no preference, 1 dark, 2 light), wrapped in two variants as
// older portals do, and announces each new value with SettingChanged, as the portal does when the
// traveller switches the desktop's look. It logs what was read and what it sent.
class FakeSettingsPortal final : public QDBusVirtualObject {
public:
    FakeSettingsPortal(QDBusConnection bus, uint scheme)
        : m_bus(std::move(bus))
        , m_scheme(scheme) {
        m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::SubPath);
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    ~FakeSettingsPortal() override {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                               QDBusConnection::UnregisterTree);
    }

    // The desktop's look switches to `scheme`: the portal says so to everyone who listens.
    void setScheme(uint scheme) {
        QMutexLocker lock(&m_mutex);
        m_scheme = scheme;
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                                          QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        m_log.append(QStringLiteral("sent SettingChanged org.freedesktop.appearance color-scheme %1 (%2)")
                         .arg(scheme)
                         .arg(m_bus.send(changed) ? QStringLiteral("sent") : QStringLiteral("not sent")));
    }

    int reads() const {
        QMutexLocker lock(&m_mutex);
        return m_reads;
    }
    QStringList log() const {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        QMutexLocker lock(&m_mutex);
        const QList<QVariant> args = message.arguments();
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            message.member() != QLatin1String("Read") || args.size() != 2)
            return false;
        ++m_reads;
        const QString group = args[0].toString();
        const QString key = args[1].toString();
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            m_log.append(QStringLiteral("read %1 %2: not found").arg(group, key));
            m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                QStringLiteral("Requested setting not found")));
            return true;
        }
        m_log.append(QStringLiteral("read %1 %2: %3").arg(group, key).arg(m_scheme));
        m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(m_scheme))))));
        return true;
    }

    QString introspect(const QString&) const override { return {}; }

private:
    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    uint m_scheme = 0;
    int m_reads = 0;
    QStringList m_log;
};

} // namespace orvel::test
