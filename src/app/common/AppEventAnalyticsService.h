#pragma once

#include "app/common/RecentCalls.h"

#include <QString>
#include <QStringList>

namespace orvel {

struct AppEventAnalyticsConfiguration;

// What the app-event client asks of the app-event analytics service at start-up.
class AppEventAnalyticsSDK {
public:
    virtual ~AppEventAnalyticsSDK() = default;
    // Writes the configuration into the service's settings, then initialises the service.
    virtual void initialiseSDK(const AppEventAnalyticsConfiguration& configuration) = 0;
};

// The app-event analytics service, as the app starts it: its settings take the application id,
// the display name and the URL-scheme suffix, then it is initialised without launch options.
// This build has no analytics backend: the events themselves are written by
// AppEventAnalyticsClient, and the recent calls are remembered here.
class AppEventAnalyticsService final : public AppEventAnalyticsSDK {
public:
    static AppEventAnalyticsService& sharedInstance();

    void initialiseSDK(const AppEventAnalyticsConfiguration& configuration) override;

    bool isInitialised() const { return m_initialised; }
    // Its settings (the application id never in calls()).
    const QString& appID() const { return m_appID; }
    const QString& displayName() const { return m_displayName; }
    const QString& urlSchemeSuffix() const { return m_urlSchemeSuffix; }
    // The most recent calls, oldest first ("setAppID", "setDisplayName <name>",
    // "setURLSchemeSuffix", "initialize").
    const QStringList& calls() const { return m_calls.list(); }
    void resetForTesting();

private:
    bool m_initialised = false;
    QString m_appID;
    QString m_displayName;
    QString m_urlSchemeSuffix;
    RecentCalls m_calls;
};

} // namespace orvel
