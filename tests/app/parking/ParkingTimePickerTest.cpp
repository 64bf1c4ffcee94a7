// The parking time picker's working copy: the arrival held to now, the 30-minute minimum stay,
// the allowed range over 7 calendar days, the now button and the write-back on done.
#include "app/parking/ParkingSearchTimePickerState.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"

#include "ParkingTestTimes.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <memory>

using namespace orvel;
using namespace orvel::parkingtest;
using Side = ParkingDateTimeSelectionType;

namespace {

// Drives ParkingSearchTimePickerState over a ParkingTimeStore and a fake clock, so that "now"
// moves when a test moves it. A test opens the picker on the window, edits it by writing
// pickerDate, stepping or calling now(), and reads the effect in tmpArrivingDate and
// tmpLeavingDate. The window keeps its own dates until done() writes the pair back, and done()
// reads the clock again first. The clock and window are fresh for each test, starting at 10:00 to
// 10:30 on 12 March, while the device zone and the default locale outlive a test and have to be
// put back.
class ParkingTimePicker : public ::testing::Test {
protected:
    void SetUp() override { setDeviceTimeZone(sydney); }
    // Also undoes the UTC zone that some tests set in their own bodies, even when an assertion has
    // failed.
    void TearDown() override { setDeviceTimeZone(QTimeZone()); }

    // Opens the picker on the window as the map screen does: showing and editing the arrival.
    std::unique_ptr<ParkingSearchTimePickerState> open() {
        // The first date is the one shown in the picker, followed by the arrival and the
        // departure; the shown date has to match the side passed last.
        auto state = std::make_unique<ParkingSearchTimePickerState>(
            window.startDate.get(), window.startDate.get(), window.endDate.get(), Side::arriving);
        // The picker is given a plain pointer, so the window must outlive it: here a fixture
        // member outlives the test's local picker.
        state->setWindow(&window);
        return state;
    }

    // Declared before the window, which takes its start from this clock while it is being
    // constructed.
    FakeClock clock{at(3, 12, 10, 0)};
    ParkingTimeStore window{clock};
};

} // namespace

TEST_F(ParkingTimePicker, NothingReachesTheWindowBeforeDone) {
    auto state = open();
    state->pickerDate = at(3, 12, 14, 0);
    EXPECT_EQ(state->tmpArrivingDate.get(), at(3, 12, 14, 0));
    // The old departure, 10:30, now lies before the arrival, so it moves to 14:00 plus the
    // 30-minute minimum.
    EXPECT_EQ(state->tmpLeavingDate.get(), at(3, 12, 14, 30));
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 0));
    EXPECT_EQ(window.endDate.get(), at(3, 12, 10, 30));
    state.reset(); // closed without done
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 0));
}

TEST_F(ParkingTimePicker, LaterArrivalPushesTheDepartureButNotThePickedDate) {
    window.endDate = at(3, 12, 10, 45);
    auto state = open();
    state->pickerDate = at(3, 12, 10, 40);
    EXPECT_EQ(state->tmpArrivingDate.get(), at(3, 12, 10, 40));
    // 10:40 to 10:45 would be a stay of 5 minutes, so the departure becomes 10:40 plus 30 minutes.
    EXPECT_EQ(state->tmpLeavingDate.get(), at(3, 12, 11, 10));
    // Moving the departure must not write back into the shown date, which still belongs to the
    // arrival.
    EXPECT_EQ(state->pickerDate.get(), at(3, 12, 10, 40));
    state->done();
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 40));
    EXPECT_EQ(window.endDate.get(), at(3, 12, 11, 10));
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking today from 10:40 to 11:10"));
}

TEST_F(ParkingTimePicker, MinimumStayIsThirtyWholeMinutes) {
    struct Case {
        qint64 stayMs;
        qint64 expectedSeconds;
    };
    // One stay exactly at the minimum, one a second short, one a tenth of a second short, a
    // departure a minute before the arrival, and a two-hour stay that must be left alone.
    for (const Case& c : {Case{1'800'000, 1800}, Case{1'799'000, 1800}, Case{1'799'900, 1800},
                          Case{-60'000, 1800}, Case{7'200'000, 7200}}) {
        SCOPED_TRACE(c.stayMs);
        auto state = open();
        // An edit of pickerDate goes to the selected side, so the side is chosen before the date
        // is written.
        state->selectSide(Side::leaving);
        state->pickerDate = state->tmpArrivingDate.get().addMSecs(c.stayMs);
        // The division drops the milliseconds: a stay of 1,799,900 ms left unstretched would give
        // 1799 and fail.
        EXPECT_EQ(state->tmpArrivingDate.get().msecsTo(state->tmpLeavingDate.get()) / 1000,
                  c.expectedSeconds);
    }
}

TEST_F(ParkingTimePicker, ArrivalInThePastBecomesNow) {
    // The window started 20 minutes ago; done at once moves the start to the moment of done.
    clock.set(at(3, 12, 10, 20));
    auto state = open();
    EXPECT_EQ(state->tmpArrivingDate.get(), at(3, 12, 10, 0)); // no rule at opening
    clock.set(at(3, 12, 10, 21));
    state->done();
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 21));
    EXPECT_EQ(window.endDate.get(), at(3, 12, 10, 51)); // 10:30 was too close: stretched
}

