// The parking time window: its start, its summary line across midnight, several days and a
// daylight-saving change, and the rate box's copy.
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"

#include "ParkingTestTimes.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace orvel;
using namespace orvel::parkingtest;

namespace {

// Every calendar test of the summary runs in the Sydney zone, as the device would.
class ParkingTimeWindow : public ::testing::Test {
protected:
    void SetUp() override { setDeviceTimeZone(sydney); }
    void TearDown() override { setDeviceTimeZone(QTimeZone()); }
};

} // namespace

TEST_F(ParkingTimeWindow, StartsAsHalfAnHourFromNow) {
    FakeClock clock(at(3, 12, 10, 0));
    ParkingTimeStore window(clock);
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 0));
    EXPECT_EQ(window.startDate.get().secsTo(window.endDate.get()), 1800);
    EXPECT_EQ(window.tmpStartDate.get(), window.startDate.get());
    EXPECT_EQ(window.tmpEndDate.get(), window.endDate.get());
    EXPECT_EQ(window.parkingTimeType.get(), ParkingTimeType::oneHrFromNow);
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking now for 30 min"));
    EXPECT_EQ(window.parkingTimeList.size(), 6);
    EXPECT_EQ(window.dateSelectionType.get(), ParkingDateTimeSelectionType::arriving);
}

TEST_F(ParkingTimeWindow, StartedJustBeforeMidnightReadsWithDates) {
    FakeClock clock(at(3, 12, 23, 45));
    ParkingTimeStore window(clock);
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking from 12 Mar 23:45 to 13 Mar 00:15"));
}

TEST_F(ParkingTimeWindow, SummaryFollowsTheRulesOfTheWindow) {
    struct Case {
        const char* name;
        QDateTime now;
        QDateTime start;
        QDateTime end;
        const char* expected;
    };
    const Case cases[] = {
        {"now, 30 min", at(3, 12, 10, 4, 59), at(3, 12, 10, 4, 0), at(3, 12, 10, 34, 0),
         "Parking now for 30 min"},
        {"now, 45 min", at(3, 12, 10, 4), at(3, 12, 10, 4), at(3, 12, 10, 49), "Parking now for 45 min"},
        {"now, 3599 s", at(3, 12, 10, 4), at(3, 12, 10, 4), at(3, 12, 11, 3, 59), "Parking now for 59 min"},
        {"now, exactly an hour", at(3, 12, 10, 4), at(3, 12, 10, 4), at(3, 12, 11, 4),
         "Parking now for 1 hour"},
        {"now, 3601 s", at(3, 12, 10, 4), at(3, 12, 10, 4), at(3, 12, 11, 4, 1),
         "Parking today from 10:04 to 11:04"},
        {"now, two hours", at(3, 12, 10, 4), at(3, 12, 10, 4), at(3, 12, 12, 4),
         "Parking today from 10:04 to 12:04"},
        // 10:04:59 and 10:05:00 lie in different minutes.
        {"next minute", at(3, 12, 10, 4, 59), at(3, 12, 10, 5), at(3, 12, 10, 35),
         "Parking today from 10:05 to 10:35"},
        {"a minute ago", at(3, 12, 10, 5), at(3, 12, 10, 4), at(3, 12, 10, 34),
         "Parking today from 10:04 to 10:34"},
        {"ends before it starts", at(3, 12, 10, 4), at(3, 12, 10, 4), at(3, 12, 9, 0),
         "Parking now for 0 min"},
        {"across midnight", at(3, 12, 22, 0), at(3, 12, 23, 30), at(3, 13, 0, 30),
         "Parking from 12 Mar 23:30 to 13 Mar 00:30"},
        {"tomorrow, short", at(3, 12, 10, 0), at(3, 13, 10, 0), at(3, 13, 10, 30),
         "Parking from 13 Mar 10:00 to 13 Mar 10:30"},
        {"several days", at(3, 12, 10, 0), at(3, 12, 10, 0), at(3, 15, 18, 0),
         "Parking from 12 Mar 10:00 to 15 Mar 18:00"},
        {"new year", at(12, 31, 23, 0), at(12, 31, 23, 40),
         QDateTime(QDate(2025, 1, 1), QTime(0, 10), sydney), "Parking from 31 Dec 23:40 to 1 Jan 00:10"},
        // Clocks go back from 03:00 to 02:00 on 7 April: 90 real minutes end at 02:00 on the wall.
        {"daylight saving ends", at(4, 7, 1, 30), at(4, 7, 1, 30), at(4, 7, 1, 30).addSecs(5400),
         "Parking today from 01:30 to 02:00"},
        {"an hour across the change", at(4, 7, 2, 30), at(4, 7, 2, 30), at(4, 7, 2, 30).addSecs(3600),
         "Parking now for 1 hour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parkingTimeRangeText(c.start, c.end, c.now), QString::fromUtf8(c.expected));
    }
}

// The summary is the region's (Melbourne here) whatever zone the desktop keeps: "today", the
// clock texts and the dates, across the start of daylight saving on 6 October 2024 (02:00
// becomes 03:00) and across a UTC midnight that is mid-morning in the region.
TEST_F(ParkingTimeWindow, SummaryUsesTheRegionsZoneOnAUtcDesktop) {
    setDeviceTimeZone(QTimeZone::utc());
    const QTimeZone melbourne("Australia/Melbourne");
    const auto local = [&](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute), melbourne);
    };
    struct Case {
        const char* name;
        QDateTime start;
        qint64 seconds;
        const char* expected;
    };
    const Case cases[] = {
        {"two real hours over the change", local(10, 6, 1, 30), 7200, "Parking today from 01:30 to 04:30"},
        {"an hour over the change", local(10, 6, 1, 30), 3600, "Parking now for 1 hour"},
        {"UTC midnight inside the window", local(4, 7, 9, 0), 7200, "Parking today from 09:00 to 11:00"},
        {"region's midnight inside the window", local(10, 5, 23, 30), 3600,
         "Parking from 5 Oct 23:30 to 6 Oct 00:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parkingTimeRangeText(c.start, c.start.addSecs(c.seconds), c.start),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(ParkingTimeWindow, WritesUpdateSummaryThenCopy) {
    FakeClock clock(at(3, 12, 10, 0));
    ParkingTimeStore window(clock);
    // An observer of the start sees the summary of the new start with the old end, while the
    // copy still holds the old start; the end's write then leaves the summary of the final pair.
    QStringList seen;
    auto token = window.startDate.publisher().sink([&](const QDateTime&) {
        seen.append(window.parkingTimeRange.get() + QStringLiteral(" | ") +
                    window.tmpStartDate.get().toTimeZone(sydney).time().toString(QStringLiteral("HH:mm")));
    });
    window.startDate = at(3, 12, 10, 40);
    window.endDate = at(3, 12, 11, 10);
    EXPECT_EQ(seen.back(), QStringLiteral("Parking today from 10:40 to 10:30 | 10:00"));
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking today from 10:40 to 11:10"));
    EXPECT_EQ(window.tmpStartDate.get(), at(3, 12, 10, 40));
    EXPECT_EQ(window.tmpEndDate.get(), at(3, 12, 11, 10));

    // The rate box's copy moves alone; the reset brings it back.
    window.tmpStartDate = at(3, 12, 12, 0);
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 40));
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking today from 10:40 to 11:10"));
    window.resetTmpParkingTime();
    EXPECT_EQ(window.tmpStartDate.get(), at(3, 12, 10, 40));

    // A preset carries no window.
    window.parkingTimeType = ParkingTimeType::allDay;
    EXPECT_EQ(window.startDate.get(), at(3, 12, 10, 40));
    EXPECT_EQ(window.endDate.get(), at(3, 12, 11, 10));
}

