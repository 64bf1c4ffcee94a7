#pragma once

#include <QtGlobal>

#include <optional>

namespace orvel {

class LaunchConfigurationStore;

// Where the departures store reads its polling floor: the launch configuration's
// "minimumPollingIntervalSec", absent while none has arrived or when it names none.
class ScheduledDeparturesConfiguration {
public:
    virtual ~ScheduledDeparturesConfiguration() = default;
    virtual std::optional<qint64> minimumPollingIntervalSec() const = 0;

    // The shared launch configuration as a polling configuration.
    static const ScheduledDeparturesConfiguration& shared();
};

// A fixed value, for stores that have no launch configuration to ask.
class FixedDeparturesConfiguration final : public ScheduledDeparturesConfiguration {
public:
    explicit FixedDeparturesConfiguration(std::optional<qint64> seconds = std::nullopt)
        : m_seconds(seconds) {}
    std::optional<qint64> minimumPollingIntervalSec() const override { return m_seconds; }
    void set(std::optional<qint64> seconds) { m_seconds = seconds; }

private:
    std::optional<qint64> m_seconds;
};

} // namespace orvel