TEST_F(ParkingTimePicker, ArrivalInThePastKeepsALaterDeparture) {
    window.endDate = at(3, 12, 12, 0);
    clock.set(at(3, 12, 10, 20));
    auto state = open();
    state->done();
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 20));
    // From 10:20 to 12:00 is 100 minutes, well above the minimum, so moving the start leaves the
    // end alone.
    EXPECT_EQ(window.endDate.get(), at(3, 12, 12, 0));
}

TEST_F(ParkingTimePicker, SidesShowTheirOwnDateAndRange) {
    window.endDate = at(3, 12, 12, 0);
    auto state = open();
    EXPECT_EQ(state->minimumDate(), at(3, 12, 10, 0));
    EXPECT_EQ(state->maximumDate(), at(3, 12 + 7, 10, 0));
    state->selectSide(Side::leaving);
    EXPECT_EQ(state->pickerDate.get(), at(3, 12, 12, 0));
    // The earliest departure is the 10:00 arrival plus the minimum stay, and the latest is
    // likewise 30 minutes beyond the arrival's limit.
    EXPECT_EQ(state->minimumDate(), at(3, 12, 10, 30));
    EXPECT_EQ(state->maximumDate(), at(3, 19, 10, 30));
    // Choosing the same side again changes nothing.
    state->selectSide(Side::leaving);
    EXPECT_EQ(state->tmpArrivingDate.get(), at(3, 12, 10, 0));
    EXPECT_EQ(state->tmpLeavingDate.get(), at(3, 12, 12, 0));
    state->selectSide(Side::arriving);
    EXPECT_EQ(state->pickerDate.get(), at(3, 12, 10, 0));
}

TEST_F(ParkingTimePicker, RangeIsSevenCalendarDaysAcrossDaylightSaving) {
    // Clocks go back an hour on 7 April: 7 calendar days are 169 hours here.
    clock.set(at(4, 3, 9, 0));
    // The fixture's window was made on 12 March; a new one is needed to start at the clock's new
    // time.
    ParkingTimeStore autumn(clock);
    ParkingSearchTimePickerState state(autumn.startDate.get(), autumn.startDate.get(), autumn.endDate.get(),
                                       Side::arriving);
    state.setWindow(&autumn);
    EXPECT_EQ(state.maximumDate(), at(4, 10, 9, 0));
    EXPECT_EQ(state.minimumDate().secsTo(state.maximumDate()), 169 * 3600);
}

// A desktop kept on UTC: the picker's days are still the region's, so a day step across the start
// of daylight saving (Melbourne, 6 October 2024, 02:00 becomes 03:00) keeps the wall-clock time
// and the range ends seven of the region's calendar days later.
TEST_F(ParkingTimePicker, DayStepsFollowTheRegionsCalendarOnAUtcDesktop) {
    setDeviceTimeZone(QTimeZone::utc());
    const QTimeZone melbourne("Australia/Melbourne");
    const auto local = [&](int day, int hour) {
        return QDateTime(QDate(2024, 10, day), QTime(hour, 0), melbourne);
    };
    clock.set(local(5, 10));
    ParkingTimeStore spring(clock);
    ParkingSearchTimePickerState state(spring.startDate.get(), spring.startDate.get(), spring.endDate.get(),
                                       Side::arriving);
    state.setWindow(&spring);
    EXPECT_EQ(state.maximumDate(), local(12, 10));
    // The region loses an hour on 6 October, so its seven days last 167 hours.
    EXPECT_EQ(state.minimumDate().secsTo(state.maximumDate()), (7 * 24 - 1) * 3600);
    // The arguments are days, hours and minutes. From 10:00 to 10:00 here is 23 real hours; adding
    // 24 would show 11:00.
    state.stepPickerDate(1, 0, 0);
    EXPECT_EQ(state.pickerDate.get(), local(6, 10));
    EXPECT_EQ(state.pickerDayText(), QStringLiteral("Sun 6 Oct"));
    EXPECT_EQ(state.pickerMinuteText(), QStringLiteral("00"));
    state.stepPickerDate(-1, 0, 0);
    EXPECT_EQ(state.pickerDate.get(), local(5, 10));
}

