#pragma once

namespace orvel {

// The map's default zoom, as the map store reads it when it centres the map.
class ZoomLevelConfiguration {
public:
    virtual ~ZoomLevelConfiguration() = default;
    virtual double defaultZoomLevel() const = 0;
};

} // namespace orvel
