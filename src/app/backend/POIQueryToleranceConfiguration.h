#pragma once

namespace orvel {

// How far beyond the visible radius the map store queries stops, and how far the map may move
// before it queries again.
class POIQueryToleranceConfiguration {
public:
    virtual ~POIQueryToleranceConfiguration() = default;
    virtual double searchPaddingPercent() const = 0;
    virtual double requeryPaddingTolerancePercent() const = 0;
};

} // namespace orvel
