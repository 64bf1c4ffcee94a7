#pragma once

#include "app/common/Coordinate.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace orvel::WebMapsProvider {

enum class DirectionsMode { walking, cycling, driving };

// Directions in the browser on the OpenStreetMap site, with the routing engine of the mode:
// "https://www.openstreetmap.org/directions?engine=fossgis_osrm_bike&route=-10.5,20.25;-11.0,21.0".
// Numbers are written in their shortest form ("-11.0"); a position that is not a finite number
// gives no link.
std::optional<QUrl> journeyRouteUrl(const Coordinate& from, const Coordinate& to,
                                    DirectionsMode directionsMode);

// Opens the directions in the browser (through UrlOpener) and tells `completion` (when given)
// whether the browser took the link; false, without opening anything, when no link can be made.
void openJourneyRoute(const Coordinate& from, const Coordinate& to, DirectionsMode directionsMode,
                      const std::function<void(bool)>& completion = {});

} // namespace orvel::WebMapsProvider
