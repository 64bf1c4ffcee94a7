/*
 * Delivers one configured position to the listeners of the base LocationSource. Starting schedules
 * the delivery and stopping cancels it while it is still pending.
 */
#include "platform/location/FixedLocationSource.h"

#include "platform/reactive/Scheduler.h"

namespace orvel {

FixedLocationSource::FixedLocationSource(rx::Scheduler& scheduler, Location location)
    : LocationSource(scheduler)
    , m_location(location) {}

Location FixedLocationSource::stillLocation(const GeoCoordinate& coordinate) {
    Location location;
    location.latitude = coordinate.latitude;
    location.longitude = coordinate.longitude;
    location.horizontalAccuracy = 5;
    location.speed = 0;
    return location;
}

void FixedLocationSource::startUpdates() {
    if (lastLocation())
        return; // the base hands the one fix to every later listener
    // Scheduled instead of delivered here, so startUpdates() returns before a listener hears the
    // fix. The span refers to m_location, so this object must outlive the callback.
    m_pending = scheduler().schedule([this] { deliverLocations(std::span<const Location>(&m_location, 1)); });
}

void FixedLocationSource::stopUpdates() {
    m_pending.cancel();
}

} // namespace orvel
