/*
 * Checks the two kinds of date formatter and the calendar arithmetic beside them. Wire formatters
 * must write and read the same text whatever the process locale is, while display formatters
 * follow the traveller's locale. Reading gives either an instant in the formatter's zone or an
 * error holding the rejected text. The calendar cases work in Melbourne time, where days begin at
 * another instant than in UTC and some days have 23 or 25 hours. Locale and device zone are
 * process-wide, so a test that changes them has to put them back.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace orvel {
namespace {

// At +10:00 in May and +11:00 in January, so the cases below meet both offsets.
const QTimeZone melbourne("Australia/Melbourne");
const QTimeZone utc = QTimeZone::utc();

QDateTime utcTime(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Sets the process defaults a traveller's device would have (Qt and ICU), restoring them after.
class TravellerLocale {
public:
    // The old defaults are copied in the initializer list, before the body replaces them. Qt and
    // ICU each keep a default of their own, so both have to be changed.
    explicit TravellerLocale(const char* name) : m_qt(QLocale()), m_icu(icu::Locale::getDefault()) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~TravellerLocale() {
        QLocale::setDefault(m_qt);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_icu, status);
    }

private:
    QLocale m_qt;
    icu::Locale m_icu;
};

struct WireCase {
    const char* pattern;
    QTimeZone zone;
    QDateTime instant;
    const char* text;
};

// The instants are in UTC and the texts in the case's zone: 08:15 in St John's at -03:30 is 04:45,
// and 20:00 on Monday 1 May is already Tuesday in Melbourne. The "00" in two patterns is literal
// text, so 42 seconds are written as 00.
const WireCase wireCases[] = {
    {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", utc, utcTime(2023, 5, 1, 8, 15, 42), "2023-05-01T08:15:42Z"},
    {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", melbourne, utcTime(2023, 5, 1, 8, 15, 42), "2023-05-01T18:15:42+10:00"},
    {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", melbourne, utcTime(2023, 1, 1, 8, 15, 42), "2023-01-01T19:15:42+11:00"},
    {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", QTimeZone("America/St_Johns"), utcTime(2023, 1, 1, 8, 15),
     "2023-01-01T04:45:00-03:30"},
    {"yyyy-MM-dd'T'HH:mm:00ZZZZZ", melbourne, utcTime(2023, 5, 1, 8, 15, 42), "2023-05-01T18:15:00+10:00"},
    {"yyyy-MM-dd'T'HH:mm:00ZZZZZ", utc, utcTime(2023, 5, 1, 23, 59, 59), "2023-05-01T23:59:00Z"},
    {"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ", utc, utcTime(2023, 5, 1, 8, 15, 42, 7), "2023-05-01T08:15:42.007Z"},
    {"yyyy-MM-dd HH:mm:ss Z", utc, utcTime(2023, 5, 1, 8, 15), "2023-05-01 08:15:00 +0000"},
    {"EEE MMM d", melbourne, utcTime(2023, 5, 1, 20, 0), "Tue May 2"},
    {"h:mma", melbourne, utcTime(2023, 5, 1, 7, 7), "5:07PM"},
    {"HH:mm", QTimeZone(3600), utcTime(2023, 5, 1, 7, 7), "08:07"},
};

TEST(DateFormatterTest, WireTextsAreTheSameUnderAnyTravellerLocale) {
    // These locales differ in more than names: ar_EG and fa_IR have their own digits, and the Thai
    // calendar calls 2023 the year 2566. None of that may reach a wire text.
    for (const char* locale : {"en_US_POSIX", "de_DE", "ar_EG", "th_TH", "fa_IR"}) {
        TravellerLocale traveller(locale);
        for (const auto& c : wireCases) {
            SCOPED_TRACE(std::string(locale) + " " + c.pattern);
            const auto formatter = DateFormatter::wire(QString::fromLatin1(c.pattern), c.zone);
            EXPECT_EQ(formatter.string(c.instant), QString::fromLatin1(c.text));
            const auto parsed = formatter.date(QString::fromLatin1(c.text));
            ASSERT_TRUE(parsed);
            // Full dates read back the minute they wrote (":00" patterns drop the seconds).
            if (formatter.pattern().startsWith(QLatin1String("yyyy"))) {
                // Patterns without a year read back as a day in 1970 and are left out of this
                // comparison. Dividing by 60 drops the seconds, so 08:15:42 and 08:15:00 count as
                // equal.
                EXPECT_EQ(parsed.value().toSecsSinceEpoch() / 60, c.instant.toSecsSinceEpoch() / 60)
                    << parsed.value().toString(Qt::ISODate).toStdString();
            }
        }
    }
}

TEST(DateFormatterTest, DisplayTextsFollowTheTravellersLocale) {
    // 17:07 on a Monday in Melbourne.
    const QDateTime instant = utcTime(2023, 5, 1, 7, 7);
    const struct {
        const char* locale;
        const char* pattern;
        const char* text;
    } cases[] = {
        {"en_AU", "d MMM HH:mm", "1 May 17:07"},
        {"de_DE", "EEE d MMM", "Mo. 1 Mai"},
        {"fr_FR", "EEE", "lun."},
        {"ar_EG", "HH:mm", "\u0661\u0667:\u0660\u0667"}, // the locale's own digits on screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const auto formatter = DateFormatter::display(QString::fromLatin1(c.pattern), melbourne,
                                                      QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(formatter.string(instant), QString::fromUtf8(c.text));
    }
    // The device locale is the default.
    TravellerLocale traveller("de_DE");
    EXPECT_EQ(DateFormatter::display(QStringLiteral("MMMM"), melbourne).string(instant),
              QStringLiteral("Mai"));
}

TEST(DateFormatterTest, AmPmSymbolsAreReplaceable) {
    const auto formatter = DateFormatter::wire(QStringLiteral("h:mma"), melbourne)
                               .withAmPmSymbols(QStringLiteral("am"), QStringLiteral("pm"));
    // In Melbourne these instants are 17:07, 12:00, 00:00 on 2 May and 08:30 on 2 May; both twelve
    // o'clocks are here because the 12-hour form writes them alike but for the marker.
    const struct {
        QDateTime instant;
        const char* text;
    } cases[] = {
        {utcTime(2023, 5, 1, 7, 7), "5:07pm"},
        {utcTime(2023, 5, 1, 2, 0), "12:00pm"},  // noon
        {utcTime(2023, 5, 1, 14, 0), "12:00am"}, // midnight
        {utcTime(2023, 5, 1, 22, 30), "8:30am"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.string(c.instant), QString::fromLatin1(c.text));
    // The replaced symbols also apply to reading: "pm" turns 5:07 into 17:07.
    EXPECT_EQ(formatter.date(u"5:07pm").value().time(), QTime(17, 7));
    // The plain formatter (no replaced symbols) still writes the locale's markers.
    EXPECT_EQ(DateFormatter::wire(QStringLiteral("h:mma"), melbourne).string(cases[0].instant),
              QStringLiteral("5:07PM"));
}

TEST(DateFormatterTest, ParsingIsStrictAndReportsErrors) {
    // No zone is given, and none is needed to find the instant, since the pattern demands an
    // offset in the text: 18:15 at +10:00 and 03:15 at -05:00 are both 08:15 UTC.
    const auto iso = DateFormatter::wire(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"));
    const struct {
        const char* text;
        std::optional<QDateTime> instant;
    } cases[] = {
        {"2023-05-01T08:15:00Z", utcTime(2023, 5, 1, 8, 15)},
        {"2023-05-01T18:15:00+10:00", utcTime(2023, 5, 1, 8, 15)},
        {"2023-05-01T03:15:00-05:00", utcTime(2023, 5, 1, 8, 15)},
        {"2023-05-01T08:15:00", std::nullopt},           // no offset
        {"2023-05-01T08:15:00.123Z", std::nullopt},      // fractional seconds
        {"2023-05-01T08:15:00Z trailing", std::nullopt}, // text after the date
        {"2023-02-30T08:15:00Z", std::nullopt},          // no 30 February
        {"2023-05-01T24:15:00Z", std::nullopt},
        {"2023-05-01 08:15:00Z", std::nullopt},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa3-05-01T08:15:00Z",
         std::nullopt}, // Arabic digits are not wire digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = iso.date(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.ok(), c.instant.has_value());
        // The EXPECT above does not stop the test on a mismatch, so both sides are checked before
        // their values are read.
        if (parsed && c.instant) {
            EXPECT_EQ(parsed.value(), *c.instant);
        }
        if (!parsed) {
            // The error carries the input unchanged, also when it is empty or not ASCII.
            EXPECT_EQ(parsed.error().text, QString::fromUtf8(c.text));
        }
    }
}

TEST(DateFormatterTest, OffsetsWithoutColonAndFractionDigits) {
    // Decided forms: "ZZZZZ" also reads "+hhmm" (lenient offset parsing);
    // "S" reads any number of fraction digits; "Z" reads "+hhmm", "+hh:mm" and "Z".
    const auto iso = DateFormatter::wire(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"));
    // A failed parse becomes an invalid QDateTime here, which fails the comparison instead of
    // reading a value that is not there.
    EXPECT_EQ(iso.date(u"2023-05-01T18:15:00+1000").valueOr({}), utcTime(2023, 5, 1, 8, 15));
    const auto eta = DateFormatter::wire(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SZ"), melbourne);
    // The digits are a decimal fraction of a second, not a number of milliseconds: ".5" is 500 ms
    // and ".1" is 100 ms, while ".123" is 123 ms.
    const struct {
        const char* text;
        QDateTime instant;
    } cases[] = {
        {"2023-05-01T18:15:00.5+1000", utcTime(2023, 5, 1, 8, 15, 0, 500)},
        {"2023-05-01T18:15:00.123+1000", utcTime(2023, 5, 1, 8, 15, 0, 123)},
        {"2023-05-01T18:15:00.1+10:00", utcTime(2023, 5, 1, 8, 15, 0, 100)},
        {"2023-05-01T08:15:00.0Z", utcTime(2023, 5, 1, 8, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = eta.date(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed.value(), c.instant);
    }
}

TEST(DateFormatterTest, ParsedInstantsCarryTheFormattersZone) {
    const auto parsed = DateFormatter::wire(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"), melbourne)
                            .date(u"2023-05-01T08:15:00Z");
    ASSERT_TRUE(parsed);
    // The offset in the text only fixes the instant. The result is expressed in the formatter's
    // zone, so 08:15Z comes back as 18:15 in Melbourne.
    EXPECT_EQ(parsed.value().timeZone(), melbourne);
    EXPECT_EQ(parsed.value().time(), QTime(18, 15));
    // Fields missing from the pattern take 1970-01-01 values in the zone.
    const auto time = DateFormatter::wire(QStringLiteral("HH:mm:ss"), melbourne).date(u"02:10:05");
    ASSERT_TRUE(time);
    EXPECT_EQ(time.value().date(), QDate(1970, 1, 1));
    EXPECT_EQ(time.value().time(), QTime(2, 10, 5));
    // The text lacks the seconds the pattern asks for; that is an error, not a time with zero
    // seconds.
    EXPECT_FALSE(DateFormatter::wire(QStringLiteral("HH:mm:ss"), melbourne).date(u"2:10"));
}

TEST(DateFormatterTest, InvalidInputsGiveEmptyTextsNotCrashes) {
    EXPECT_EQ(DateFormatter::wire(QStringLiteral("yyyy")).string(QDateTime()), QString());
    // A letter that is no pattern field makes a bad pattern: nothing is written and nothing parses.
    const auto bad = DateFormatter::wire(QStringLiteral("yyyy-MM-dd jj"));
    EXPECT_EQ(bad.string(utcTime(2023, 5, 1, 0, 0)), QString());
    EXPECT_FALSE(bad.date(u"2023-05-01 jj"));
}

TEST(DateFormatterTest, DateDescriptionIsUtcWithoutFraction) {
    // 18:15:00.999 in Melbourne is 08:15:00.999 UTC; the fraction is cut off, not rounded up to
    // the next second.
    EXPECT_EQ(dateDescription(QDateTime(QDate(2023, 5, 1), QTime(18, 15, 0, 999), melbourne)),
              QStringLiteral("2023-05-01 08:15:00 +0000"));
}

TEST(DateFormatterTest, DeviceZoneIsReplaceable) {
    // Applies to the whole process. The display formatter below names no zone and so takes this
    // one.
    setDeviceTimeZone(melbourne);
    EXPECT_EQ(deviceTimeZone(), melbourne);
    EXPECT_EQ(DateFormatter::display(QStringLiteral("HH:mm")).string(utcTime(2023, 5, 1, 7, 7)),
              QStringLiteral("17:07"));
    // An invalid zone brings back the system's own. Without this reset, later tests in the same
    // process would run in Melbourne time.
    setDeviceTimeZone(QTimeZone());
    EXPECT_EQ(deviceTimeZone(), QTimeZone::systemTimeZone());
}

TEST(CalendarTest, DaysAndMinutesInTheZone) {
    const Calendar calendar(melbourne);
    const QDateTime lateEvening = utcTime(2023, 5, 1, 13, 30); // 23:30 in Melbourne
    // 00:30 on 2 May in Melbourne: an hour after the other instant and on the next day there, but
    // on the same day in UTC.
    const QDateTime afterMidnight = utcTime(2023, 5, 1, 14, 30);
    EXPECT_FALSE(calendar.isDate(lateEvening, afterMidnight, Calendar::Granularity::Day));
    EXPECT_TRUE(Calendar(utc).isDate(lateEvening, afterMidnight, Calendar::Granularity::Day));
    // What counts is the minute on the clock, not the distance: these are 58 seconds apart and
    // match, while the next pair is one second apart and does not.
    EXPECT_TRUE(calendar.isDate(utcTime(2023, 5, 1, 7, 7, 1), utcTime(2023, 5, 1, 7, 7, 59),
                                Calendar::Granularity::Minute));
    EXPECT_FALSE(calendar.isDate(utcTime(2023, 5, 1, 7, 7, 59), utcTime(2023, 5, 1, 7, 8),
                                 Calendar::Granularity::Minute));
    EXPECT_EQ(calendar.startOfDay(lateEvening), QDateTime(QDate(2023, 5, 1), QTime(0, 0), melbourne));
    // Weekdays count from Sunday as 1, unlike QDate::dayOfWeek, where Monday is 1. The same
    // instant is still Monday, 2, in UTC.
    EXPECT_EQ(calendar.weekday(afterMidnight), 3); // Tuesday in Melbourne
    EXPECT_EQ(Calendar(utc).weekday(afterMidnight), 2);
    EXPECT_EQ(calendar.weekday(utcTime(2023, 4, 30, 0, 0)), 1); // Sunday
    EXPECT_EQ(calendar.addingMinutes(lateEvening, 30), utcTime(2023, 5, 1, 14, 0));
}

TEST(CalendarTest, AddingDaysKeepsTheWallClockAcrossDaylightSaving) {
    const Calendar calendar(melbourne);
    // Adding days moves the date and keeps the local time, so seven days from 28 September span
    // 167 hours, not 168. A time that the change skips moves on by the hour: 16:30 UTC is 03:30 at
    // +11:00. Of the two 02:30s on 2 April, the first is still at +11:00, which makes it 15:30
    // UTC.
    const struct {
        QDateTime from;
        int days;
        QDateTime to;
    } cases[] = {
        // Clocks go forward at 02:00 on 1 October 2023 (+10 to +11).
        {QDateTime(QDate(2023, 9, 28), QTime(9, 0), melbourne), 7,
         QDateTime(QDate(2023, 10, 5), QTime(9, 0), melbourne)},
        {QDateTime(QDate(2023, 9, 30), QTime(2, 30), melbourne), 1,
         utcTime(2023, 9, 30, 16, 30)}, // 02:30 skipped: 03:30
        // Clocks go back at 03:00 on 2 April 2023; 02:30 happens twice, the first one is taken.
        {QDateTime(QDate(2023, 4, 1), QTime(2, 30), melbourne), 1, utcTime(2023, 4, 1, 15, 30)},
        {QDateTime(QDate(2023, 5, 8), QTime(23, 59), melbourne), -7,
         QDateTime(QDate(2023, 5, 1), QTime(23, 59), melbourne)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        const QDateTime result = calendar.addingDays(c.from, c.days);
        // Compared as instants, because the local time alone cannot tell the two 02:30s apart.
        EXPECT_EQ(result.toMSecsSinceEpoch(), c.to.toMSecsSinceEpoch())
            << result.toString(Qt::ISODate).toStdString();
    }
    // The given instant is 16:00 at +11:00, but that day's midnight was still at +10:00, hence
    // 14:00 UTC; using the afternoon's offset would give 13:00.
    EXPECT_EQ(calendar.startOfDay(utcTime(2023, 10, 1, 5, 0)), utcTime(2023, 9, 30, 14, 0));
}

} // namespace
} // namespace orvel
