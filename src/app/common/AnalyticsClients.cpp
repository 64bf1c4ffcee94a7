#include "app/common/AnalyticsClients.h"

#include "app/common/AppEventAnalyticsService.h"
#include "app/common/DebugLog.h"
#include "app/common/StateAnalyticsService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>

namespace orvel {

namespace {

constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder and the missing ones above it owner-only. A folder that was already there is
// someone else's choice (a data folder the traveller shares, say) and keeps its permissions.
void makeOwnerOnlyFolder(const QString& folder) {
    QStringList missing;
    for (QFileInfo info(folder); !info.exists() && !info.isRoot(); info.setFile(info.absolutePath()))
        missing.append(info.absoluteFilePath());
    if (!QDir().mkpath(folder))
        return; // the append that follows fails and says why
    for (const QString& made : std::as_const(missing))
        QFile::setPermissions(made, kOwnerOnlyFolder);
}

} // namespace

AnalyticsEventLog::AnalyticsEventLog(QString filePath)
    : m_path(std::move(filePath)) {}

void AnalyticsEventLog::append(const QJsonObject& entry) {
    QMutexLocker lock(&m_mutex);
    makeOwnerOnlyFolder(QFileInfo(m_path).absolutePath());
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    // Unbuffered: a full disk shows at this write, not at a close whose failure nobody sees. A
    // line written only in part is cut off again, so the file holds whole lines only. A new file
    // is owner-only from its first byte; an older one is narrowed to its owner.
    QFile file(m_path);
    bool failed = !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kOwnerOnlyFile);
    if (!failed)
        file.setPermissions(kOwnerOnlyFile);
    QString reason = file.errorString();
    if (!failed) {
        const qint64 before = file.size();
        failed = file.write(line) != line.size();
        reason = file.errorString();
        if (failed)
            file.resize(before);
    }
    if (failed && !m_reportedFailure) {
        print(QStringLiteral("AnalyticsManager: cannot write to"), m_path, reason);
        m_reportedFailure = true;
    }
}

StateAnalyticsClient::StateAnalyticsClient(const QString& directory, const QString& appId)
    : m_log(directory + QStringLiteral("/states.jsonl"))
    , m_configured(!appId.isEmpty()) {
    if (!m_configured) {
        print("AnalyticsManager: No state analytics application id found in the build constants");
        return;
    }
    using Service = StateAnalyticsService;
    Service& service = Service::sharedInstance();
    service.setLogLevel(Service::LogLevel::error);
    service.configureWithAppId(appId);
    // A desktop has no advertising identifier: as when the user has turned advertising tracking off.
    service.log(Service::LogLevel::debug, QStringLiteral("AnalyticsManager"),
                QStringLiteral("Advertising Tracking is disabled by the user, cannot process the advertising "
                               "identifier"));
    service.setAdvertisingIdentifier(QString());
    service.registerExtensions({Service::Extension::analytics, Service::Extension::userProfile,
                                Service::Extension::identity, Service::Extension::lifecycle,
                                Service::Extension::signal, Service::Extension::places,
                                Service::Extension::media});
    service.start([&service] { service.lifecycleStart(); });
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

AppEventAnalyticsClient::AppEventAnalyticsClient(const QString& directory, AppEventAnalyticsSDK& service,
                                                 AppEventAnalyticsConfiguration configuration)
    : m_log(directory + QStringLiteral("/app-events.jsonl"))
    , m_configuration(std::move(configuration)) {
    service.initialiseSDK(m_configuration);
}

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
