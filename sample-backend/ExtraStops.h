#pragma once
// Synthetic stops for load measurements: the region's own stops stay as they are, and `count`
// more bus stops are spread along its car streets. The same count always gives the same stops.
#include "Region.h"

namespace orvel::backend {

void addExtraStops(Region& region, int count);

} // namespace orvel::backend
