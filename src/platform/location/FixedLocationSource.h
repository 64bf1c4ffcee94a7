#pragma once

#include "platform/location/LocationSource.h"

namespace orvel {

// A device that never moves: once started it reports one fix, on the next turn, and nothing more.
// Used with the sample backend (the region's centre) and wherever a position must be known.
class FixedLocationSource final : public LocationSource {
public:
    FixedLocationSource(rx::Scheduler& scheduler, Location location);

    // A still device at `coordinate`: accuracy 5 m, speed 0, no course, no altitude.
    static Location stillLocation(const GeoCoordinate& coordinate);

    const Location& location() const { return m_location; }

protected:
    void startUpdates() override;
    void stopUpdates() override;

private:
    Location m_location;
    rx::AnyCancellable m_pending;
};

} // namespace orvel
