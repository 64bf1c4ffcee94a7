#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/FeaturesConfiguration.h"
#include "app/backend/LaunchConfiguration.h"
#include "app/backend/POIQueryToleranceConfiguration.h"
#include "app/backend/ZoomLevelConfiguration.h"
#include "platform/net/NetworkPath.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Published.h"

#include <QObject>

#include <optional>

namespace orvel {

class LaunchConfigurationDataSource;
namespace rx {
class Scheduler;
}

// Why the version gate refused this build.
enum class ConfigurationFailureReason { unknown = 0, disallowedVersion = 1, versionToLow = 2 };

// Orders two version texts numerically: runs of digits by their value, other characters one by
// one, and a text that is a prefix of the other first ("1.10" after "1.9", "1.0" before "1.0.1").
// Answers -1, 0 or 1.
int compareVersionsNumerically(const QString& a, const QString& b);

// The one holder of the launch configuration: fetches it when created, keeps it private, runs
// the version gate and hands out each value with its fallback. When a fetch failed, the store
// fetches again as soon as the network comes back (and whenever retryFetch() is called), so a
// launch that started offline recovers on its own. Main thread.
class LaunchConfigurationStore : public QObject,
                                 public ZoomLevelConfiguration,
                                 public POIQueryToleranceConfiguration,
                                 public FeaturesConfiguration {
    Q_OBJECT
    Q_PROPERTY(bool hasCompleted READ hasCompletedValue NOTIFY hasCompletedChanged)

public:
    // `networkPaths` (optional) reports the network path; a satisfied report after a failed
    // fetch fetches again. `scheduler` is where answers are received (the main loop).
    LaunchConfigurationStore(LaunchConfigurationDataSource& dataSource, const QString& appVersionString,
                             const std::optional<QString>& buildNo, rx::Scheduler& scheduler,
                             std::optional<rx::AnyPublisher<net::NetworkPath>> networkPaths = std::nullopt,
                             QObject* parent = nullptr);
    ~LaunchConfigurationStore() override;

    // On the shared backend client, the bundle's version and build, and the system's network
    // path reports.
    static LaunchConfigurationStore& sharedInstance();
    static void setSharedInstanceForTesting(LaunchConfigurationStore* store);

    // True once a fetch attempt has ended, with or without a document. The fields below are
    // always written before it turns true.
    rx::Published<bool> hasCompleted{false};
    bool hasCompletedValue() const { return hasCompleted.get(); }
    bool meetsRequirements = false;
    std::optional<ConfigurationFailureReason> requirementFailureReason;
    std::optional<AnyError> error;

    // Starts one fetch.
    void fetchConfiguration();
    // What the retry banner does: forgets the outcome of the last attempt (not the document or
    // the gate's reason) and fetches again.
    Q_INVOKABLE void retryFetch();

    // "version.build" as the gate compares it.
    const QString& versionAndBuildNoString() const { return m_versionAndBuildNoString; }

    // Configuration values with their fallbacks; the map store reads them through the zoom,
    // query-tolerance and features configurations.
    double defaultZoomLevel() const override;               // 14.0
    double searchPaddingPercent() const override;           // 0.7
    double requeryPaddingTolerancePercent() const override; // 0.7
    std::optional<qint64> minimumPollingIntervalSec() const;
    bool isParkingEnabled() const override;
    bool isFavouritesEnabled() const override;
    bool isOffersAndDiscountsEnabled() const override;
    bool isTurnByTurnEnabled() const override;
    std::optional<LaunchConfiguration::TurnByTurn> turnByTurn() const override;
    std::optional<double> gpsUpdateDistanceMeters() const;

Q_SIGNALS:
    void hasCompletedChanged();

private:
    struct GateResult {
        bool meets = false;
        std::optional<ConfigurationFailureReason> reason;
    };
    GateResult
    checkConfigurationMeetsRequirements(const std::optional<LaunchConfiguration>& configuration) const;

    LaunchConfigurationDataSource& m_dataSource;
    QString m_versionAndBuildNoString;
    rx::Scheduler& m_scheduler;
    std::optional<LaunchConfiguration> m_configuration;
    int m_inFlight = 0;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
