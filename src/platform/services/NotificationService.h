#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <optional>

class QDBusPendingCallWatcher;

namespace orvel {
namespace rx {
class Scheduler;
}

// A notification to show.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    QString categoryIdentifier;
};

// How a notification is shown while the app is in front, as flags.
enum NotificationPresentationOption : unsigned {
    PresentBadge = 1,
    PresentSound = 2,
    PresentAlert = 4,
};

// The traveller acted on a shown notification (clicked it).
struct NotificationResponse {
    NotificationRequest request;
    QString actionIdentifier; // "default" for a plain click
};

class NotificationServiceDelegate {
public:
    virtual ~NotificationServiceDelegate() = default;
    // Which NotificationPresentationOption flags to use for a notification while in front.
    virtual unsigned willPresent(const NotificationRequest& request) = 0;
    virtual void didReceive(const NotificationResponse& response) = 0;
};

// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). Where there is no session bus or no such service nothing is
// shown and nothing fails: authorisation is simply not granted and each notification reports
// "not available". Every answer comes on a later turn; no call blocks.
class NotificationService final : public QObject {
    Q_OBJECT
public:
    enum class Availability { Unknown, Available, NotAvailable };

    // `applicationName` is shown by the desktop beside each notification.
    NotificationService(QDBusConnection connection, QString applicationName, rx::Scheduler& scheduler,
                        QObject* parent = nullptr);
    ~NotificationService() override;

    // The session bus of the process (which may not be connected).
    static QDBusConnection sessionBus();

    // Not owned.
    void setDelegate(NotificationServiceDelegate* delegate) { m_delegate = delegate; }

    // On the desktop permission is granted exactly when the notification service answers; the
    // options (badge, sound, alert, ...) need no separate grant. `error` is set only when the
    // bus failed in an unexpected way (the service being absent is a refusal, not an error).
    using AuthorizationCompletion = std::function<void(bool granted, std::optional<QString> error)>;
    void requestAuthorization(unsigned options, AuthorizationCompletion completion);

    // Shows `request` as the delegate's presentation options say: nothing without the alert
    // option, and silently without the sound option (the desktop has no badge). The completion
    // gets the error text, or nothing when shown or deliberately not shown.
    using AddCompletion = std::function<void(std::optional<QString> error)>;
    void add(const NotificationRequest& request, AddCompletion completion = {});

    Availability availability() const { return m_availability; }
    static QString notAvailableText() { return QStringLiteral("not available"); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void later(std::function<void()> work);
    void watch(QDBusPendingCallWatcher* watcher, std::function<void(QDBusPendingCallWatcher&)> done);

    QDBusConnection m_connection;
    QString m_applicationName;
    rx::Scheduler& m_scheduler;
    NotificationServiceDelegate* m_delegate = nullptr;
    Availability m_availability = Availability::Unknown;
    bool m_bodyMarkup = false;                // the service reads markup in bodies
    QHash<uint, NotificationRequest> m_shown; // by the service's id, until closed
    std::list<rx::AnyCancellable> m_pending;
};

} // namespace orvel
