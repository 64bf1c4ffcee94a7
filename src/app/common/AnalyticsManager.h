#pragma once

#include "app/common/AnalyticsClients.h"
#include "app/common/AnalyticsUseCase.h"

#include <memory>

namespace orvel {

// The analytics façade: forwards every call at once to the client of the service it belongs to.
class AnalyticsManager final : public AnalyticsUseCase {
public:
    AnalyticsManager(std::unique_ptr<StateAnalyticsProviding> stateClient,
                     std::unique_ptr<AppEventAnalyticsProviding> appEventClient,
                     std::unique_ptr<NamedEventAnalyticsProviding> namedEventClient);

    // The three clients writing into `directory`, configured from the build secrets (created in
    // the order state, app events, named events).
    static std::unique_ptr<AnalyticsManager> withLogDirectory(const QString& directory);

    // The folder the shared instance writes to: $ORVEL_ANALYTICS_DIR when set, else "analytics"
    // in the app's data folder (under ORVEL_TEST_MODE an owner-only folder of the process in the
    // temporary folder, removed when the process ends).
    static QString defaultLogDirectory();

    // The shared instance: the installed one, or else a manager over defaultLogDirectory(),
    // created on first use and kept for the process.
    static AnalyticsUseCase& sharedInstance();
    // Installs `analytics` (not owned; nullptr goes back to the default) and returns the previous
    // installed one.
    static AnalyticsUseCase* setSharedInstanceForTesting(AnalyticsUseCase* analytics);

    void trackEvent(AnalyticsConstants::AppEvent event) override;
    void trackEvent(AnalyticsConstants::NamedEvent event,
                    const std::optional<QVariantMap>& parameters) override;
    void trackState(const QString& stateName,
                    const std::optional<QMap<QString, QString>>& parameters) override;
    void trackScreen(AnalyticsConstants::ScreenName screen) override;

private:
    std::unique_ptr<StateAnalyticsProviding> m_stateClient;
    std::unique_ptr<AppEventAnalyticsProviding> m_appEventClient;
    std::unique_ptr<NamedEventAnalyticsProviding> m_namedEventClient;
};

} // namespace orvel
