/*
 * Pure arithmetic for the cards' column width and the free height above them; nothing is kept
 * between calls.
 */
#include "CardGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvel::CardGeometry {

double cardColumnWidth(double windowWidth) {
    if (!std::isfinite(windowWidth) || windowWidth <= 0)
        return 0;
    return windowWidth > kWideWindowWidth ? std::min(windowWidth, kMaxCardColumnWidth) : windowWidth;
}

double availableTopSpace(double screenHeight, bool detailCardShown, bool tripDetailsUp,
                         double minDashboardVisibleHeight) {
    if (detailCardShown)
        return screenHeight * 0.3;
    if (tripDetailsUp)
        return screenHeight * 0.75;
    // With a screen 800 high and a 150 minimum, 800 - 200 - 50 leaves 550.
    return screenHeight - std::max(200.0, minDashboardVisibleHeight) - 50.0;
}

} // namespace orvel::CardGeometry
