/*
 * Takes the place of the org.freedesktop.Notifications service and keeps each Notify call in
 * `shown` for the test to read. It does not register itself on a bus, and it never emits its
 * signals on its own: the test does both.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orvel::test {

// A stand-in for the desktop's notification service, on a test's bus: it records what it is
// asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString application;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;

public Q_SLOTS:
    QStringList GetCapabilities() {
        return {QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
    }
    uint Notify(const QString& application, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(replacesId)
        Q_UNUSED(icon)
        Q_UNUSED(timeout)
        shown.append({application, summary, body, actions, hints});
        // The id is the new length of the list, so ids start at 1 and notification n is shown[n -
        // 1]. A replacement is appended as a new entry too.
        return uint(shown.size());
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

} // namespace orvel::test
