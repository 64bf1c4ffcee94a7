#pragma once

#include "platform/services/NotificationService.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvel {

class AnalyticsUseCase;
class UserDefaults;

// Crash reporting, started at launch when the build has the service's access token.
class CrashReportingManager {
public:
    CrashReportingManager() = delete;
    // With the build's token.
    static void initialise();
    // Without a token one line says so and nothing starts; with one the service gets its quietest
    // own log level, then starts with the token and the shake gesture, then tags every report
    // "STAGING" and takes the app's blue as its tint.
    static void initialise(const QString& accessToken);
};

// The process's start-up and everything about notifications. Start-up configures the outside
// services in a fixed order (font list, crash reporting, map SDK token, identity service), writes
// the version row, takes the notification delegate role and asks for notification permission.
// It creates no window and no store. Nothing here needs a session bus: without a notification
// service permission is simply not granted, and an unexpected error is logged, not fatal.
class AppDelegate final : public NotificationServiceDelegate {
public:
    static constexpr const char* versionBuildKey = "settingsBundle_versionBuild";

    // The start-up steps that reach outside services, replaceable for tests. Each defaults to the
    // real one.
    struct Steps {
        std::function<QStringList()> fontFamilies;
        std::function<QStringList(const QString& family)> fontNames;
        std::function<void()> initialiseCrashReporting;
        std::function<void()> initialiseMapSdk;
        std::function<void()> initialiseIdentity;
        // Asks for permission to show notifications; the completion gets an error text when the
        // request itself failed. Defaults to the notification service given to the constructor.
        std::function<void(std::function<void(bool granted, std::optional<QString> error)>)>
            requestNotificationAuthorization;
    };

    enum class RemoteNotificationCategory { demo };

    // `notifications` may be null (no notification service at all).
    AppDelegate(UserDefaults& defaults, NotificationService* notifications, AnalyticsUseCase& analytics,
                std::function<bool(const QVariantMap& payload)> identityClaimsNotification, Steps steps = {});

    // The desktop notification service on `bus`, named after the flavour (Theme::appName()): the
    // desktop shows that name beside each notification.
    static NotificationService makeNotificationService(QDBusConnection bus, rx::Scheduler& scheduler);

    // Runs the start-up sequence; answers true.
    bool didFinishLaunching();

    // Background notification: the identity service's own, or else logged as opened.
    void didReceiveRemoteNotification(const QVariantMap& payload);

    unsigned willPresent(const NotificationRequest& request) override;
    void didReceive(const NotificationResponse& response) override;

    // The category of the last notification opened with a known category; none before.
    static std::optional<RemoteNotificationCategory> remoteNotificationCategory();
    static void resetForTesting();

    // Remote notifications cannot be registered on the desktop: registration fails at once and this
    // prints the failure; nothing is retried.
    void didFailToRegisterForRemoteNotifications(const QString& error);

    // "Family: X Font names: ["A", "B"]".
    // The font names of a family: the family and each of its styles joined with a hyphen,
    // without spaces ("Inter-Regular", "Inter-SemiBold"), as font files name their faces.
    static QStringList fontNamesOf(const QString& family);
    static QString fontListLine(const QString& family, const QStringList& names);

private:
    void registerForNotifications();

    UserDefaults& m_defaults;
    NotificationService* m_notifications;
    AnalyticsUseCase& m_analytics;
    std::function<bool(const QVariantMap&)> m_identityClaimsNotification;
    Steps m_steps;
};

} // namespace orvel
