/*
 * Sends desktop notifications over D-Bus and hands clicks on them back to a delegate. A request is
 * filed in m_shown under the id the server answers with; the two signal handlers use that id to
 * find or drop it. m_availability is shared: once it is NotAvailable, add() refuses without a bus
 * call until a later answer succeeds. m_bodyMarkup is learned only in requestAuthorization(), so
 * that call belongs before the first add(). Outcomes known without a bus call go through later(),
 * bus answers through watch().
 */
#include "platform/services/NotificationService.h"

#include "platform/reactive/Scheduler.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

namespace orvel {

Q_LOGGING_CATEGORY(lcNotifications, "orvel.services.notifications")

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int callTimeoutMs = 5000;

// Errors that mean "there is no notification service here", as opposed to a fault.
bool meansAbsent(const QDBusError& error) {
    // Timeouts count as absence too: a service that needs longer than callTimeoutMs for one Notify
    // turns m_availability to NotAvailable, and add() then refuses further requests.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::NoNetwork:
        return true;
    default:
        return false;
    }
}

} // namespace

NotificationService::NotificationService(QDBusConnection connection, QString applicationName,
                                         rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_applicationName(std::move(applicationName))
    , m_scheduler(scheduler) {
    // Without a bus the state starts as NotAvailable instead of Unknown, so add() refuses at once,
    // and there is nothing to subscribe to.
    if (!m_connection.isConnected()) {
        m_availability = Availability::NotAvailable;
        return;
    }
    // SLOT() matches by text at run time, so renaming a slot or changing its parameter types
    // breaks the subscription without a compile error.
    m_connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(uint, uint)));
}

NotificationService::~NotificationService() {
    // The scheduled closures capture this and touch m_pending, so their handles go first, while
    // the object is still whole.
    m_pending.clear();
    if (m_connection.isConnected()) {
        m_connection.disconnect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                SLOT(onActionInvoked(uint, QString)));
        m_connection.disconnect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                                SLOT(onNotificationClosed(uint, uint)));
    }
}

QDBusConnection NotificationService::sessionBus() {
    return QDBusConnection::sessionBus();
}

void NotificationService::requestAuthorization(unsigned options, AuthorizationCompletion completion) {
    Q_UNUSED(options) // the desktop grants no option separately
    if (!m_connection.isConnected()) {
        m_availability = Availability::NotAvailable;
        later([completion] {
            if (completion)
                completion(false, std::nullopt);
        });
        return;
    }
    // Asking for the service's capabilities starts it when it is started on demand.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // The watcher is a child of this service and goes with it. The captured this therefore stays
    // valid, but a completion still waiting for its answer at that point is not called.
    watch(new QDBusPendingCallWatcher(m_connection.asyncCall(call, callTimeoutMs), this),
          [this, completion](QDBusPendingCallWatcher& watcher) {
              const QDBusPendingReply<QStringList> reply = watcher;
              if (reply.isError()) {
                  // Every error makes the service unavailable here; the kind of error only decides
                  // whether the completion gets a text or a plain refusal.
                  m_availability = Availability::NotAvailable;
                  const QDBusError error = reply.error();
                  if (meansAbsent(error)) {
                      qCInfo(lcNotifications) << "no desktop notification service:" << error.message();
                      if (completion)
                          completion(false, std::nullopt);
                  } else if (completion) {
                      completion(false, error.name() + QStringLiteral(": ") + error.message());
                  }
                  return;
              }
              m_availability = Availability::Available;
              m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
              if (completion)
                  completion(true, std::nullopt);
          });
}

void NotificationService::add(const NotificationRequest& request, AddCompletion completion) {
    // For outcomes decided before a call is sent: the completion is scheduled, so it is handled
    // like a bus answer and not called straight from add().
    auto finish = [this, completion](std::optional<QString> error) {
        later([completion, error] {
            if (completion)
                completion(error);
        });
    };
    // Unknown passes this test, so a notification can be sent without asking for authorization
    // first; its answer then settles the availability.
    if (!m_connection.isConnected() || m_availability == Availability::NotAvailable) {
        finish(notAvailableText());
        return;
    }
    // Without a delegate the value is 4 (alert only), so the notification is shown with
    // suppress-sound true. A delegate's 6 (alert and sound) shows it with sound; 2 shows nothing
    // and still completes without an error.
    const unsigned options = m_delegate ? m_delegate->willPresent(request) : unsigned(PresentAlert);
    if (!(options & PresentAlert)) {
        finish(std::nullopt);
        return;
    }
    // The body is plain text: a server that reads markup gets it escaped, so a "<" in a text
    // cannot change how it is shown; other servers show it as it is.
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), !(options & PresentSound));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The values must keep the types and order of Notify. The 0 replaces no earlier notification,
    // so two requests with the same identifier are shown separately; -1 leaves the expiry to the
    // server. Actions are pairs of key and label: "default" with an empty label makes a click
    // arrive in onActionInvoked().
    call << m_applicationName << uint(0) << QString() << request.title
         << (m_bodyMarkup ? request.body.toHtmlEscaped() : request.body)
         << QStringList{QStringLiteral("default"), QString()} << hints << int(-1);
    watch(new QDBusPendingCallWatcher(m_connection.asyncCall(call, callTimeoutMs), this),
          [this, request, completion](QDBusPendingCallWatcher& watcher) {
              const QDBusPendingReply<uint> reply = watcher;
              if (reply.isError()) {
                  const QDBusError error = reply.error();
                  qCWarning(lcNotifications) << "notification not shown:" << error.message();
                  // Other errors leave the availability alone, so one rejected notification does
                  // not stop the next from being tried.
                  if (meansAbsent(error))
                      m_availability = Availability::NotAvailable;
                  if (completion)
                      completion(meansAbsent(error) ? notAvailableText() : error.message());
                  return;
              }
              m_availability = Availability::Available;
              // The id is known only now, which is why the lambda carries its own copy of the
              // request.
              m_shown.insert(reply.value(), request);
              if (completion)
                  completion(std::nullopt);
          });
}

void NotificationService::onActionInvoked(uint id, const QString& actionKey) {
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return; // another application's notification
    // The request is copied out of the hash before the delegate runs, so changes to m_shown during
    // the callback cannot affect it. The entry itself stays until the notification is closed.
    const NotificationResponse response{*it, actionKey};
    if (m_delegate)
        m_delegate->didReceive(response);
}

// Closings of other applications' notifications arrive here too; removing an id that is not in the
// hash does nothing.
void NotificationService::onNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason)
    m_shown.remove(id);
}

void NotificationService::later(std::function<void()> work) {
    // The list entry is made first so the closure can capture its position and erase it later.
    // This needs a std::list, whose iterators stay valid while other entries come and go.
    auto it = m_pending.emplace(m_pending.end());
    *it = m_scheduler.schedule([this, it, work = std::move(work)] {
        m_pending.erase(it);
        work();
    });
}

void NotificationService::watch(QDBusPendingCallWatcher* watcher,
                                std::function<void(QDBusPendingCallWatcher&)> done) {
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                // The watcher is still emitting its signal, so it must not be deleted directly;
                // deleteLater() keeps it alive while done reads the reply.
                w->deleteLater();
                done(*w);
            });
}

} // namespace orvel

#include "moc_NotificationService.cpp"
