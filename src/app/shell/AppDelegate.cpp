/*
 * Runs the launch work that needs no window and answers the notification callbacks afterwards. The
 * constructor fills the start-up steps the caller left empty, didFinishLaunching runs them in
 * order, and registerForNotifications ends the sequence. Later notifications come in through
 * willPresent, didReceive and didReceiveRemoteNotification. The last known category lives in a
 * static shared by the whole process, not in the object, so it outlasts any one delegate.
 */
#include "shell/AppDelegate.h"

#include "app/backend/IdentityProvider.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/Bundle.h"
#include "app/common/CrashReporter.h"
#include "app/common/DebugLog.h"
#include "app/common/EnvironmentSecrets.h"
#include "app/kit/Theme.h"
#include "app/map/MapSdkManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QFontDatabase>

#include <algorithm>
#include <utility>

namespace orvel {

namespace {
// Function-local, so it is built on first use and the static accessors can reach it without a
// delegate.
std::optional<AppDelegate::RemoteNotificationCategory>& lastCategory() {
    static std::optional<AppDelegate::RemoteNotificationCategory> category;
    return category;
}

// Badge, sound, alert, provides-app-notification-settings and provisional.
constexpr unsigned kAuthorizationOptions = 1 | 2 | 4 | 32 | 64;
} // namespace

// The name is read from the theme at the moment of the call, so the theme's flavour has to be set
// first, as runApp does.
NotificationService AppDelegate::makeNotificationService(QDBusConnection bus, rx::Scheduler& scheduler) {
    return NotificationService(std::move(bus), kit::Theme::shared()->appName(), scheduler);
}

// Defaults and analytics are held by reference and the notification service by plain pointer: the
// caller keeps all three alive as long as the delegate.
AppDelegate::AppDelegate(UserDefaults& defaults, NotificationService* notifications,
                         AnalyticsUseCase& analytics,
                         std::function<bool(const QVariantMap&)> identityClaimsNotification, Steps steps)
    : m_defaults(defaults)
    , m_notifications(notifications)
    , m_analytics(analytics)
    , m_identityClaimsNotification(std::move(identityClaimsNotification))
    , m_steps(std::move(steps)) {
    // Each step is checked by itself, so a test can replace one and keep the real others.
    // didFinishLaunching calls these five without a check, and calling an empty std::function
    // throws.
    if (!m_steps.fontFamilies)
        m_steps.fontFamilies = [] { return QFontDatabase::families(); };
    if (!m_steps.fontNames)
        m_steps.fontNames = &AppDelegate::fontNamesOf;
    if (!m_steps.initialiseCrashReporting)
        m_steps.initialiseCrashReporting = [] { CrashReportingManager::initialise(); };
    if (!m_steps.initialiseMapSdk)
        m_steps.initialiseMapSdk = [] { MapSdkManager::initialise(); };
    if (!m_steps.initialiseIdentity)
        m_steps.initialiseIdentity = &IdentityProvider::initialise;
    // With neither a step nor a service this one stays empty, which registerForNotifications
    // checks for.
    if (!m_steps.requestNotificationAuthorization && m_notifications) {
        // A local copy lets the lambda capture the service itself and not the delegate.
        NotificationService* service = m_notifications;
        m_steps.requestNotificationAuthorization = [service](auto completion) {
            service->requestAuthorization(kAuthorizationOptions, std::move(completion));
        };
    }
}

// Spaces go after the join, so both parts lose them: family "Noto Sans" with style "Semi Bold"
// gives "NotoSans-SemiBold". A family without styles gives an empty list.
QStringList AppDelegate::fontNamesOf(const QString& family) {
    QStringList names;
    for (const QString& style : QFontDatabase::styles(family)) {
        QString name = family + QLatin1Char('-') + style;
        name.remove(QLatin1Char(' '));
        names << name;
    }
    return names;
}

QString AppDelegate::fontListLine(const QString& family, const QStringList& names) {
    return QStringLiteral("Family: ") + family + QStringLiteral(" Font names: ") +
           textualRepresentation(names);
}

bool AppDelegate::didFinishLaunching() {
    QStringList families = m_steps.fontFamilies();
    // Sorted here, so the printed list does not depend on the order the step returns.
    std::sort(families.begin(), families.end());
    for (const QString& family : families)
        print(fontListLine(family, m_steps.fontNames(family)));
    // No network inspector on the desktop: requests are printed in their replayable form already.
    m_steps.initialiseCrashReporting();
    m_steps.initialiseMapSdk();
    m_steps.initialiseIdentity();
    const auto bundle = Bundle::main();
    // Written again at every launch, so the row follows an update: version "1.0" with build "1" is
    // stored as "1.0 (1)".
    m_defaults.setValue(QLatin1String(versionBuildKey),
                        bundle->versionNumberString() + QStringLiteral(" (") + bundle->buildNumberString() +
                            QLatin1Char(')'));
    // The delegate role is taken before permission is asked for, so this object is already in
    // place for whatever follows the answer.
    if (m_notifications)
        m_notifications->setDelegate(this);
    registerForNotifications();
    return true;
}

void AppDelegate::registerForNotifications() {
    // Leaving here also skips the remote registration failure line below.
    if (!m_steps.requestNotificationAuthorization)
        return;
    // The completion captures nothing, so a late answer does not need this object. The granted
    // flag is ignored: a refusal without an error text prints nothing.
    m_steps.requestNotificationAuthorization([](bool, std::optional<QString> error) {
        // Notifications are not essential: a failed request is reported and the app carries on.
        if (error)
            print(QStringLiteral("failed to get authorization for notifications with ") + *error);
    });
    // Nothing is pushed to a desktop app: remote registration fails at once.
    didFailToRegisterForRemoteNotifications(
        QStringLiteral("remote notifications are not available on this desktop"));
}

// Called straight from registerForNotifications, so this line can be printed before the
// authorization answer arrives.
void AppDelegate::didFailToRegisterForRemoteNotifications(const QString& error) {
    print(QStringLiteral("Push notifications registration failed with error : ") + error);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& payload) {
    // A missing claim function counts as "not claimed", so the event is captured. A payload the
    // function claims is never counted as opened.
    if (m_identityClaimsNotification && m_identityClaimsNotification(payload))
        return;
    m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::notifications_opened);
}

