/*
 * Turns numbers into text and back without consulting the process locale. Shortest texts are split
 * by std::to_chars into significant digits and a decimal exponent, then laid out in fixed or
 * exponent notation; signs, zeros, nan and infinities are dealt with before that. Printf-style
 * texts go through fmt, and the float variant narrows its value first and then takes the same
 * path. The parsers copy the text into an ASCII buffer for std::from_chars and accept it only if
 * it is consumed to the end.
 */
#include "platform/foundation/NumberText.h"

#include "platform/foundation/FatalError.h"

#include <fmt/printf.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <string>
#include <system_error>

namespace orvel {
namespace {

// Shortest round-trip digits of a finite, non-zero magnitude, as a digit string and the decimal
// exponent of its first digit (value = d.ddd x 10^exponent).
struct Digits {
    // Holds no sign, point or trailing zeros: 1500 is stored as "15" with exponent 3.
    std::string digits;
    int exponent = 0;
};

// The type of the argument decides the digits: 0.1f as a float gives "1", but widened to double
// first it would give the long expansion of the float's exact value.
template <class F>
Digits shortestDigits(F magnitude) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    // Scientific form is "d[.ddd]e[+-]xx"; it always fits the buffer for float and double.
    std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    Digits out;
    // stoi reads the sign as well, so "-05" gives -5 and "+16" gives 16.
    out.exponent = std::stoi(text.substr(e + 1));
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            out.digits.push_back(text[i]);
    }
    while (out.digits.size() > 1 && out.digits.back() == '0')
        out.digits.pop_back();
    return out;
}

// Digits "25" with exponent -7 give "2.5e-07"; a single digit gets no decimal point.
std::string exponentialText(const Digits& d) {
    std::string text;
    text.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        text.push_back('.');
        text.append(d.digits, 1);
    }
    text.push_back('e');
    text.push_back(d.exponent < 0 ? '-' : '+');
    const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    if (magnitude < 10)
        text.push_back('0');
    text += std::to_string(magnitude);
    return text;
}

// The exponent decides where the point falls. "35" with exponent -2 gets one zero after "0." and
// gives "0.035"; "15" with exponent 3 is padded with two zeros to "1500.0"; "1234" with exponent 1
// is split after two digits into "12.34".
std::string fixedText(const Digits& d) {
    const int count = static_cast<int>(d.digits.size());
    std::string text;
    if (d.exponent < 0) {
        text = "0.";
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        text += d.digits;
    } else if (d.exponent + 1 >= count) {
        text = d.digits;
        text.append(static_cast<std::size_t>(d.exponent + 1 - count), '0');
        text += ".0";
    } else {
        text = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1));
        text.push_back('.');
        text.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
    }
    return text;
}

template <class F>
QString shortestText(F value, F exponentAbove) {
    // signbit also sees the sign of a negative zero and of a nan, which a comparison with zero
    // would miss.
    const bool negative = std::signbit(value);
    if (std::isnan(value))
        return negative ? QStringLiteral("-nan") : QStringLiteral("nan");
    if (std::isinf(value))
        return negative ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == 0)
        return negative ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    const F magnitude = std::fabs(value);
    const Digits digits = shortestDigits(magnitude);
    // Below 1e-4 (first digit at 10^-5 or lower) and above the largest exactly counted integer
    // range the text switches to exponent form.
    const bool exponential = digits.exponent < -4 || magnitude > exponentAbove;
    std::string text = negative ? "-" : "";
    text += exponential ? exponentialText(digits) : fixedText(digits);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString shortestDecimalText(double value) {
    // The comparison with the limit is strict, so 2^53 itself stays in fixed notation as
    // "9007199254740992.0".
    return shortestText(value, 0x1.0p53);
}

QString shortestDecimalText(float value) {
    return shortestText(value, 0x1.0p24f);
}

QString printfText(const char* format, double value) {
    try {
        // fmt's printf never consults the process locale for "%f"/"%e"/"%g", and its fixed
        // formatting is exact, so the text matches the C library in the "C" locale.
        const std::string text = fmt::sprintf(format, value);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const fmt::format_error& error) {
        // fatalError never returns normally, so no return value is needed after the catch.
        fatalError(QStringLiteral("Bad number format \"%1\": %2")
                       .arg(QString::fromUtf8(format), QString::fromUtf8(error.what())));
    }
}

std::optional<double> parseDouble(QStringView text) {
    if (text.isEmpty() || text.size() > 1024)
        return std::nullopt;
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        // Refusing non-ASCII characters here keeps the cast to char below lossless.
        if (c.unicode() > 127 || c.isSpace())
            return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    bool negative = false;
    // from_chars takes no leading plus, so the sign is removed by hand. A second sign must be
    // refused here, or "+-5" would be read as -5.
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
        if (begin == end || *begin == '+' || *begin == '-')
            return std::nullopt;
    }
    double value = 0.0;
    std::from_chars_result result;
    // from_chars expects hexadecimal digits without their prefix. A bare "0x" takes the general
    // branch, which stops at the "x" and is refused by the check for leftover characters.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X'))
        result = std::from_chars(begin + 2, end, value, std::chars_format::hex);
    else
        result = std::from_chars(begin, end, value, std::chars_format::general);
    // Out of range reads as an infinity or zero, not as a failure.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view digits(begin, static_cast<std::size_t>(end - begin));
        const bool tiny =
            digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos ||
            digits.find("p-") != std::string_view::npos || digits.find("P-") != std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    // On a range error ptr still marks the end of the number, so "1e999x" gives no value rather
    // than an infinity.
    if (result.ptr != end)
        return std::nullopt;
    // Applying the sign last keeps "-0" a negative zero.
    return negative ? -value : value;
}

std::optional<qint64> parseInt64(QStringView text) {
    std::string ascii;
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    // Only a plus is skipped; a minus stays in the text so that from_chars can read the lowest
    // value, -9223372036854775808, whose magnitude alone would not fit.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    if (begin == end || *begin == '+')
        return std::nullopt;
    qint64 value = 0;
    const auto result = std::from_chars(begin, end, value);
    // One past the largest value, 9223372036854775808, sets an error and gives no value instead of
    // wrapping.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

QString printfFloatText(const char* format, double value) {
    // A double outside the float range becomes an infinity;
    // the cast itself would be undefined there.
    float single;
    // 0x1.ffffffp127 lies halfway between the largest float and 2^128. Values between the largest
    // float and that midpoint round down to the largest float; the midpoint itself and everything
    // beyond become an infinity, as round-to-nearest-even would have it.
    if (std::isnan(value))
        single = std::numeric_limits<float>::quiet_NaN();
    else if (value > static_cast<double>(std::numeric_limits<float>::max()))
        single = value < 0x1.ffffffp127 ? std::numeric_limits<float>::max()
                                        : std::numeric_limits<float>::infinity();
    else if (value < -static_cast<double>(std::numeric_limits<float>::max()))
        single = value > -0x1.ffffffp127 ? -std::numeric_limits<float>::max()
                                         : -std::numeric_limits<float>::infinity();
    else
        single = static_cast<float>(value);
    return printfText(format, static_cast<double>(single));
}

} // namespace orvel
