#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace orvel::test {

// The relative luminance of a colour (sRGB channels made linear), as the WCAG define it.
inline double relativeLuminance(const QColor& colour) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The WCAG contrast ratio of two opaque colours: 1 for the same colour, 21 for black on white.
// Body text reads at 4.5 or more.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace orvel::test
