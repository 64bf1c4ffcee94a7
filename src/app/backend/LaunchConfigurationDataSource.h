#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/LaunchConfiguration.h"
#include "platform/reactive/AnyPublisher.h"

namespace orvel {

// Where the launch configuration store gets its document: one value and finished, or a failure.
class LaunchConfigurationDataSource {
public:
    virtual ~LaunchConfigurationDataSource() = default;
    virtual rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() = 0;
};

} // namespace orvel
