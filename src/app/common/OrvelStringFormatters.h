#pragma once

#include <QString>

namespace orvel::OrvelStringFormatters::Output {

// A price after the "unit_price" text: with cents ("$2.50", "$1.00" for 1.001) when the price's
// shortest text has a non-zero fraction, else as a whole number grouped by thousands with ","
// ("$3", "$1,234"). The cents form is not grouped ("$1234.50").
QString getPriceString(float price);

// The number part of getPriceString, for texts that put the "unit_price" text elsewhere
// ("2.50", "1,234").
QString getPriceAmountString(float price);

} // namespace orvel::OrvelStringFormatters::Output
