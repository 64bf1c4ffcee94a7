/*
 * Keeps a started flag and a list of recent calls on one shared instance. The setters, start() and
 * show() add one line per call, and start() also raises the flag; none of them requires start() to
 * have come first.
 */
#include "app/common/CrashReporter.h"

namespace orvel {

CrashReporter& CrashReporter::sharedInstance() {
    static CrashReporter reporter;
    return reporter;
}

void CrashReporter::setSdkDebugLogsLevel(LogLevel level) {
    // The enum's number goes into the record, so renumbering LogLevel changes the recorded text.
    m_calls.record(QStringLiteral("setSdkDebugLogsLevel ") + QString::number(static_cast<int>(level)));
}

void CrashReporter::start(const QString& token, InvocationEvent invocationEvent) {
    // The token stays here: the record never shows it. Shake is the only invocation event.
    Q_UNUSED(token)
    Q_UNUSED(invocationEvent)
    m_started = true;
    m_calls.record(QStringLiteral("start shake"));
}

void CrashReporter::appendTag(const QString& tag) {
    m_calls.record(QStringLiteral("appendTag ") + tag);
}

void CrashReporter::setTintColor(const QColor& color) {
    // name() leaves out the alpha channel.
    m_calls.record(QStringLiteral("setTintColor ") + color.name());
}

void CrashReporter::show() {
    m_calls.record(QStringLiteral("show"));
}

void CrashReporter::resetForTesting() {
    m_started = false;
    m_calls.clear();
}

} // namespace orvel