TEST_F(ParkingTimePicker, StepsStayInsideTheRange) {
    auto state = open();
    state->stepPickerDate(0, 0, -15); // before now
    EXPECT_EQ(state->pickerDate.get(), at(3, 12, 10, 0));
    state->stepPickerDate(1, 2, 5);
    EXPECT_EQ(state->pickerDate.get(), at(3, 13, 12, 5));
    // The departure was still 10:30 on the 12th, before the new arrival, so it follows to 12:05
    // plus 30 minutes.
    EXPECT_EQ(state->tmpLeavingDate.get(), at(3, 13, 12, 35));
    state->stepPickerDate(30, 0, 0);
    // The limit is an instant and not just a day: the overshoot lands on 10:00, the end of the
    // range, and loses the 12:05 time.
    EXPECT_EQ(state->pickerDate.get(), at(3, 19, 10, 0));
}

TEST_F(ParkingTimePicker, NowThenDoneGivesHalfAnHourFromDone) {
    auto state = open();
    state->pickerDate = at(3, 13, 9, 0);
    state->selectSide(Side::leaving);
    clock.set(at(3, 12, 10, 5));
    state->now();
    EXPECT_EQ(state->tmpDateSelectionType.get(), Side::arriving);
    EXPECT_EQ(state->pickerDate.get(), at(3, 12, 10, 5));
    EXPECT_EQ(state->tmpArrivingDate.get(), at(3, 12, 10, 5));
    // The departure had been pushed to 09:30 on the 13th; now() brings it back to half an hour,
    // where merely moving the arrival would have kept the later departure.
    EXPECT_EQ(state->tmpLeavingDate.get(), at(3, 12, 10, 35));
    clock.set(at(3, 12, 10, 6, 30));
    state->done();
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 6, 30));
    // Done comes 90 seconds after now(), so the start moves to 10:06:30; 10:35 would leave 28 and
    // a half minutes and is stretched.
    EXPECT_EQ(window.endDate.get(), at(3, 12, 10, 36, 30));
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking now for 30 min"));
}

TEST_F(ParkingTimePicker, DoneWritesTheStartBeforeTheEnd) {
    auto state = open();
    state->pickerDate = at(3, 12, 15, 0);
    std::vector<std::pair<QDateTime, QDateTime>> seen;
    auto token = window.startDate.publisher().sink(
        [&](const QDateTime& start) { seen.emplace_back(start, window.endDate.get()); });
    state->done();
    ASSERT_EQ(seen.size(), 2u); // the current value, then the write
    EXPECT_EQ(seen[1].first, at(3, 12, 15, 0));
    // The end is still the old one while the start's observers run, which shows that it is written
    // second.
    EXPECT_EQ(seen[1].second, at(3, 12, 10, 30));
    EXPECT_EQ(window.endDate.get(), at(3, 12, 15, 30));
}

// The picker's clock follows the traveller's locale (12-hour with its day-half, or 24-hour) and
// reads the region's zone, not the device's.
TEST_F(ParkingTimePicker, ClockFollowsTheLocaleInTheRegionsZone) {
    // 14:05 in Sydney is 03:05 in UTC, so reading the device's zone would give the wrong hour.
    setDeviceTimeZone(QTimeZone::utc());
    const QLocale before;
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        bool twelveHour;
        const char* hour;
        const char* meridiem;
    };
    for (const Case& c : {Case{QLocale::English, QLocale::UnitedStates, true, "2", "PM"},
                          Case{QLocale::English, QLocale::UnitedKingdom, false, "14", ""},
                          Case{QLocale::German, QLocale::Germany, false, "14", ""}}) {
        QLocale::setDefault(QLocale(c.language, c.territory));
        SCOPED_TRACE(QLocale().name().toStdString());
        auto state = open();
        state->pickerDate = at(3, 12, 14, 5);
        EXPECT_EQ(state->twelveHour(), c.twelveHour);
        EXPECT_EQ(state->pickerHourText(), QString::fromLatin1(c.hour));
        EXPECT_EQ(state->pickerMinuteText(), QStringLiteral("05"));
        EXPECT_EQ(state->pickerMeridiemText(), QString::fromLatin1(c.meridiem));
    }
    // The default locale belongs to the whole process and TearDown resets only the zone. The
    // loop's checks are EXPECTs, so a failed one still reaches this line.
    QLocale::setDefault(before);
}
