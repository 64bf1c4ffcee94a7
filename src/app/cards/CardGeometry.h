#pragma once

#include "app/common/DashboardGeometry.h"

namespace orvel::CardGeometry {

// Height of the map's filter bar; an expandable card opens up to just below it.
inline constexpr double kFilterMapBarHeight = 60.0;
// A card changes position only after a release farther than this from where the drag began.
inline constexpr double kTriggerDistance = 150.0;
// A press becomes a card drag once it has moved this far.
inline constexpr double kDragMinimumDistance = 20.0;

// The least height of the docked dashboard that stays visible.
using orvel::kMinDashboardVisibleHeight;

// Windows wider than this keep the cards in a narrow column at the left edge, the map beside
// and under it.
inline constexpr double kWideWindowWidth = 600.0;
inline constexpr double kMaxCardColumnWidth = 480.0;

// The width the cards take in a window `windowWidth` wide: all of it in a narrow window, at most
// kMaxCardColumnWidth in a wide one. Never negative.
double cardColumnWidth(double windowWidth);

// The free height above an open card, in a screen `screenHeight` high: 30 % of it above a stop or
// parking card, 75 % above trip details, else what the docked dashboard leaves, less 50 points.
double availableTopSpace(double screenHeight, bool detailCardShown, bool tripDetailsUp,
                         double minDashboardVisibleHeight);

} // namespace orvel::CardGeometry
