/*
 * Checks the app's texts for times, durations, distances, prices and phone numbers, mostly as
 * tables of input and expected output. Two things steer the results: the time zone, passed in
 * where a display text is made, and QLocale's process-wide default, which ScopedLocale swaps for
 * one scope. Request and tracking times must ignore that default, while display formats follow it.
 * Tests whose texts depend on language or grouping therefore set a locale first.
 */
#include "app/common/DistanceFormatter.h"
#include "app/common/DurationFormatter.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/OrvelStringFormatters.h"
#include "app/common/PhoneNumberFormatter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

#include <limits>

using namespace orvel;

namespace {

const QTimeZone melbourne("Australia/Melbourne");

QDateTime inMelbourne(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), melbourne);
}

// The process runs as a German traveller; this switches the app's locale for one test.
class ScopedLocale {
public:
    // QLocale() copies the current default, and the initialiser list runs before the body, so the
    // old locale is saved before it is replaced.
    explicit ScopedLocale(const QLocale& locale)
        : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

TEST(RequestTime, SecondsAreAlwaysZeroAndTheOffsetIsExtended) {
    // 59 seconds are cut, not rounded up to 14:08. Melbourne is on daylight time in early March,
    // hence +11:00.
    const QDateTime instant = inMelbourne(2024, 3, 5, 14, 7, 59);
    EXPECT_EQ(OrvelDateFormatters::API::requestOut().string(instant),
              QStringLiteral("2024-03-05T14:07:00+11:00"));
    // UTC is written as Z, not +00:00; 14:07 less 11 hours is 03:07.
    EXPECT_EQ(OrvelDateFormatters::API::requestOut(QTimeZone::utc()).string(instant),
              QStringLiteral("2024-03-05T03:07:00Z"));
    EXPECT_EQ(OrvelDateFormatters::API::trackingTimestampOut().string(instant),
              QStringLiteral("2024-03-05T14:07:59+11:00"));
}

// Wire dates must not follow the traveller's calendar, digits or clock style: the Thai locale
// counts years in the Buddhist era and the Egyptian Arabic one writes Arabic-Indic digits.
TEST(RequestTime, IsTheSameTextWhateverTheTravellersLocale) {
    const QDateTime instant = inMelbourne(2024, 3, 5, 14, 7, 45);
    for (const char* name : {"th_TH", "ar_EG", "de_DE", "en_US"}) {
        SCOPED_TRACE(name);
        ScopedLocale locale{QLocale(QString::fromLatin1(name))};
        EXPECT_EQ(OrvelDateFormatters::API::requestOut().string(instant),
                  QStringLiteral("2024-03-05T14:07:00+11:00"));
        EXPECT_EQ(OrvelDateFormatters::API::trackingTimestampOut().string(instant),
                  QStringLiteral("2024-03-05T14:07:45+11:00"));
    }
    // The same locales do change what a display formatter writes, so the check above can fail.
    ScopedLocale arabic{QLocale(QStringLiteral("ar_EG"))};
    EXPECT_NE(DateFormatter::display(QStringLiteral("yyyy"), melbourne).string(instant),
              QStringLiteral("2024"));
}

TEST(ClockTexts, UseTheGivenZoneAndLowerCaseMarkers) {
    ScopedLocale english{QLocale(QLocale::English, QLocale::Australia)};
    struct Case {
        QDateTime instant;
        const char* hmm;
        const char* parking;
    };
    // Midnight and noon are both 12 on the 12-hour clock and differ in the marker alone; the
    // parking form counts 00 to 23 with two digits.
    const Case cases[] = {
        {inMelbourne(2024, 3, 5, 14, 5), "2:05pm", "14:05"},
        {inMelbourne(2024, 3, 5, 9, 30), "9:30am", "09:30"},
        {inMelbourne(2024, 3, 5, 0, 10), "12:10am", "00:10"},
        {inMelbourne(2024, 3, 5, 0, 0), "12:00am", "00:00"},
        {inMelbourne(2024, 3, 5, 12, 0), "12:00pm", "12:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrvelDateFormatters::Output::timeOutHmm(c.instant, melbourne), QLatin1String(c.hmm));
        EXPECT_EQ(OrvelDateFormatters::Output::timeOut(c.instant, melbourne), QLatin1String(c.hmm));
        EXPECT_EQ(OrvelDateFormatters::Output::timeParkingOut(c.instant, melbourne),
                  QLatin1String(c.parking));
    }
    EXPECT_EQ(OrvelDateFormatters::Output::dateTimeParkingOut(inMelbourne(2024, 3, 5, 14, 5), melbourne),
              QStringLiteral("5 Mar 14:05"));
    // The zone passed in decides the clock time: 14:05 in Melbourne is 3:05am in UTC.
    EXPECT_EQ(OrvelDateFormatters::Output::timeOut(inMelbourne(2024, 3, 5, 14, 5), QTimeZone::utc()),
              QStringLiteral("3:05am"));
}

TEST(ClockTexts, RelativeDateAddsTheDayWhenNotTodayOnTheDevice) {
    ScopedLocale english{QLocale(QLocale::English, QLocale::Australia)};
    // Passed in rather than read from the clock, so "today" is 5 March whenever the test runs.
    const QDateTime now = inMelbourne(2024, 3, 5, 10, 0);
    EXPECT_EQ(
        OrvelDateFormatters::Output::relativeTimeDateOutput(inMelbourne(2024, 3, 5, 8, 0), melbourne, now),
        QStringLiteral("8:00am"));
    EXPECT_EQ(
        OrvelDateFormatters::Output::relativeTimeDateOutput(inMelbourne(2024, 3, 6, 0, 0), melbourne, now),
        QStringLiteral("12:00am, Wed Mar 6"));
    // The day is judged in the device's zone (Melbourne: tomorrow), the text written in the given
    // one (UTC: still 5 March).
    EXPECT_EQ(OrvelDateFormatters::Output::relativeTimeDateOutput(inMelbourne(2024, 3, 6, 9, 0),
                                                                  QTimeZone::utc(), now),
              QStringLiteral("10:00pm, Tue Mar 5"));
}

TEST(Durations, HoursAndMinutesFromMinutes) {
    // Exactly 1 takes the singular and 0 the plural; zero minutes are left out after whole hours,
    // so 120 is "2 hrs".
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 mins"}, {1, "1 min"},       {45, "45 mins"},       {59, "59 mins"},
        {60, "1 hr"},  {61, "1 hr 1 min"}, {125, "2 hrs 5 mins"}, {120, "2 hrs"},
    };
    for (const auto& [minutes, expected] : cases)
        EXPECT_EQ(DurationFormatter::formatAsHoursMins(minutes), QLatin1String(expected)) << minutes;
}

TEST(Durations, RemainingTimeFromSeconds) {
    // Seconds are cut to whole minutes, so 150 gives 2, but 30, 59 and even -5 show as 1 min.
    // Whole hours keep a blank after "hr", and the unit has no plural here.
    const std::pair<qint64, const char*> cases[] = {
        {30, "1 min"},   {59, "1 min"},        {150, "2 min"},  {3599, "59 min"},
        {3600, "1 hr "}, {3660, "1 hr 1 min"}, {7200, "2 hr "}, {-5, "1 min"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(DurationFormatter::convertToHM(seconds), QLatin1String(expected)) << seconds;
}

TEST(Distances, CleanDistance) {
    ScopedLocale english{QLocale(QLocale::English, QLocale::Australia)};
    // Below 1000 metres the number is written as it is, with a negative one as 0. Below 100 km one
    // decimal is rounded, halves up, and a zero decimal dropped: 1049 gives 1.0, shown as 1, and
    // 1250 gives 1.3. From 100 km on the rest is cut, so 100999 stays 100.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 m"},
        {-3, "0 m"},
        {1, "1 m"},
        {999, "999 m"},
        {1000, "1 km"},
        {1049, "1 km"},
        {1234, "1.2 km"},
        {1250, "1.3 km"},
        {99949, "99.9 km"},
        {99950, "100 km"},
        {100000, "100 km"},
        {100999, "100 km"},
        {1234567, "1,234 km"},
    };
    for (const auto& [meters, expected] : cases)
        EXPECT_EQ(DistanceFormatter::formatCleanDistance(meters), QLatin1String(expected)) << meters;
    EXPECT_EQ(DistanceFormatter::formatCleanDistance(std::numeric_limits<qint64>::max()),
              QStringLiteral("9,223,372,036,854,775 km"));
}

TEST(Distances, LargeDistancesAreGroupedByTheTravellersLocale) {
    ScopedLocale german{QLocale(QLocale::German, QLocale::Germany)};
    // The point groups thousands here: this is 1234 km, while the next line's is a decimal point.
    EXPECT_EQ(DistanceFormatter::formatCleanDistance(1234567), QStringLiteral("1.234 km"));
    EXPECT_EQ(DistanceFormatter::formatCleanDistance(1234), QStringLiteral("1.2 km")); // fixed format
}

TEST(Distances, DistanceWithChosenDecimals) {
    struct Case {
        double meters;
        int digits;
        const char* expected;
    };
    // The unit is chosen before rounding, so 999.6 with no decimals is "1000m", not "1km". A digit
    // count of -1 acts like 0.
    const Case cases[] = {
        {850.0, 1, "850.0m"},  {1234.0, 1, "1.2km"}, {999.6, 0, "1000m"},
        {1000.0, 2, "1.00km"}, {1234.0, -1, "1km"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toDistanceString(c.meters, c.digits), QLatin1String(c.expected))
            << c.meters << " " << c.digits;
}

TEST(Prices, CentsOnlyWhenThePriceHasAFraction) {
    // The fraction test looks at the price, not at the rounded text: 1.001 has one, so it shows
    // "$1.00". Thousands are grouped in the whole form alone, as 1234 and 1234.5 show.
    const std::pair<float, const char*> cases[] = {
        {2.5f, "$2.50"},       {0.05f, "$0.05"},  {3.0f, "$3"},   {0.0f, "$0"},           {1234.0f, "$1,234"},
        {1234.5f, "$1234.50"}, {1.001f, "$1.00"}, {12.0f, "$12"}, {1e8f, "$100,000,000"}, {-2.5f, "$-2.50"},
    };
    for (const auto& [price, expected] : cases)
        EXPECT_EQ(OrvelStringFormatters::Output::getPriceString(price), QString::fromUtf8(expected)) << price;
}

TEST(PhoneNumbers, TypedMobileNumbersBecomeInternational) {
    // Blanks, tabs, line feeds and hyphens are removed, and a leading 0 gives way to +61. A number
    // that already starts with +61 is kept, even with a 0 after it; an empty one becomes the bare
    // prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"0412 345 678", "+61412345678"},
        {"+61 412-345-678", "+61412345678"},
        {"412345678", "+61412345678"},
        {"61412345678", "+6161412345678"},
        {"", "+61"},
        {"+610412345678", "+610412345678"},
        {"04\t12  345\n678", "+61412345678"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(PhoneNumberFormatter::formatAsAUPhoneNumber(QString::fromUtf8(typed)),
                  QLatin1String(expected))
            << typed;
}

TEST(PhoneNumbers, DisplayNumbersInNationalFormOrTidied) {
    // National and international spellings of one number end in the same text, and words that hold
    // no number come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"0391234567", "(03) 9123 4567"},
        {"+61 3 9123 4567", "(03) 9123 4567"},
        {"13PARKING", "13 PARKING"},
        {"+6113PARKING", "13 PARKING"},
        {"13 PARKING", "13  PARKING"},
        {"1300 Parking", "1300 Parking PARKING"},
        {"Ask at reception", "Ask at reception"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(
            PhoneNumberFormatter::formatDisplayPhoneNumber(QString::fromUtf8(text), QStringLiteral("AU")),
            QLatin1String(expected))
            << text;
}

TEST(PhoneNumbers, TheRegionFollowsTheDeviceLocale) {
    {
        ScopedLocale german{QLocale(QLocale::German, QLocale::Germany)};
        EXPECT_EQ(PhoneNumberFormatter::defaultPhoneRegion(), QStringLiteral("DE"));
    }
    // The C locale belongs to no country, so the region falls back to AU.
    ScopedLocale c{QLocale::c()};
    EXPECT_EQ(PhoneNumberFormatter::defaultPhoneRegion(), QStringLiteral("AU"));
}
