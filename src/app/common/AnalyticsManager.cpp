/*
 * Routes each analytics call to one of three clients and decides which instance the app reports
 * through. sharedInstance() gives the one a test installed, or else builds a manager once, over
 * the folder that defaultLogDirectory() picks from the environment. The manager owns its clients
 * and calls them without checking, so all three must be non-null.
 */
#include "app/common/AnalyticsManager.h"

#include "app/common/AppEventAnalyticsService.h"
#include "app/common/EnvironmentSecrets.h"
#include "platform/foundation/EndedRunFolders.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orvel {
namespace {

QMutex g_analyticsMutex;
// Guarded by g_analyticsMutex. It isn't owned, so whoever installs an object must take it out
// again before destroying it.
AnalyticsUseCase* g_installedAnalytics = nullptr;

} // namespace

AnalyticsManager::AnalyticsManager(std::unique_ptr<StateAnalyticsProviding> stateClient,
                                   std::unique_ptr<AppEventAnalyticsProviding> appEventClient,
                                   std::unique_ptr<NamedEventAnalyticsProviding> namedEventClient)
    : m_stateClient(std::move(stateClient))
    , m_appEventClient(std::move(appEventClient))
    , m_namedEventClient(std::move(namedEventClient)) {}

std::unique_ptr<AnalyticsManager> AnalyticsManager::withLogDirectory(const QString& directory) {
    // Constructing the first two clients also sets up their services. Separate statements fix that
    // order; as arguments of one call, they could be built in any order.
    auto stateClient =
        std::make_unique<StateAnalyticsClient>(directory, EnvironmentSecrets::StateAnalyticsAppID);
    auto appEventClient = std::make_unique<AppEventAnalyticsClient>(
        directory, AppEventAnalyticsService::sharedInstance(),
        AppEventAnalyticsConfiguration::fromAppId(EnvironmentSecrets::AppEventAnalyticsAppID));
    auto namedEventClient = std::make_unique<NamedEventAnalyticsClient>(directory);
    return std::make_unique<AnalyticsManager>(std::move(stateClient), std::move(appEventClient),
                                              std::move(namedEventClient));
}

QString AnalyticsManager::defaultLogDirectory() {
    const QString configured = qEnvironmentVariable("ORVEL_ANALYTICS_DIR");
    if (!configured.isEmpty())
        return configured;
    // Tests never write into the user's data folder: a run of its own, owner-only and removed
    // when the process ends (or, when it was killed, by a later run).
    if (qEnvironmentVariableIntValue("ORVEL_TEST_MODE") == 1) {
        // Static, so every call in the process gives the same folder. Ended runs' folders are
        // cleared before this one is created, and QTemporaryDir replaces the XXXXXX to make the
        // name unique.
        static const QTemporaryDir testFolder([] {
            const std::string prefix = "orvel-test-analytics-";
            removeFoldersOfEndedRuns(QFile::encodeName(QDir::tempPath()).toStdString(), prefix);
            return QDir::tempPath() + QLatin1Char('/') + QString::fromStdString(runFolderPrefix(prefix)) +
                   QStringLiteral("XXXXXX");
        }());
        return testFolder.path();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/analytics");
}

AnalyticsUseCase& AnalyticsManager::sharedInstance() {
    {
        // The lock covers only the pointer and is released before the default manager is built, so
        // it isn't held while the services start.
        QMutexLocker lock(&g_analyticsMutex);
        if (g_installedAnalytics)
            return *g_installedAnalytics;
    }
    // The folder is chosen on first use; changing ORVEL_ANALYTICS_DIR afterwards doesn't move the
    // logs.
    static const std::unique_ptr<AnalyticsManager> shared = withLogDirectory(defaultLogDirectory());
    return *shared;
}

AnalyticsUseCase* AnalyticsManager::setSharedInstanceForTesting(AnalyticsUseCase* analytics) {
    QMutexLocker lock(&g_analyticsMutex);
    return std::exchange(g_installedAnalytics, analytics);
}

void AnalyticsManager::trackEvent(AnalyticsConstants::AppEvent event) {
    m_appEventClient->trackEvent(event);
}

void AnalyticsManager::trackEvent(AnalyticsConstants::NamedEvent event,
                                  const std::optional<QVariantMap>& parameters) {
    m_namedEventClient->trackEvent(event, parameters);
}

void AnalyticsManager::trackState(const QString& stateName,
                                  const std::optional<QMap<QString, QString>>& parameters) {
    m_stateClient->trackState(stateName, parameters);
}

void AnalyticsManager::trackScreen(AnalyticsConstants::ScreenName screen) {
    // Passes an empty map, not nullopt, as AnalyticsUseCase promises for screen views.
    m_stateClient->trackState(AnalyticsConstants::value(screen), QMap<QString, QString>());
}

} // namespace orvel