unsigned AppDelegate::willPresent(const NotificationRequest& request) {
    print("👋 User Notification Center");
    print(QStringLiteral("Request : ") + request.identifier + QLatin1Char(' ') + request.title);
    return PresentAlert;
}

void AppDelegate::didReceive(const NotificationResponse& response) {
    // Any other category leaves the stored value alone, so an earlier demo stays readable.
    if (response.request.categoryIdentifier == QLatin1String("demo"))
        lastCategory() = RemoteNotificationCategory::demo;
}

std::optional<AppDelegate::RemoteNotificationCategory> AppDelegate::remoteNotificationCategory() {
    return lastCategory();
}

// The static survives from one delegate to the next, so a test has to clear it explicitly.
void AppDelegate::resetForTesting() {
    lastCategory().reset();
}

void CrashReportingManager::initialise() {
    initialise(EnvironmentSecrets::CrashReporterAccessToken);
}

void CrashReportingManager::initialise(const QString& accessToken) {
    // Checked before the shared reporter is touched, so a build without a token never asks for the
    // instance.
    if (accessToken.isEmpty()) {
        print("No Crash Reporter Access Token Found In Environment Variables");
        return;
    }
    CrashReporter& reporter = CrashReporter::sharedInstance();
    reporter.setSdkDebugLogsLevel(CrashReporter::LogLevel::none);
    reporter.start(accessToken, CrashReporter::InvocationEvent::shake);
    reporter.appendTag(QStringLiteral("STAGING"));
    reporter.setTintColor(kit::Theme::shared()->color(QStringLiteral("blue")));
}

} // namespace orvel
