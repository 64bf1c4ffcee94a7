#pragma once

#include "app/model/JourneyRoutes.h"
#include "app/model/PointAnnotations.h"
#include "app/model/PointOfInterest.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvel {

// One leg of a planned trip as the result row, the trip details and guidance show it: the leg with
// its display texts, whole minutes, route and disruptions.
struct JourneyTripChainLegItem {
    int id = 0; // the leg's position in its journey
    std::optional<QString> title;
    std::optional<QString> accessibilityTitle;
    std::optional<QString> subtitle;
    JourneyLegType type = JourneyLegType::walk;
    qint64 durationMins = 1;
    JourneyLeg leg;
    std::optional<Route> route;
    std::vector<Disruption> disruptions;
    std::optional<double> upElevation;
    std::optional<double> downElevation;

    // Works out the minutes and texts of a leg.
    // - Public transport (train, tram, bus, ferry): with a departure and a route, the departure's
    //   description, "Take the <route> <Mode>,  <description>" and the area and direction joined by
    //   " • " (present but empty when it has neither); otherwise no texts at all.
    // - Walk, cycle, drive: "<Mode> for <duration>" twice, and "To <last step>" when it has steps.
    static JourneyTripChainLegItem make(int id, JourneyLeg leg, std::optional<Route> route,
                                        std::vector<Disruption> disruptions,
                                        std::optional<double> upElevation,
                                        std::optional<double> downElevation);

    // Legs compare by position only.
    friend bool operator==(const JourneyTripChainLegItem& a, const JourneyTripChainLegItem& b) {
        return a.id == b.id;
    }
};

// Whole minutes of a duration in seconds: rounded half away from zero, never below 1.
qint64 wholeMinutes(qint64 durationSec);

// The chain's pill settings for the leg at `index` (inside the list).
struct JourneyTripChainItemConfig {
    JourneyTripChainLegItem tripChainLeg;
    bool hasNextTripChain = false;
    bool displayPTRoute = false;
    bool displayTripDuration = false;
};
JourneyTripChainItemConfig viewConfigForItem(const std::vector<JourneyTripChainLegItem>& chain,
                                             std::size_t index);

// The map lines of a trip, one per leg: the leg's decoded shape (empty when it does not decode) in
// its route's own colour, or else in the colour of the leg's kind in the given appearance.
std::vector<PolylineRoute> polylineRoutes(const std::vector<JourneyTripChainLegItem>& chain,
                                          bool darkAppearance);

// A distance above 0 as "850m" or "12.3km"; empty for zero, negative or not a number.
QString formatDistance(double meters);
// The number a pill shows: its minutes, or a distance above 0 as "850m" / "1.2km".
QString tripChainNumber(const JourneyTripChainLegItem& leg, std::optional<double> totalDistanceMeters);
// The spoken label of a pill: its spoken title (else title, else nothing), then ", then" when a
// leg follows.
QString tripChainAccessibilityLabel(const JourneyTripChainLegItem& leg, bool hasNextTripChain);

} // namespace orvel
