/*
 * Connects one location provider to the map: options go down to it, positions and headings come
 * back through the delegate calls. Setting a provider, changing options and adding a consumer all
 * pass through startIfNeeded, which registers this object and starts updates once a puck or a
 * consumer wants them. A valid position is stored, then told to the consumers, then announced to
 * the change handler.
 */
#include "MapLocation.h"

#include <algorithm>
#include <cmath>

namespace orvel::map {

MapLocationManager::~MapLocationManager() {
    // The provider is shared and may outlive this object, so it must not keep a pointer to it.
    if (m_provider)
        m_provider->setDelegate(nullptr);
}

void MapLocationManager::overrideLocationProvider(std::shared_ptr<LocationProvider> provider) {
    if (m_provider) {
        m_provider->stopUpdatingLocation();
        m_provider->setDelegate(nullptr);
    }
    // A null provider just leaves the map without a source; the latest location stays as it was.
    m_provider = std::move(provider);
    startIfNeeded();
}

void MapLocationManager::setOptions(const LocationOptions& options) {
    m_options = options;
    startIfNeeded();
    if (m_onChange)
        m_onChange();
}

void MapLocationManager::startIfNeeded() {
    if (!m_provider)
        return;
    // Registered before anything is requested or started, so a provider that answers at once
    // already finds its delegate.
    m_provider->setDelegate(this);
    LocationProviderOptions po = m_provider->locationProviderOptions();
    po.activityType = m_options.activityType;
    po.desiredAccuracy = m_options.desiredAccuracy;
    po.distanceFilter = m_options.distanceFilter;
    m_provider->setLocationProviderOptions(po);
    // Positions flow while someone shows or consumes them.
    if (m_options.puckType != PuckType::None || !m_consumers.empty()) {
        // Showing the traveller needs their consent first; the provider asks once, while no
        // answer is known.
        if (m_provider->authorizationStatus() == LocationAuthorizationStatus::NotDetermined)
            m_provider->requestWhenInUseAuthorization();
        m_provider->startUpdatingLocation();
        if (m_options.puckBearingEnabled)
            m_provider->startUpdatingHeading();
    }
}

void MapLocationManager::addLocationConsumer(const std::shared_ptr<LocationConsumer>& consumer) {
    if (!consumer)
        return;
    // Compared by identity, so a consumer added twice is still told once per update. Only a weak
    // reference is kept: the caller must keep the consumer alive.
    const bool known = std::any_of(m_consumers.begin(), m_consumers.end(),
                                   [&](const auto& weak) { return weak.lock() == consumer; });
    if (!known)
        m_consumers.push_back(consumer);
    startIfNeeded();
}

void MapLocationManager::removeLocationConsumer(const std::shared_ptr<LocationConsumer>& consumer) {
    m_consumers.erase(
        std::remove_if(m_consumers.begin(), m_consumers.end(),
                       [&](const auto& weak) { return weak.expired() || weak.lock() == consumer; }),
        m_consumers.end());
}

void MapLocationManager::locationProviderDidUpdateLocations(const std::vector<Location>& locations) {
    // The newest valid position wins; an empty or invalid list changes nothing.
    const auto valid = std::find_if(locations.rbegin(), locations.rend(), [](const Location& l) {
        return std::isfinite(l.coordinate.latitude) && std::isfinite(l.coordinate.longitude) &&
               std::abs(l.coordinate.latitude) <= 90 && std::abs(l.coordinate.longitude) <= 180;
    });
    if (valid == locations.rend())
        return;
    Location latest = *valid;
    // A position without a heading keeps the previous one, so the bearing is not lost between
    // heading updates.
    if (!latest.heading && m_latest)
        latest.heading = m_latest->heading;
    m_latest = latest;
    // Copy first: a consumer may add or remove consumers while it is told.
    const auto consumers = m_consumers;
    // Locking keeps each consumer alive during its call. One removed during the round may still be
    // told this time, as the copy holds it.
    for (const auto& weak : consumers)
        if (auto consumer = weak.lock())
            consumer->locationUpdate(latest);
    m_consumers.erase(
        std::remove_if(m_consumers.begin(), m_consumers.end(), [](const auto& w) { return w.expired(); }),
        m_consumers.end());
    if (m_onChange)
        m_onChange();
}

void MapLocationManager::locationProviderDidFailWithError(const QString& error) {
    m_lastError = error;
}

void MapLocationManager::locationProviderDidUpdateHeading(double heading) {
    // The heading is stored inside the latest location, so one that arrives before the first
    // position is dropped. Consumers are not told of it, only the change handler.
    if (!std::isfinite(heading) || !m_latest)
        return;
    m_latest->heading = heading;
    if (m_onChange)
        m_onChange();
}

} // namespace orvel::map
