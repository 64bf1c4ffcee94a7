#pragma once

#include "app/backend/LaunchConfiguration.h"

#include <optional>

namespace orvel {

// The feature switches of this launch and the guidance tuning block.
class FeaturesConfiguration {
public:
    virtual ~FeaturesConfiguration() = default;
    virtual bool isParkingEnabled() const = 0;
    virtual bool isFavouritesEnabled() const = 0;
    virtual bool isOffersAndDiscountsEnabled() const = 0;
    virtual bool isTurnByTurnEnabled() const = 0;
    virtual std::optional<LaunchConfiguration::TurnByTurn> turnByTurn() const = 0;
};

} // namespace orvel
