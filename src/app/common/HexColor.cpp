/*
 * Converts between colours and hexadecimal text and weighs how bright a colour is. Parsing trims
 * the text, reads it as one 64-bit number and lets the trimmed length, not the value, decide how
 * the bits split into channels. Unusable input falls back to fixed values instead of being
 * reported.
 */
#include "HexColor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvel {

namespace {

// Gives -1 for anything but an ASCII hexadecimal digit; scanHex takes that as the end of the
// number.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads a hexadecimal number from the start of `text` (optional "0x"), stopping at the first
// character that is not a hexadecimal digit. Saturates instead of wrapping on overflow.
std::uint64_t scanHex(QStringView text) {
    qsizetype i = 0;
    // The prefix is skipped only when a digit follows it; otherwise the scan reads the 0 and stops
    // at the x.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0)
        i = 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            break;
        // Tested before the shift, which would push the top four bits out of any value above this
        // limit.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            return std::numeric_limits<std::uint64_t>::max();
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    return value;
}

} // namespace

QColor colorFromHex(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text[begin].isLetterOrNumber())
        ++begin;
    while (end > begin && !text[end - 1].isLetterOrNumber())
        --end;
    const QStringView trimmed = text.sliced(begin, end - begin);
    const std::uint64_t v = scanHex(trimmed);

    std::uint64_t a = 255, r = 0, g = 0, b = 0;
    // The prefix counts here: "0x1234" has six characters, so it reads as red 0, green 0x12, blue
    // 0x34.
    switch (trimmed.size()) {
    case 8:
        // Higher bits are still present here and are masked off in the return: for 80FF0000, r is
        // 0x80FF and becomes 0xFF.
        a = v >> 24, r = v >> 16, g = v >> 8, b = v;
        break;
    case 6:
        r = v >> 16, g = v >> 8, b = v;
        break;
    case 3:
        // Multiplying by 17 doubles a digit: 0xA * 17 = 170 = 0xAA.
        r = ((v >> 8) & 0xF) * 17, g = ((v >> 4) & 0xF) * 17, b = (v & 0xF) * 17;
        break;
    default:
        break;
    }
    return QColor(int(r & 0xFF), int(g & 0xFF), int(b & 0xFF), int(a & 0xFF));
}

QString hexValue(const QColor& color) {
    auto component = [&](float value) {
        const float scaled = std::round(value * 255.0f);
        return int(std::clamp(scaled, 0.0f, 255.0f));
    };
    int r = 0, g = 0, b = 0;
    if (color.isValid()) {
        const QColor rgb = color.toRgb();
        r = component(rgb.redF());
        g = component(rgb.greenF());
        b = component(rgb.blueF());
    }
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool isDarkColor(const QColor& color, double luminanceThreshold) {
    double r = 0, g = 0, b = 0;
    if (color.isValid()) {
        const QColor rgb = color.toRgb();
        r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    }
    // Channels are weighed as stored, with no gamma expansion. An invalid colour weighs 0, so it
    // is dark for any threshold above 0.
    return luminanceThreshold > 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

} // namespace orvel
