#include "app/common/AnalyticsClients.h"

#include "app/common/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>

namespace orvel {

AnalyticsEventLog::AnalyticsEventLog(QString filePath)
    : m_path(std::move(filePath)) {}

void AnalyticsEventLog::append(const QJsonObject& entry) {
    QMutexLocker lock(&m_mutex);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
        if (!m_reportedFailure)
            print(QStringLiteral("AnalyticsManager: cannot write to"), m_path, file.errorString());
        m_reportedFailure = true;
    }
}

StateAnalyticsClient::StateAnalyticsClient(const QString& directory, const QString& appId)
    : m_log(directory + QStringLiteral("/states.jsonl"))
    , m_configured(!appId.isEmpty()) {
    if (!m_configured)
        print("AnalyticsManager: No state analytics application id found in the build constants");
}

void StateAnalyticsClient::trackState(const QString& stateName,
                                      const std::optional<QMap<QString, QString>>& parameters) {
    QJsonObject data;
    if (parameters) {
        for (auto it = parameters->cbegin(); it != parameters->cend(); ++it)
            data.insert(it.key(), it.value());
    }
    m_log.append(QJsonObject{{QStringLiteral("state"), stateName}, {QStringLiteral("data"), data}});
}

AppEventAnalyticsConfiguration AppEventAnalyticsConfiguration::fromAppId(const QString& appId) {
    if (appId.isEmpty())
        print("AnalyticsManager: No app event analytics application id found in the build constants");
    return {appId, QStringLiteral("orvel"), QStringLiteral("fb") + appId};
}

AppEventAnalyticsClient::AppEventAnalyticsClient(const QString& directory,
                                                 AppEventAnalyticsConfiguration configuration)
    : m_log(directory + QStringLiteral("/app-events.jsonl"))
    , m_configuration(std::move(configuration)) {}

void AppEventAnalyticsClient::trackEvent(AnalyticsConstants::AppEvent event) {
    m_log.append(QJsonObject{{QStringLiteral("event"), AnalyticsConstants::toRaw(event)}});
}

NamedEventAnalyticsClient::NamedEventAnalyticsClient(const QString& directory)
    : m_log(directory + QStringLiteral("/named-events.jsonl")) {}

void NamedEventAnalyticsClient::trackEvent(AnalyticsConstants::NamedEvent event,
                                           const std::optional<QVariantMap>& parameters) {
    const QString name = AnalyticsConstants::toRaw(event);
    print(QStringLiteral("AnalyticsManager: captureNamedEvent: ") + name);
    QJsonObject entry{{QStringLiteral("event"), name}};
    if (parameters)
        entry.insert(QStringLiteral("parameters"), QJsonObject::fromVariantMap(*parameters));
    m_log.append(entry);
}

} // namespace orvel
