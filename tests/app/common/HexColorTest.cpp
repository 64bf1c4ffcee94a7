#include "app/common/HexColor.h"

#include <gtest/gtest.h>

#include <QString>

using orvel::colorFromHex;
using orvel::hexValue;
using orvel::isDarkColor;

namespace {

struct HexCase {
    const char* text;
    int r, g, b, a;
};

TEST(HexColor, ReadsTheFormsByTrimmedLength) {
    const HexCase cases[] = {
        {"#FFF", 255, 255, 255, 255},
        {"#1C2F5E", 0x1C, 0x2F, 0x5E, 255},
        {"FF70A0", 0xFF, 0x70, 0xA0, 255},
        {"80FF0000", 255, 0, 0, 128},        // alpha first
        {"0x1C2F5E", 0x1C, 0x2F, 0x5E, 0},   // "0x" counts: eight characters, alpha 0
        {"#12345", 0, 0, 0, 255},            // five digits: opaque black
        {"  #1C2F5E  ", 0x1C, 0x2F, 0x5E, 255},
        {"#1c2f5e!!", 0x1C, 0x2F, 0x5E, 255},
        {"zzzzzz", 0, 0, 0, 255},            // six unreadable characters
        {"zzzzzzzz", 0, 0, 0, 0},            // eight: transparent black
        {"", 0, 0, 0, 255},
        {"#", 0, 0, 0, 255},
        {"12zz56", 0, 0, 0x12, 255},         // reading stops at the first non-digit
        {"#ABC", 0xAA, 0xBB, 0xCC, 255},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", 0, 0, 0, 255}, // overflow saturates, no wrap, no crash
    };
    for (const HexCase& c : cases) {
        const QColor color = colorFromHex(QString::fromLatin1(c.text));
        EXPECT_EQ(color.red(), c.r) << c.text;
        EXPECT_EQ(color.green(), c.g) << c.text;
        EXPECT_EQ(color.blue(), c.b) << c.text;
        EXPECT_EQ(color.alpha(), c.a) << c.text;
    }
}

TEST(HexColor, InnerCharactersStayAndNonAsciiLettersAreNotTrimmed) {
    // "é" is a letter, so it is kept: seven characters, opaque black.
    EXPECT_EQ(colorFromHex(u"#1C2F5Eé"), QColor(0, 0, 0));
    EXPECT_EQ(colorFromHex(u"#1C-F5E"), QColor(0, 0, 0x1C)); // six characters, reads "1C"
}

TEST(HexColor, HexValueRoundTripsInUpperCase) {
    EXPECT_EQ(hexValue(colorFromHex(u"#1c2f5e")), QStringLiteral("#1C2F5E"));
    EXPECT_EQ(hexValue(colorFromHex(u"80FF0000")), QStringLiteral("#FF0000")); // alpha not written
    EXPECT_EQ(hexValue(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), QStringLiteral("#8000FF"));
    EXPECT_EQ(hexValue(QColor()), QStringLiteral("#000000"));
}

TEST(HexColor, DarkTestIsStrictAgainstLuminance) {
    EXPECT_FALSE(isDarkColor(Qt::white, 0.508));
    EXPECT_TRUE(isDarkColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f), 0.508));
    EXPECT_TRUE(isDarkColor(Qt::black, 0.01));
    EXPECT_FALSE(isDarkColor(Qt::black, 0.0)); // equal is not dark
    EXPECT_TRUE(isDarkColor(QColor(), 0.1));   // no components read as 0
}

} // namespace
