#pragma once

#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/PointOfInterest.h"
#include "planner/JourneySearchVocabulary.h"
#include "planner/JourneyTripChainLegItem.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class JourneyListItem;

// The trip the traveller chose in the planner: a snapshot of its row taken at the moment of choice
// (later badge changes of the row do not reach it), with the two ends of the search and the
// trip's manoeuvres. Shared by reference between the planner's list, the trip details card, the
// map and guidance: a change made by one holder (the step texts of `directions`) is seen by every
// other. No equality: two items are the same only when they are the same object.
class JourneyDetailItem {
public:
    JourneyDetailItem() = default;
    JourneyDetailItem(const JourneyListItem& journeyListItem,
                      std::shared_ptr<const LocationSearchResult> fromDestination,
                      std::shared_ptr<const LocationSearchResult> toDestination);

    std::vector<JourneyTripChainLegItem> journeyTripChain;
    std::shared_ptr<const LocationSearchResult> fromDestination;
    std::shared_ptr<const LocationSearchResult> toDestination;
    QString departingTime;
    QString arrivingTime;
    QString durationInMins; // the duration text ("1 hr 20 mins"), not a number
    double distanceMeter = 0;
    std::vector<RouteCondition> routeConditions;
    bool isCycleJourney = false;     // the trip's transport type is cycle
    bool isOnlyCycleJourney = false; // ... and every leg is a cycling or walking leg
    QString routeId;
    std::optional<std::vector<Direction>> directions;
    JourneyTransportType transportType = JourneyTransportType::unknown;
    double ascentValue = -1; // -1: unknown
    double decentValue = -1;
};

} // namespace orvel
