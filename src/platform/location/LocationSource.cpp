/*
 * Keeps the lists of location and heading listeners, switches the concrete source on and off with
 * them, and fans its fixes, headings and errors out. The subclass hooks run only when a list goes
 * from empty to one listener or back to empty. Deliveries go through notify(), which tolerates
 * listeners leaving or joining during the round. The newest fix is kept when the source stops, so
 * a listener that starts later is caught up with it.
 */
#include "platform/location/LocationSource.h"

#include "platform/reactive/Scheduler.h"

#include <algorithm>

namespace orvel {

namespace {

bool contains(const std::vector<LocationSource::Listener*>& list, LocationSource::Listener* listener) {
    return std::find(list.begin(), list.end(), listener) != list.end();
}

// Tells whether the listener was there, so that a repeated stop does not call the stop hook a
// second time.
bool erase(std::vector<LocationSource::Listener*>& list, LocationSource::Listener* listener) {
    const auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

LocationSource::LocationSource(rx::Scheduler& scheduler)
    : m_scheduler(scheduler) {}

LocationSource::~LocationSource() = default;

void LocationSource::startLocationUpdates(Listener* listener) {
    if (!listener || contains(m_locationListeners, listener))
        return;
    // Must be read before the listener is added, since afterwards isRunning() is true in any case.
    const bool wasRunning = isRunning();
    m_locationListeners.push_back(listener);
    // The newest known fix goes first (scheduled before the source starts, so anything the
    // source delivers on starting comes after it).
    if (m_lastLocation) {
        // Copied, because m_lastLocation may hold a newer fix by the time the scheduled turn
        // comes.
        const Location last = *m_lastLocation;
        m_catchUps[listener] = m_scheduler.schedule([this, listener, last] {
            m_catchUps.erase(listener);
            if (contains(m_locationListeners, listener))
                listener->sourceDidUpdateLocations(std::span<const Location>(&last, 1));
        });
    }
    if (!wasRunning)
        startUpdates();
}

void LocationSource::stopLocationUpdates(Listener* listener) {
    // The scheduled catch-up holds a raw pointer to the listener, so it is withdrawn together with
    // it. Extracting a missing key gives an empty handle and skips the cancel.
    if (auto token = m_catchUps.extract(listener))
        token.mapped().cancel();
    if (erase(m_locationListeners, listener) && !isRunning())
        stopUpdates();
}

void LocationSource::startHeadingUpdates(Listener* listener) {
    if (!listener || contains(m_headingListeners, listener))
        return;
    m_headingListeners.push_back(listener);
    if (m_headingListeners.size() == 1)
        startHeading();
}

void LocationSource::stopHeadingUpdates(Listener* listener) {
    if (erase(m_headingListeners, listener) && m_headingListeners.empty())
        stopHeading();
}

template <class Deliver>
void LocationSource::notify(const std::vector<Listener*>& listeners, Deliver deliver) {
    const auto keepAlive = weak_from_this().lock(); // a listener may drop the last owner
    // Iterates over a copy because `listeners` is the live member, which callbacks may change.
    // With A, B and C registered, if A stops B, then B is skipped and C is still told; one that A
    // adds waits for the next delivery.
    const auto snapshot = listeners;
    for (Listener* listener : snapshot) {
        if (contains(listeners, listener)) // removed by an earlier listener: skipped
            deliver(listener);
    }
}

void LocationSource::deliverLocations(std::span<const Location> locations) {
    if (locations.empty())
        return;
    // Stored before anyone is told, so a listener that asks for lastLocation() during the call
    // sees the fix being delivered.
    m_lastLocation = locations.back();
    notify(m_locationListeners, [&](Listener* listener) { listener->sourceDidUpdateLocations(locations); });
}

void LocationSource::deliverHeading(const Heading& heading) {
    notify(m_headingListeners, [&](Listener* listener) { listener->sourceDidUpdateHeading(heading); });
}

void LocationSource::deliverError(const LocationError& error) {
    // Errors go to location listeners only; one that wants just headings does not hear of them.
    notify(m_locationListeners, [&](Listener* listener) { listener->sourceDidFail(error); });
}

} // namespace orvel
