#pragma once

#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/PointOfInterest.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// One leg of a chosen trip: its place in the chain, its mode, the leg itself and, for public
// transport, the route it rides.
struct JourneyTripChainLegItem {
    int id = 0;
    JourneyLegType type = JourneyLegType::walk;
    JourneyLeg leg;
    std::optional<Route> route;
};

// The trip the traveller chose in the planner. Shared by reference between the planner's list,
// the trip details card, the map and guidance: a change made by one holder (the step texts of
// `directions`) is seen by every other.
class JourneyDetailItem {
public:
    std::vector<JourneyTripChainLegItem> journeyTripChain;
    std::shared_ptr<const LocationSearchResult> fromDestination;
    std::shared_ptr<const LocationSearchResult> toDestination;
    JourneyTransportType transportType = JourneyTransportType::unknown;
    bool isOnlyCycleJourney = false;
    QString routeId;
    std::optional<std::vector<Direction>> directions;
};

} // namespace orvel
