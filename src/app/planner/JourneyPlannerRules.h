#pragma once

#include "app/model/JourneyRoutes.h"
#include "planner/JourneySearchVocabulary.h"
#include "planner/JourneyTripChainLegItem.h"

#include <vector>

namespace orvel {

// The planner screen's decisions, kept apart from its views.

// A tap on a transport pill: all alone, or the pill switched on (appended) or off; never empty,
// and all only as the sole entry.
std::vector<JourneyTransportType> toggleFilter(std::vector<JourneyTransportType> selection,
                                               JourneyTransportType tapped);

// The pills' first selection when the screen opens, and whether it is sent to the store: the
// mode's own filter when the store has none or has all, else the store's filters (not sent).
// Once the store was sent a list, a rebuilt screen shows the store's list and sends nothing, so
// it never searches over the traveller's own choice.
struct FirstFilters {
    std::vector<JourneyTransportType> selection;
    bool send = false;
};
FirstFilters firstFilters(const std::vector<JourneyTransportType>& storeFilters, bool storeWasSentFilters,
                          JourneySearchType searchType);

// What a tap on a trip opens: road, walking and unknown trips go to an outside maps application;
// every other trip opens its details card, a cycling trip with public-transport legs and a trip
// of a mixed type included.
enum class TripTapEffect { detailsCard, externalMaps };
TripTapEffect tripTapEffect(const Journey& journey);

// The travel mode handed to an outside maps application, from the first leg (driving without legs).
enum class HandOffMode { walking, cycling, driving };
HandOffMode handOffMode(const std::vector<JourneyTripChainLegItem>& chain);

} // namespace orvel
