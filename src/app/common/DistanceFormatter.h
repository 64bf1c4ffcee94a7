#pragma once

#include <QString>

namespace orvel {

namespace DistanceFormatter {
// Whole metres as a short distance: "0 m" below one metre, "999 m", "1.2 km" (one decimal,
// halves rounded away from zero, dropped when zero: "1 km"), and whole kilometres grouped by the
// device's locale from 100 km on ("1,234 km"). The units " m" and " km" are not localised.
QString formatCleanDistance(qint64 meters);
} // namespace DistanceFormatter

// Metres with `fractionDigits` decimals followed by the "unit_m" text, or from 1000 m on the
// kilometres followed by the "unit_km" text ("850.0m", "1.2km"). The test for kilometres is made
// before rounding (999.6 with no decimals reads "1000m"). Decimals are clamped to 0..17.
QString toDistanceString(double meters, int fractionDigits);

} // namespace orvel
