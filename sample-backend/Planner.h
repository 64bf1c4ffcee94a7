#pragma once
// Journey planning on the generated region: public transport (RAPTOR rounds over the timetable,
// at most two transfers) with walking or cycling to and from the stops, and street routes for
// walking, cycling (three profiles) and driving.
#include "Region.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace orvel::backend {

struct JourneyQuery {
    LatLng from, to;
    Seconds time = 0;
    bool arriveBy = false;
    std::vector<std::string> transportTypes; // public_transport, walk, bicycle, road, all
    std::string profile = "maas_fastest";    // maas_fastest, maas_quietest, maas_flattest
};

// A line as the routes list of the stops, departures and journeys answers carries it.
nlohmann::json routeJson(const Line& line);

// The journeys answer {"journeys","routes","disruptions"}.
nlohmann::json planJourneys(const Region& region, const JourneyQuery& query);

} // namespace orvel::backend
