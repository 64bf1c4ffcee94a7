#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orvel {

// Number texts for identifiers, URLs and labels, independent of the process locale.

// The shortest text that reads back as exactly `value`, in the form our wire texts and logs use:
// fixed notation with ".0" on whole numbers ("14.0", "-3.5", "0.0001", "-37.971453000000004"),
// exponent notation with at least two exponent digits below 1e-4 and above 2^53 ("1e-05",
// "1e+16", "1.5e+300"), and "inf", "-inf", "nan", "-0.0" as such.
QString shortestDecimalText(double value);

// The same rule for a single-precision value: shortest digits that read back as the float,
// exponent notation above 2^24 ("1e+08") and below 1e-4.
QString shortestDecimalText(float value);

// A printf-style text ("%.5f", "%0.1f", "%.0f m") of one double, always with the C locale's
// decimal point and correctly rounded on the exact binary value (ties of the binary value go to
// even, 1.25 gives "1.2"). The format must take exactly one floating-point argument; a format
// that does not is a programming error and goes to the fatal hook.
QString printfText(const char* format, double value);

// As printfText, for a value held in single precision: the value is rounded to the
// nearest float first, then formatted from that float's exact value (1.065 km gives "1.07" where
// the double would give "1.06"; 999.6 with "%.0f" gives "1000").
QString printfFloatText(const char* format, double value);

// Reads a whole text as a double, strictly: optional sign, decimal digits
// with optional fraction and exponent ("1e3", "+5", ".5"), "inf"/"infinity"/"nan" (any case) and
// hexadecimal floats ("0x1p3"). Blanks anywhere, an empty text or trailing characters give no
// value. Never looks at the process locale.
std::optional<double> parseDouble(QStringView text);

// Reads a whole text as a 64-bit integer: optional sign and ASCII digits only, in range.
std::optional<qint64> parseInt64(QStringView text);

} // namespace orvel
