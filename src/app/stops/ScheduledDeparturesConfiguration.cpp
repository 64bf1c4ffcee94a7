/*
 * Asks the shared launch configuration store for the polling floor on every call and keeps no
 * copy, so a caller sees whatever value the store holds at that moment.
 */
#include "ScheduledDeparturesConfiguration.h"

#include "app/backend/LaunchConfigurationStore.h"

namespace orvel {

namespace {

class LaunchConfigurationPolling final : public ScheduledDeparturesConfiguration {
public:
    std::optional<qint64> minimumPollingIntervalSec() const override {
        return LaunchConfigurationStore::sharedInstance().minimumPollingIntervalSec();
    }
};

} // namespace

const ScheduledDeparturesConfiguration& ScheduledDeparturesConfiguration::shared() {
    static const LaunchConfigurationPolling configuration;
    return configuration;
}

} // namespace orvel
