/*
 * Turns the planner's current state into a decision: the next pill selection, the first selection,
 * the target of a trip tap or the hand-off travel mode. The functions keep no state and depend
 * only on their arguments, so they can be called in any order.
 */
#include "planner/JourneyPlannerRules.h"

#include <algorithm>

namespace orvel {

std::vector<JourneyTransportType> toggleFilter(std::vector<JourneyTransportType> selection,
                                               JourneyTransportType tapped) {
    using T = JourneyTransportType;
    if (tapped == T::all)
        return {T::all};
    if (auto found = std::find(selection.begin(), selection.end(), tapped); found != selection.end())
        selection.erase(found);
    else
        selection.push_back(tapped);
    if (selection.empty())
        return {T::all};
    // Adding to the sole all entry gives two entries, so all is dropped: {all} with a tap on cycle
    // becomes {all, cycle}, then {cycle}.
    if (selection.size() > 1) {
        if (auto all = std::find(selection.begin(), selection.end(), T::all); all != selection.end())
            selection.erase(all);
    }
    return selection;
}

FirstFilters firstFilters(const std::vector<JourneyTransportType>& storeFilters, bool storeWasSentFilters,
                          JourneySearchType searchType) {
    const bool hasAll =
        std::find(storeFilters.begin(), storeFilters.end(), JourneyTransportType::all) != storeFilters.end();
    // A list already sent wins even when it is empty or holds all; an unsent one wins only when it
    // names specific modes.
    if (storeWasSentFilters || (!storeFilters.empty() && !hasAll))
        return {storeFilters, false};
    switch (searchType) {
    case JourneySearchType::publicTransport:
        return {{JourneyTransportType::publicTransport}, true};
    case JourneySearchType::cycle:
        return {{JourneyTransportType::cycle}, true};
    case JourneySearchType::all:
        break;
    }
    return {{JourneyTransportType::all}, true};
}

TripTapEffect tripTapEffect(const Journey& journey) {
    // Checked before the map-only test, so these trips open the card whatever
    // isViewNativeMapOnly() says.
    if (journey.isOnlyCycle() || journey.transportType == JourneyTransportType::publicTransport)
        return TripTapEffect::detailsCard;
    if (journey.isViewNativeMapOnly())
        return TripTapEffect::externalMaps;
    return TripTapEffect::detailsCard;
}

HandOffMode handOffMode(const std::vector<JourneyTripChainLegItem>& chain) {
    if (chain.empty())
        return HandOffMode::driving;
    switch (chain.front().type) {
    case JourneyLegType::drive:
        return HandOffMode::driving;
    case JourneyLegType::cycle:
        return HandOffMode::cycling;
    default:
        return HandOffMode::walking;
    }
}

} // namespace orvel
