#pragma once

#include "app/map/MapViewController.h"

#include <QtPlugin>

namespace orvel {

// Where the map sends what the traveller does on it (a stop, a car park, a pin or a favourite
// tapped, a long press, a load failure). The screen above the map hands the map host a QObject
// that implements this.
class MapEventsSource {
public:
    virtual ~MapEventsSource() = default;
    virtual MapViewControllerEvents mapEvents() const = 0;
};

} // namespace orvel

Q_DECLARE_INTERFACE(orvel::MapEventsSource, "orvel.MapEventsSource")
