#pragma once

#include "platform/location/Location.h"
#include "platform/reactive/AnyCancellable.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvel {
namespace rx {
class Scheduler;
}

// Where positions come from: the desktop's location service, a fixed position or a replayed log.
// One source is the device: every location manager of the process can share it, and it runs
// while at least one of them wants updates. Listeners are told on a later turn of the scheduler,
// never inside the call that started them; a listener that starts first gets the newest fix the
// source already has.
class LocationSource : public std::enable_shared_from_this<LocationSource> {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // Fixes in time order, newest last; never empty.
        virtual void sourceDidUpdateLocations(std::span<const Location> locations) = 0;
        virtual void sourceDidUpdateHeading(const Heading&) {}
        virtual void sourceDidFail(const LocationError& error) = 0;
    };

    explicit LocationSource(rx::Scheduler& scheduler);
    virtual ~LocationSource();
    LocationSource(const LocationSource&) = delete;
    LocationSource& operator=(const LocationSource&) = delete;

    // Idempotent per listener. A listener must stop before it is destroyed.
    void startLocationUpdates(Listener* listener);
    void stopLocationUpdates(Listener* listener);
    void startHeadingUpdates(Listener* listener);
    void stopHeadingUpdates(Listener* listener);

    // Whether this source can ever report a heading (the desktop has no compass).
    virtual bool providesHeading() const { return false; }
    // The newest fix delivered, if any.
    const std::optional<Location>& lastLocation() const { return m_lastLocation; }
    rx::Scheduler& scheduler() const { return m_scheduler; }

protected:
    // Called when the first listener wants updates and when the last one leaves.
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    virtual void startHeading() {}
    virtual void stopHeading() {}

    // For subclasses, from a turn of the scheduler (or of the event loop): hand out to the
    // listeners of the moment. A listener may stop or start listeners while it is being told.
    void deliverLocations(std::span<const Location> locations);
    void deliverHeading(const Heading& heading);
    void deliverError(const LocationError& error);
    bool isRunning() const { return !m_locationListeners.empty(); }
    bool hasHeadingListeners() const { return !m_headingListeners.empty(); }

private:
    // Calls `deliver` for each listener of `listeners`, skipping any removed by an earlier call.
    template <class Deliver>
    void notify(const std::vector<Listener*>& listeners, Deliver deliver);

    rx::Scheduler& m_scheduler;
    std::vector<Listener*> m_locationListeners;
    std::vector<Listener*> m_headingListeners;
    // A late joiner's first fix, pending on the scheduler.
    std::map<Listener*, rx::AnyCancellable> m_catchUps;
    std::optional<Location> m_lastLocation;
};

} // namespace orvel
