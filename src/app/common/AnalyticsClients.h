#pragma once

#include "app/common/AnalyticsConstants.h"

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvel {

// The three analytics services, told apart by role: states (screen views), app events without
// parameters, and named events with optional parameters. No outside service is used: each client
// appends one JSON object per call to a JSON-lines file of its own in the analytics folder, where
// tests and people can read what the app reported.

class StateAnalyticsProviding {
public:
    virtual ~StateAnalyticsProviding() = default;
    virtual void trackState(const QString& stateName,
                            const std::optional<QMap<QString, QString>>& parameters) = 0;
};

class AppEventAnalyticsProviding {
public:
    virtual ~AppEventAnalyticsProviding() = default;
    virtual void trackEvent(AnalyticsConstants::AppEvent event) = 0;
};

class AppEventAnalyticsSDK;

class NamedEventAnalyticsProviding {
public:
    virtual ~NamedEventAnalyticsProviding() = default;
    virtual void trackEvent(AnalyticsConstants::NamedEvent event,
                            const std::optional<QVariantMap>& parameters) = 0;
};

// Appends JSON lines to one file, creating its folder when needed. A write that fails is named
// once on the debug log; tracking never stops the app.
class AnalyticsEventLog {
public:
    explicit AnalyticsEventLog(QString filePath);
    void append(const QJsonObject& entry);
    const QString& filePath() const { return m_path; }

private:
    QString m_path;
    QMutex m_mutex;
    bool m_reportedFailure = false;
};

// States: {"state": name, "data": {...}} in "states.jsonl".
class StateAnalyticsClient final : public StateAnalyticsProviding {
public:
    // Starts the state analytics service (StateAnalyticsService) with the application id. An empty
    // id leaves the service unconfigured and unstarted (one notice on the debug log); the states
    // are still recorded.
    StateAnalyticsClient(const QString& directory, const QString& appId);
    void trackState(const QString& stateName,
                    const std::optional<QMap<QString, QString>>& parameters) override;
    bool isConfigured() const { return m_configured; }

private:
    AnalyticsEventLog m_log;
    bool m_configured;
};

// The app-event service's settings.
struct AppEventAnalyticsConfiguration {
    QString appID;
    QString appName;
    QString urlScheme;

    // From the application id (a notice on the debug log when it is empty): name "orvel", URL
    // scheme "fb" followed by the id.
    static AppEventAnalyticsConfiguration fromAppId(const QString& appId);
};

// App events: {"event": name} in "app-events.jsonl".
class AppEventAnalyticsClient final : public AppEventAnalyticsProviding {
public:
    // Initialises the app-event analytics service with the configuration, whether or not it has
    // an application id.
    AppEventAnalyticsClient(const QString& directory, AppEventAnalyticsSDK& service,
                            AppEventAnalyticsConfiguration configuration);
    void trackEvent(AnalyticsConstants::AppEvent event) override;
    const AppEventAnalyticsConfiguration& configuration() const { return m_configuration; }

private:
    AnalyticsEventLog m_log;
    AppEventAnalyticsConfiguration m_configuration;
};

// Named events: {"event": name, "parameters": {...}} in "named-events.jsonl" ("parameters" only
// when there are some). Each event also prints "AnalyticsManager: captureNamedEvent: <name>".
class NamedEventAnalyticsClient final : public NamedEventAnalyticsProviding {
public:
    explicit NamedEventAnalyticsClient(const QString& directory);
    void trackEvent(AnalyticsConstants::NamedEvent event,
                    const std::optional<QVariantMap>& parameters) override;

private:
    AnalyticsEventLog m_log;
};

} // namespace orvel
