/*
 * Builds the chosen trip from a planner row: display texts, legs and badges come from the row's
 * published values, read once, and the route facts from its journey.
 */
#include "planner/JourneyDetailItem.h"

#include "planner/JourneyListItem.h"

namespace orvel {

// The two ends stay shared with the caller. A missing route id becomes an empty string, while
// directions stay optional, so none given still differs from an empty list.
JourneyDetailItem::JourneyDetailItem(const JourneyListItem& item,
                                     std::shared_ptr<const LocationSearchResult> from,
                                     std::shared_ptr<const LocationSearchResult> to)
    : journeyTripChain(item.journeyTripChain.get())
    , fromDestination(std::move(from))
    , toDestination(std::move(to))
    , departingTime(item.departingTime.get())
    , arrivingTime(item.arrivingTime.get())
    , durationInMins(item.duration.get())
    , distanceMeter(item.journey.distanceMeters)
    , routeConditions(item.routeConditions.get())
    , isCycleJourney(toRaw(item.journey.transportType) == QLatin1String("bicycle"))
    , isOnlyCycleJourney(item.journey.isOnlyCycle())
    , routeId(item.journey.routeId.value_or(QString()))
    , directions(item.journey.directions)
    , transportType(item.journey.transportType)
    , ascentValue(item.journey.ascent)
    , decentValue(item.journey.descent) {}

} // namespace orvel
