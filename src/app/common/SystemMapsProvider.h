#pragma once

#include "app/common/Coordinate.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace orvel::SystemMapsProvider {

enum class DirectionsMode { walking, cycling, driving };

// One end of a route for the desktop's maps application.
struct RouteEnd {
    std::optional<QString> name;
    Coordinate coordinate;
};

// The "geo:" link the desktop's maps application opens: the destination's position, with its
// name as the label when it has one, the start as "saddr" (named likewise) and the travel mode as
// "dirflg" (d driving; w walking, and cycling too, as the maps application is given no cycling mode):
// "geo:-11.0,21.0?q=-11.0,21.0(Central%20Station)&saddr=-11.5,21.5(Home)&dirflg=d".
QUrl journeyRouteUrl(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode);

// Hands the route to the desktop's maps application (through UrlOpener). Nothing is reported back.
void openJourneyRoute(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode);

} // namespace orvel::SystemMapsProvider