TEST_F(ParkingTimeWindow, SummaryIsNotRecomputedAsTimePasses) {
    FakeClock clock(at(3, 12, 10, 0));
    ParkingTimeStore window(clock);
    clock.advance(std::chrono::minutes(5));
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking now for 30 min"));
    // The next write reads the clock again: the start now lies five minutes back.
    window.endDate = window.endDate.get();
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking today from 10:00 to 10:30"));
}

TEST(ParkingTimeTypes, RawValuesRoundTrip) {
    for (const char* raw :
         {"oneHrFromNow", "twoHrsFromNow", "threeHrsFromNow", "fourHrsForNow", "allDay", "setTimesDay"}) {
        const auto type = parkingTimeTypeFromRaw(QString::fromLatin1(raw));
        ASSERT_TRUE(type.has_value()) << raw;
        EXPECT_EQ(toRaw(*type), QString::fromLatin1(raw));
    }
    EXPECT_EQ(parkingTimeTypeFromRaw(u"fourHrsFromNow"), std::nullopt);
    EXPECT_EQ(parkingTimeTypeFromRaw(u""), std::nullopt);
}

TEST(ParkingRequestTime, OffsetSignsAreSafeInAQuery) {
    const QDateTime instant(QDate(2024, 5, 1), QTime(9, 30, 42), QTimeZone("Australia/Brisbane"));
    EXPECT_EQ(parkingRequestTimeText(instant, QTimeZone("Australia/Brisbane")),
              QStringLiteral("2024-05-01T09:30:00%2b10:00"));
    EXPECT_EQ(parkingRequestTimeText(instant, QTimeZone::utc()), QStringLiteral("2024-04-30T23:30:00Z"));
    EXPECT_EQ(parkingRequestTimeText(instant, QTimeZone("America/Bogota")),
              QStringLiteral("2024-04-30T18:30:00-05:00"));
}
