// Opening status of a car park for a parking window, in the car parks' own zone, whatever the
// device's locale and zone (the tests run under a German locale in Europe/Berlin).
#include "ModelTestSupport.h"

#include "app/common/Bundle.h"
#include "app/model/OpeningHoursStatus.h"

#include <QJsonObject>

namespace orvel {
// A status reads as its name in a failure message.
void PrintTo(OpenTimeStatus status, std::ostream* os) {
    *os << toRaw(status).toStdString();
}
} // namespace orvel

using namespace orvel;
using S = OpenTimeStatus;

namespace {

QDateTime mel(int day, int hour, int minute) {
    // March 2024: the 4th is a Monday.
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone("Australia/Melbourne"));
}

std::vector<OpeningHour>
hours(std::initializer_list<std::tuple<OpeningHourType, const char*, const char*>> list) {
    std::vector<OpeningHour> result;
    for (const auto& [type, open, close] : list)
        result.push_back(OpeningHour{type, Hour{QString::fromLatin1(open), QString::fromLatin1(close)}});
    return result;
}

using T = OpeningHourType;
const std::vector<OpeningHour> kWeekdays = hours({{T::mon, "07:00", "19:00"},
                                                  {T::tue, "07:00", "19:00"},
                                                  {T::wed, "07:00", "19:00"},
                                                  {T::thu, "07:00", "19:00"},
                                                  {T::fri, "07:00", "19:00"},
                                                  {T::sat, "08:00", "18:00"}});

struct Case {
    const char* what;
    std::vector<OpeningHour> hours;
    QDateTime start;
    QDateTime end;
    QDateTime now;
    S expected;
};

TEST(OpeningHours, StatusForAWindow) {
    const QDateTime tuesday6 = mel(5, 6, 0);
    auto withFriday = kWeekdays;
    withFriday[4] = OpeningHour{T::fri, Hour{"22:00", "06:00"}};
    const auto midnightMonday = hours({{T::mon, "07:00", "00:00"}});
    const auto midnightMondayTuesday = hours({{T::mon, "07:00", "00:00"}, {T::tue, "00:00", "05:00"}});
    const auto allWeekend =
        hours({{T::fri, "00:00", "00:00"}, {T::sat, "00:00", "00:00"}, {T::sun, "00:00", "00:00"}});
    const auto weekendWithSaturday =
        hours({{T::fri, "00:00", "00:00"}, {T::sat, "08:00", "18:00"}, {T::sun, "00:00", "00:00"}});
    const auto noSunday = hours({{T::mon, "00:00", "00:00"}, {T::sat, "00:00", "00:00"}});
    const auto allDayMonday = hours({{T::mon, "00:00", "00:00"}, {T::tue, "07:00", "19:00"}});

    const Case cases[] = {
        {"next Tuesday mid-morning", kWeekdays, mel(12, 10, 0), mel(12, 12, 0), tuesday6, S::open},
        {"today, 20 minutes before closing", kWeekdays, mel(5, 18, 40), mel(5, 19, 10), mel(5, 18, 40),
         S::closes_soon},
        {"today, exactly 30 minutes before closing", kWeekdays, mel(5, 18, 30), mel(5, 19, 0), mel(5, 18, 30),
         S::open},
        {"today, after closing", kWeekdays, mel(5, 19, 5), mel(5, 19, 35), mel(5, 19, 5), S::closed},
        {"today, later window judged at its start, not now", kWeekdays, mel(5, 10, 0), mel(5, 12, 0),
         tuesday6, S::open},
        {"a day other than today, window past closing", kWeekdays, mel(12, 18, 0), mel(12, 23, 0), tuesday6,
         S::closed},
        {"Sunday has no entry", kWeekdays, mel(10, 10, 0), mel(10, 11, 0), tuesday6, S::closed},
        {"overnight Friday, evening part", withFriday, mel(8, 23, 0), mel(8, 23, 30), tuesday6, S::open},
        {"overnight Friday, morning part", withFriday, mel(8, 5, 0), mel(8, 5, 30), tuesday6, S::open},
        {"overnight Friday, midday", withFriday, mel(8, 12, 0), mel(8, 13, 0), tuesday6, S::closed},
        {"Monday to midnight, late", midnightMonday, mel(11, 23, 0), mel(11, 23, 30), tuesday6, S::open},
        {"Monday to midnight, early", midnightMonday, mel(11, 3, 0), mel(11, 4, 0), tuesday6, S::closed},
        {"today Monday, last minutes", midnightMonday, mel(4, 23, 0), mel(4, 23, 59), mel(4, 23, 45),
         S::closes_soon},
        {"today Monday, works on into Tuesday", midnightMondayTuesday, mel(4, 23, 0), mel(4, 23, 59),
         mel(4, 23, 45), S::open},
        {"all-day entry in its last half hour", allWeekend, mel(8, 23, 40), mel(8, 23, 59), mel(8, 23, 40),
         S::open},
        {"all-day today, the next day opening later", allDayMonday, mel(4, 23, 40), mel(4, 23, 59),
         mel(4, 23, 40), S::open},
        {"all-day today, a window past its midnight", allDayMonday, mel(4, 23, 40), mel(5, 0, 10),
         mel(4, 23, 40), S::closes_soon},
        {"Friday evening to Saturday morning", kWeekdays, mel(8, 18, 0), mel(9, 9, 0), tuesday6, S::closed},
        {"all-day weekend", allWeekend, mel(8, 18, 0), mel(10, 10, 0), tuesday6, S::open},
        {"weekend with a Saturday walked over", weekendWithSaturday, mel(8, 18, 0), mel(10, 10, 0), tuesday6,
         S::closed},
        {"a day without an entry is walked over", noSunday, mel(9, 20, 0), mel(11, 8, 0), tuesday6,
         S::closed},
        {"window ending before it starts", kWeekdays, mel(12, 10, 0), mel(11, 10, 0), tuesday6, S::closed},
        {"no opening hours", {}, mel(12, 10, 0), mel(12, 11, 0), tuesday6, S::closed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openTimeStatus(c.start, c.end, c.hours, c.now), c.expected) << c.what;
}

QDateTime utc(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC);
}

