/*
 * Pins the exact text that the number formatters produce and the inputs that the parsers accept,
 * mostly through tables of input and expected result. The shortest-text functions must give just
 * enough digits to identify the value, the printf-style ones must round the stored binary value,
 * and the parsers take a whole text or return no value. Formatting is also checked under a
 * comma-decimal locale, which is state of the whole process, and a bad format is checked with a
 * fatal-error handler that throws while it is in scope.
 */
#include "platform/foundation/NumberText.h"
#include "QtPrinters.h"
#include "platform/foundation/FatalError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvel {
namespace {

// The expected text is read as Latin-1, so keep it to plain ASCII.
struct DoubleCase {
    double value;
    const char* text;
};

// Small values switch to an exponent below 0.0001: 0.00012 stays fixed, while 0.000099 becomes
// 9.9e-05. Fixed texts of whole numbers get ".0", exponent texts do not, and the exponent has a
// sign and at least two digits. Negative zero keeps its sign. The sum 0.1 + 0.2 needs 17 digits
// because it is a different double from 0.3.
TEST(NumberTextTest, ShortestDoubleTextKeepsOneDecimalForWholeNumbers) {
    const DoubleCase cases[] = {
        {14.0, "14.0"},
        {-3.5, "-3.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {0.49, "0.49"},
        {1700.0, "1700.0"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {0.000099, "9.9e-05"},
        {-0.00001, "-1e-05"},
        {1e-300, "1e-300"},
        {5e-324, "5e-324"},
        {-37.971653, "-37.971653"},
        {-37.971653 + 0.0002, "-37.971453000000004"},
        {144.963058, "144.963058"},
        {0.1 + 0.2, "0.30000000000000004"},
        {9007199254740992.0, "9007199254740992.0"},    // 2^53 stays fixed
        {9007199254740994.0, "9.007199254740994e+15"}, // above 2^53
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {123456789012.0, "123456789012.0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestDecimalText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// The float overload needs fewer digits, since the text has to single out a value among floats and
// not among doubles. Its upper limit for fixed notation is lower too, so 1e8f already gets an
// exponent.
TEST(NumberTextTest, ShortestFloatTextUsesSinglePrecisionDigits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {2.3f, "2.3"},   {0.1f, "0.1"},
        {1.5f, "1.5"},   {16777216.0f, "16777216.0"}, // 2^24 stays fixed
        {1e8f, "1e+08"}, {0.00001f, "1e-05"},
        {-0.0f, "-0.0"}, {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestDecimalText(c.value), QString::fromLatin1(c.text)) << c.text;
    // A float widened to double shows its binary value in full.
    EXPECT_EQ(shortestDecimalText(static_cast<double>(2.3f)), QStringLiteral("2.299999952316284"));
}

TEST(NumberTextTest, PrintfTextRoundsTheBinaryValue) {
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%.5f", -37.8136276, "-37.81363"},
        {"%.5f", 144.9630576, "144.96306"},
        {"%0.1f", 2.25, "2.2"}, // exact binary tie goes to even
        {"%.1f", 1.25, "1.2"},
        {"%.1f", 0.35, "0.3"}, // 0.35 is below the tie in binary
        {"%.2f", 1.005, "1.00"},
        {"%.0f", 0.5, "0"},
        {"%.0f", 1.5, "2"},
        {"%.0f", 999.6, "1000"},
        {"%.0fm", 12.4, "12m"},
        {"%.1fkm", 1.46, "1.5km"},
        {"%.2f ", 3.14159, "3.14 "},
        {"%.2f", -0.001, "-0.00"},
        {"%.3f", 1e20, "100000000000000000000.000"},
        {"%.1f", std::numeric_limits<double>::infinity(), "inf"},
        {"%.1f", std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"%%%.0f", 50.0, "%50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printfText(c.format, c.value), QString::fromLatin1(c.text)) << c.format << " " << c.value;
}

// Narrowing to float can carry a value across a tie. 1.065 lies just below the tie as a double and
// gives 1.06, but just above it as a float and gives 1.07. The last row rounds to the largest
// finite float, so it does not become infinite.
TEST(NumberTextTest, PrintfFloatTextRoundsToSinglePrecisionFirst) {
    const struct {
        const char* format;
        double value;
        const char* floatText;
        const char* doubleText;
    } cases[] = {
        {"%.2f", 1.065, "1.07", "1.06"},   {"%.0f", 999.6, "1000", "1000"},
        {"%.1f", 0.25, "0.2", "0.2"},      {"%.2f", 2.3, "2.30", "2.30"},
        {"%.3g", 1e39, "inf", "1e+39"}, // beyond float range
        {"%.3g", -1e39, "-inf", "-1e+39"}, {"%.3g", 3.4028235e38, "3.4e+38", "3.4e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printfFloatText(c.format, c.value), QString::fromLatin1(c.floatText))
            << c.format << " " << c.value;
        EXPECT_EQ(printfText(c.format, c.value), QString::fromLatin1(c.doubleText))
            << c.format << " " << c.value;
    }
    EXPECT_EQ(printfFloatText("%.0f", std::numeric_limits<double>::quiet_NaN()), QStringLiteral("nan"));
}

TEST(NumberTextTest, TextsIgnoreTheProcessLocale) {
    // The application object sets the process locale from the environment; a comma locale must
    // not leak into number texts. Not every machine has one installed, so try a few.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer into storage that its next call may overwrite, so the name is
    // copied before the locale is switched.
    const std::string saved = previous ? previous : "C";
    // glibc looks for locale data in the folder named by LOCPATH, so this has to be set before the
    // setlocale calls below.
    qputenv("LOCPATH", ORVEL_TEST_LOCALES);
    bool switched = false;
    // The || stops calling setlocale after the first success, so the locale that was found stays
    // in effect.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        switched = switched || std::setlocale(LC_NUMERIC, name) != nullptr;
    if (!switched)
        GTEST_SKIP() << "no comma-decimal locale installed";
    // Proves that the C library now prints a comma. Without this check the two expectations below
    // could pass with no comma locale active.
    char cText[16];
    std::snprintf(cText, sizeof cText, "%.1f", 1.5);
    ASSERT_STREQ(cText, "1,5") << "the comma locale is not in effect";
    EXPECT_EQ(printfText("%.5f", 1.5), QStringLiteral("1.50000"));
    EXPECT_EQ(shortestDecimalText(1.5), QStringLiteral("1.5"));
    // The setting belongs to the whole process, so tests that run later would otherwise inherit
    // the comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberTextTest, BadFormatGoesToTheFatalHook) {
    // The handler has to be in place before the call, because it is what turns the fatal error
    // into an exception the test can catch. The format asks for a second argument, a string, while
    // the function passes on a single double.
    ScopedThrowingFatalErrorHandler throwing;
    EXPECT_THROW((void)printfText("%.2f %s", 1.0), FatalErrorForTesting);
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

// One sign is allowed, and a point may have digits on just one side. Hex floats are read too:
// 0x1p3 is 1 times 2^3, so 8, and -0X1.8p1 is -(1.5 times 2), so -3. Numbers out of range are not
// refused: 1e400 becomes infinity and 1e-400 becomes zero. Spaces, units and a decimal comma are
// refused wherever they stand.
TEST(NumberTextTest, ParseDoubleReadsWholeTextsOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1065", 1065.0},
        {"-3.5", -3.5},
        {"+5", 5.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {".5", 0.5},
        {"5.", 5.0},
        {"0x1p3", 8.0},
        {"-0X1.8p1", -3.0},
        {"inf", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5km", std::nullopt},
        {"1,5", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"+", std::nullopt},
        {"0x", std::nullopt},
        {"e5", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // an Arabic-Indic one
    };
    for (const auto& c : cases) {
        // Decoding as UTF-8 turns the two bytes of the last row into one digit character, which
        // tests that digits outside ASCII are refused.
        const auto parsed = parseDouble(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, c.value) << c.text;
    }
    // NaN does not compare equal to itself, so it cannot be a row of the table above.
    const auto nan = parseDouble(u"nan");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

// The limits are exact. 9223372036854775808 is refused as a positive number instead of wrapping or
// being clamped, but accepted with a minus sign, because the negative range reaches one further.
// Leading zeros are allowed; a sign without digits is not.
TEST(NumberTextTest, ParseInt64AcceptsSignAndAsciiDigitsInRange) {
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"7", 7},
        {"07", 7},
        {"-12", -12},
        {"+3", 3},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInt64(QString::fromUtf8(c.text)), c.value) << c.text;
}

} // namespace
} // namespace orvel
