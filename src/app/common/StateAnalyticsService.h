#pragma once

#include "app/common/RecentCalls.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvel {

// The state analytics service, as the app starts it: its own log kept to errors, configured with
// the application id, handed the advertising identifier, its extension modules registered, then
// started, with its tracking of the app's lifecycle started once it reports that it has started.
// This build has no analytics backend: the states themselves are written by StateAnalyticsClient,
// and the recent calls are remembered here.
class StateAnalyticsService {
public:
    static StateAnalyticsService& sharedInstance();

    // The service's own log levels; error is its quietest.
    enum class LogLevel { error = 0, warning = 1, debug = 2, verbose = 3 };
    // Its extension modules, in the order the app registers them.
    enum class Extension { analytics, userProfile, identity, lifecycle, signal, places, media };
    static QString name(Extension extension);

    void setLogLevel(LogLevel level);
    void configureWithAppId(const QString& appId);
    // A line of the service's own log.
    void log(LogLevel level, const QString& tag, const QString& message);
    void setAdvertisingIdentifier(const QString& identifier);
    void registerExtensions(const QList<Extension>& extensions);
    // Starts the service; `started` runs once it has (at once: nothing here waits for a backend).
    void start(const std::function<void()>& started);
    // Starts tracking the app's lifecycle, with no additional data.
    void lifecycleStart();

    bool isStarted() const { return m_started; }
    // The application id it was configured with (never in calls()).
    const QString& appId() const { return m_appId; }
    // The most recent calls, oldest first ("setLogLevel 0", "configureWithAppId",
    // "log 2 <tag>: <message>", "setAdvertisingIdentifier \"<identifier>\"",
    // "registerExtensions analytics, userProfile, ...", "start", "lifecycleStart").
    const QStringList& calls() const { return m_calls.list(); }
    void resetForTesting();

private:
    bool m_started = false;
    QString m_appId;
    RecentCalls m_calls;
};

} // namespace orvel
