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
// name as the label when it has one ("geo:-11.0,21.0?q=-11.0,21.0(Central%20Station)"). A geo
// link carries neither a start nor a travel mode, so the maps application plans from where the
// traveller is.
QUrl journeyRouteUrl(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode);

// Hands the route to the desktop's maps application (through UrlOpener). Nothing is reported back.
void openJourneyRoute(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode);

} // namespace orvel::SystemMapsProvider
