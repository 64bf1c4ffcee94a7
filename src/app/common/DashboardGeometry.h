#pragma once

namespace orvel {

// The least height of the docked dashboard that stays visible: the window's bottom inset (none on
// a desktop) plus 160 points. The cards keep the dashboard this high; the map keeps its logo above.
inline constexpr double kMinDashboardVisibleHeight = 160.0;

} // namespace orvel