std::vector<OpeningHour> everyDay(const char* open, const char* close) {
    std::vector<OpeningHour> result;
    for (int day = 0; day < 7; ++day)
        result.push_back(
            OpeningHour{static_cast<T>(day), Hour{QString::fromLatin1(open), QString::fromLatin1(close)}});
    return result;
}

// A window is open when it lies inside one stretch of open time: an overnight entry runs on into
// the next day's early hours, a closing at midnight into an opening at midnight, whole days into
// their neighbours. Closes-soon counts real minutes to the stretch's end, also over a clock change.
TEST(OpeningHours, StretchesOfOpenTimeAcrossMidnight) {
    const auto nightly = everyDay("18:00", "02:00");
    const auto fridayNight = hours({{T::fri, "18:00", "02:00"}, {T::sat, "10:00", "16:00"}});
    const auto fridayIntoSaturday = hours({{T::fri, "22:00", "06:00"}, {T::sat, "06:00", "12:00"}});
    const auto chain =
        hours({{T::mon, "07:00", "00:00"}, {T::tue, "00:00", "00:00"}, {T::wed, "00:00", "05:00"}});
    const auto roundTheClock = everyDay("00:00", "00:00");
    const auto toTwentyFour = everyDay("00:00", "24:00");
    const auto nightlyToThree = everyDay("22:00", "03:00");
    const QDateTime monday6 = mel(4, 6, 0);

    const Case cases[] = {
        // Every night, 6pm to 2am (Tuesday the 5th into Wednesday the 6th).
        {"every night, a window across midnight", nightly, mel(5, 23, 21), mel(6, 1, 54), mel(5, 23, 21),
         S::open},
        {"every night, the default window at 23:30", nightly, mel(5, 23, 30), mel(6, 0, 0), mel(5, 23, 30),
         S::open},
        {"every night, the default window after midnight", nightly, mel(6, 0, 30), mel(6, 1, 0),
         mel(6, 0, 30), S::open},
        {"every night, 20 minutes before the stretch ends", nightly, mel(6, 1, 40), mel(6, 2, 10),
         mel(6, 1, 40), S::closes_soon},
        {"every night, a window under way since the evening before", nightly, mel(5, 23, 0), mel(6, 2, 0),
         mel(6, 1, 45), S::closes_soon},
        {"every night, a window under way since the evening before, early on", nightly, mel(5, 23, 0),
         mel(6, 2, 0), mel(6, 0, 15), S::open},
        {"every night, a window past the stretch's end", nightly, mel(12, 23, 30), mel(13, 2, 30), monday6,
         S::closed},
        {"every night, a window over two nights", nightly, mel(12, 23, 30), mel(13, 23, 30), monday6,
         S::closed},
        {"every night, the afternoon", nightly, mel(12, 14, 0), mel(12, 15, 0), monday6, S::closed},
        // Only Friday night (the 8th), and Saturday daytime.
        {"Friday night, across midnight", fridayNight, mel(8, 23, 30), mel(9, 1, 0), monday6, S::open},
        {"Friday night, Saturday's early hours", fridayNight, mel(9, 1, 0), mel(9, 1, 30), monday6, S::open},
        {"Friday night, Saturday after it closed", fridayNight, mel(9, 3, 0), mel(9, 3, 30), monday6,
         S::closed},
        {"Friday night, Thursday has no entry", fridayNight, mel(7, 23, 30), mel(8, 0, 30), monday6,
         S::closed},
        {"Friday night into Saturday daytime", fridayIntoSaturday, mel(8, 23, 0), mel(9, 11, 0), monday6,
         S::open},
        {"Friday night past Saturday's closing", fridayIntoSaturday, mel(8, 23, 0), mel(9, 13, 0), monday6,
         S::closed},
        // Monday to midnight, Tuesday whole, Wednesday from midnight to 5am.
        {"a midnight chain over three days", chain, mel(4, 22, 0), mel(6, 4, 0), monday6, S::open},
        {"a midnight chain, past its end", chain, mel(4, 22, 0), mel(6, 6, 0), monday6, S::closed},
        {"a midnight chain, late Monday today", chain, mel(4, 23, 45), mel(5, 0, 15), mel(4, 23, 45),
         S::open},
        {"a midnight chain, 20 minutes before its end", chain, mel(6, 4, 40), mel(6, 5, 10), mel(6, 4, 40),
         S::closes_soon},
        {"24-hour days, a window over three days", roundTheClock, mel(5, 22, 0), mel(8, 10, 0), mel(5, 22, 0),
         S::open},
        {"24-hour days to 24:00, late tonight", toTwentyFour, mel(5, 23, 40), mel(6, 0, 10), mel(5, 23, 40),
         S::open},
        // Daylight saving ends on Sunday 7 April at 3am (back to 2am) and begins on Sunday 6 October at
        // 2am (on to 3am). 02:40 on 7 April, the first time round, is 80 minutes before 3am.
        {"clock goes back, a window across midnight", nightly, mel(6, 23, 30), mel(7, 1, 45), mel(6, 23, 30),
         S::open},
        {"clock goes back, 80 real minutes before 3am", nightlyToThree, utc(4, 6, 15, 40), utc(4, 6, 16, 10),
         utc(4, 6, 15, 40), S::open},
        // 01:45 on 6 October is 15 real minutes before the clock jumps past 3am.
        {"clock goes forward, 15 real minutes before 3am", nightlyToThree, utc(10, 5, 15, 45),
         utc(10, 5, 16, 15), utc(10, 5, 15, 45), S::closes_soon},
        {"clock goes forward, a window across midnight", nightly, utc(10, 5, 13, 30), utc(10, 5, 15, 30),
         utc(10, 5, 13, 30), S::open},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openTimeStatus(c.start, c.end, c.hours, c.now), c.expected) << c.what;
}

