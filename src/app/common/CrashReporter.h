#pragma once

#include "app/common/RecentCalls.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace orvel {

// The crash and problem-reporting service, as the app uses it: started once at launch with its
// access token, the shake gesture as the way to open a report, the "STAGING" tag on every report,
// the app's tint and its own log kept quiet; asked to show its reporting flow from the settings
// menu. This build has no crash-reporting backend and a desktop has no shake: the recent calls
// are remembered, and a report is the mail to support that the caller composes after show().
class CrashReporter {
public:
    static CrashReporter& sharedInstance();

    // The service's own debug output; none is its quietest level.
    enum class LogLevel { none = 4 };
    // What opens the report screen.
    enum class InvocationEvent { shake };

    void setSdkDebugLogsLevel(LogLevel level);
    void start(const QString& token, InvocationEvent invocationEvent);
    void appendTag(const QString& tag);
    void setTintColor(const QColor& color);
    void show();

    bool isStarted() const { return m_started; }
    // The most recent calls, oldest first ("setSdkDebugLogsLevel 4", "start shake",
    // "appendTag STAGING", "setTintColor #rrggbb", "show"); never the token.
    const QStringList& calls() const { return m_calls.list(); }
    void resetForTesting();

private:
    bool m_started = false;
    RecentCalls m_calls;
};

} // namespace orvel
