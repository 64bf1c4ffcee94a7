#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

namespace orvel {

// The colour of a hexadecimal text such as "#1C2F5E", "FF70A0", "#FFF" or "80FF0000".
// Non-alphanumeric characters are trimmed from both ends; the length of what is left picks the
// form: 8 = AARRGGBB (alpha first), 6 = RRGGBB, 3 = RGB (each digit doubled); any other length is
// opaque black. An optional "0x" counts towards the length. Never fails: digits that cannot be
// read give 0.
QColor colorFromHex(QStringView text);

// "#RRGGBB" in upper case; alpha is not written. An invalid colour gives "#000000".
QString hexValue(const QColor& color);

// True when `luminanceThreshold` is strictly above the colour's relative luminance
// (0.2126 red + 0.7152 green + 0.0722 blue).
bool isDarkColor(const QColor& color, double luminanceThreshold);

} // namespace orvel