QDateTime utc2026(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

// On the nights the clocks change, the time left to a closing is counted to the first moment the
// wall clock reaches it: a closing in the hour skipped in October comes at the jump, a closing in
// the hour repeated in April on its first pass (or its second, once that pass has begun).
TEST(OpeningHours, ClosingOnDaylightSavingNights) {
    const QTimeZone melbourne("Australia/Melbourne");
    // Sunday 5 April 2026, 3am (UTC+11) goes back to 2am (UTC+10); Sunday 4 October 2026, 2am
    // (UTC+10) goes on to 3am (UTC+11).
    const QTimeZone::OffsetData april = melbourne.nextTransition(utc2026(4, 1, 0, 0));
    ASSERT_EQ(april.atUtc, utc2026(4, 4, 16, 0));
    ASSERT_EQ(april.offsetFromUtc, 10 * 3600);
    const QTimeZone::OffsetData october = melbourne.nextTransition(utc2026(10, 1, 0, 0));
    ASSERT_EQ(october.atUtc, utc2026(10, 3, 16, 0));
    ASSERT_EQ(october.offsetFromUtc, 11 * 3600);

    const auto toTwo = everyDay("18:00", "02:00");
    const auto toHalfPastTwo = everyDay("18:00", "02:30");
    struct DstCase {
        const char* what;
        const std::vector<OpeningHour>& hours;
        QDateTime now; // the default window: from now, for half an hour
        S expected;
    };
    const DstCase cases[] = {
        // October: the wall clock never shows 2:00 to 2:59; 00:00 is 14:00 UTC.
        {"October, 2am, 89 minutes before", toTwo, utc2026(10, 3, 14, 31), S::open},
        {"October, 2am, 31 minutes before", toTwo, utc2026(10, 3, 15, 29), S::open},
        {"October, 2am, 29 minutes before", toTwo, utc2026(10, 3, 15, 31), S::closes_soon},
        {"October, 2:30am, 35 minutes before the jump", toHalfPastTwo, utc2026(10, 3, 15, 25), S::open},
        {"October, 2:30am, 25 minutes before the jump", toHalfPastTwo, utc2026(10, 3, 15, 35),
         S::closes_soon},
        // April: the wall clock shows 2:00 to 2:59 twice; 00:00 is 13:00 UTC, the second 2:00 16:00.
        {"April, 2am, 31 minutes before", toTwo, utc2026(4, 4, 14, 29), S::open},
        {"April, 2am, 29 minutes before its first pass", toTwo, utc2026(4, 4, 14, 31), S::closes_soon},
        {"April, 2:30am, 40 minutes before its first pass", toHalfPastTwo, utc2026(4, 4, 14, 50), S::open},
        {"April, 2:30am, 20 minutes before its first pass", toHalfPastTwo, utc2026(4, 4, 15, 10),
         S::closes_soon},
        {"April, 2:30am, 20 minutes before its second pass", toHalfPastTwo, utc2026(4, 4, 16, 10),
         S::closes_soon},
    };
    for (const DstCase& c : cases)
        EXPECT_EQ(openTimeStatus(c.now, c.now.addSecs(30 * 60), c.hours, c.now, melbourne), c.expected)
            << c.what;
}

TEST(OpeningHours, TodaysEntryFallsBackToTheFirst) {
    EXPECT_EQ(startParkingDateWorkingHours(mel(10, 12, 0), kWeekdays)->openingHourType, T::mon);
    EXPECT_EQ(startParkingDateWorkingHours(mel(9, 12, 0), kWeekdays)->openingHourType, T::sat);
    // Late Monday in Melbourne is still Monday morning in Berlin: the car park's zone decides.
    EXPECT_EQ(startParkingDateWorkingHours(mel(4, 23, 0), kWeekdays)->openingHourType, T::mon);
    EXPECT_FALSE(startParkingDateWorkingHours(mel(4, 23, 0), {}).has_value());
}

TEST(OpeningHours, TimeTexts) {
    const std::pair<const char*, double> minutes[] = {{"07:30", 450},
                                                      {"24:00", 1440},
                                                      {"0730", 0},
                                                      {"ab:15", 15},
                                                      {" 7 : 30 ", 450},
                                                      {"+7:05", 425},
                                                      // A sign after a sign is not a number.
                                                      {"+-1:00", 0},
                                                      {"7:+-30", 420},
                                                      {"0000000000000000000007:1.5", 421.5},
                                                      {"7:30:15", 450},
                                                      {"\t07:30\n", 450}};
    for (const auto& [text, expected] : minutes)
        EXPECT_EQ(toDoubleHHmm(QString::fromLatin1(text)), expected) << text;
    const std::pair<const char*, const char*> twelveHour[] = {
        {"07:30", "7:30am"},  {"00:15", "12:15am"}, {"12:05", "12:05pm"}, {"18:45", "6:45pm"},
        {" 09:00", "9:00am"}, {"24:00", "12:00am"}, {"x:00", "x:00"}};
    for (const auto& [text, expected] : twelveHour)
        EXPECT_EQ(tohhmma(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

} // namespace

TEST(OpeningHours, HoursAreReadInTheFlavoursRegion) {
    EXPECT_EQ(regionTimeZone(APP_FLAVOUR::zelvi).id(), QByteArray("Australia/Sydney"));
    EXPECT_EQ(regionTimeZone(APP_FLAVOUR::orvel).id(), QByteArray("Australia/Melbourne"));
    EXPECT_EQ(regionTimeZone(APP_FLAVOUR::pell).id(), QByteArray("Australia/Melbourne"));
    EXPECT_EQ(regionTimeZone(std::nullopt).id(), QByteArray("Australia/Melbourne"));
    const auto previous = Bundle::main();
    Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "zelvi"}}));
    EXPECT_EQ(openingHoursTimeZone().id(), QByteArray("Australia/Sydney"));
    Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "orvel"}}));
    EXPECT_EQ(openingHoursTimeZone().id(), QByteArray("Australia/Melbourne"));
    Bundle::setMainForTesting(previous);
}
