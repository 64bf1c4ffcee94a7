/*
 * Answers analytics calls inside the process without sending anything: each call adds a short text
 * to a record, and only the app id and a started flag are kept besides. No call checks that
 * another came before it, so any order is accepted. The shared instance is made on first use and
 * lives until the process ends.
 */
#include "app/common/StateAnalyticsService.h"

namespace orvel {

StateAnalyticsService& StateAnalyticsService::sharedInstance() {
    static StateAnalyticsService service;
    return service;
}

QString StateAnalyticsService::name(Extension extension) {
    switch (extension) {
    case Extension::analytics:
        return QStringLiteral("analytics");
    case Extension::userProfile:
        return QStringLiteral("userProfile");
    case Extension::identity:
        return QStringLiteral("identity");
    case Extension::lifecycle:
        return QStringLiteral("lifecycle");
    case Extension::signal:
        return QStringLiteral("signal");
    case Extension::places:
        return QStringLiteral("places");
    case Extension::media:
        return QStringLiteral("media");
    }
    return {};
}

void StateAnalyticsService::setLogLevel(LogLevel level) {
    m_calls.record(QStringLiteral("setLogLevel ") + QString::number(static_cast<int>(level)));
}

void StateAnalyticsService::configureWithAppId(const QString& appId) {
    // The id stays here: the record never shows it.
    m_appId = appId;
    m_calls.record(QStringLiteral("configureWithAppId"));
}

void StateAnalyticsService::log(LogLevel level, const QString& tag, const QString& message) {
    // The tag and message go in through one two-argument call, which fills both places in a single
    // pass. With chained calls, a "%3" inside the tag would be replaced by the message.
    m_calls.record(QStringLiteral("log %1 %2: %3").arg(static_cast<int>(level)).arg(tag, message));
}

void StateAnalyticsService::setAdvertisingIdentifier(const QString& identifier) {
    // The quotes keep an empty identifier visible in the record, as "".
    m_calls.record(QStringLiteral("setAdvertisingIdentifier \"%1\"").arg(identifier));
}

void StateAnalyticsService::registerExtensions(const QList<Extension>& extensions) {
    QStringList names;
    for (const Extension extension : extensions)
        names.append(name(extension));
    m_calls.record(QStringLiteral("registerExtensions ") + names.join(QStringLiteral(", ")));
}

void StateAnalyticsService::start(const std::function<void()>& started) {
    // The flag and the record are set before the callback, so code run from it finds the service
    // started and its own calls are recorded after "start".
    m_started = true;
    m_calls.record(QStringLiteral("start"));
    // The callback runs before start() returns. An empty one is skipped, since calling an empty
    // std::function throws.
    if (started)
        started();
}

void StateAnalyticsService::lifecycleStart() {
    m_calls.record(QStringLiteral("lifecycleStart"));
}

void StateAnalyticsService::resetForTesting() {
    // The shared instance outlives a single test, so anything left here would carry over into the
    // next one.
    m_started = false;
    m_appId.clear();
    m_calls.clear();
}

} // namespace orvel
