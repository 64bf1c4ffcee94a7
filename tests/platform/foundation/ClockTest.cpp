/*
 * Checks how the fake clock keeps time and emits minute ticks, and which texts are accepted as a
 * test run's start. With a scheduler, clock and scheduler move together, whichever of them is
 * advanced, and the ticks are scheduled work; without one, the clock works out the crossed minutes
 * itself. Most cases begin at 08:14:30, half a minute before a boundary.
 */
#include "platform/foundation/Clock.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

const QDateTime start(QDate(2023, 5, 1), QTime(8, 14, 30), Qt::UTC);

TEST(ClockTest, FakeClockOnAVirtualSchedulerMovesWithItAndTicksOnMinuteBoundaries) {
    rx::VirtualScheduler scheduler;
    FakeClock clock(start, &scheduler);
    std::vector<QDateTime> ticks;
    QObject::connect(&clock, &Clock::minuteTick, [&] { ticks.push_back(clock.now()); });

    // The first boundary, 08:15:00, is 30 seconds away, so 29 seconds stop just short of it.
    scheduler.advanceBy(29s);
    EXPECT_EQ(clock.now(), start.addSecs(29));
    EXPECT_TRUE(ticks.empty());
    scheduler.advanceBy(1s);
    // The second before this reached 08:15; two more minutes add 08:16 and 08:17, giving three
    // ticks and 150 seconds in all.
    clock.advance(2min); // advances the scheduler too
    EXPECT_EQ(clock.now(), start.addSecs(150));
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0], QDateTime(QDate(2023, 5, 1), QTime(8, 15), Qt::UTC));
    EXPECT_EQ(ticks[2], QDateTime(QDate(2023, 5, 1), QTime(8, 17), Qt::UTC));
}

TEST(ClockTest, FakeClockSetRealignsTheTicks) {
    rx::VirtualScheduler scheduler;
    FakeClock clock(start, &scheduler);
    QSignalSpy ticks(&clock, &Clock::minuteTick);
    // From 09:00:50 the next boundary is 10 seconds off. A tick still timed from the old start
    // would come after 30 seconds.
    clock.set(QDateTime(QDate(2023, 5, 1), QTime(9, 0, 50), Qt::UTC));
    scheduler.advanceBy(9s);
    EXPECT_EQ(ticks.count(), 0);
    scheduler.advanceBy(1s);
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2023, 5, 1), QTime(9, 1), Qt::UTC));
}

TEST(ClockTest, FakeClockWithoutSchedulerTicksPerMinuteCrossed) {
    FakeClock clock(start);
    QSignalSpy ticks(&clock, &Clock::minuteTick);
    clock.advance(20s);
    EXPECT_EQ(ticks.count(), 0);
    clock.advance(10s);
    EXPECT_EQ(ticks.count(), 1);
    // Goes from 08:15 to 08:20 and crosses five boundaries in one step; each gets its own tick, so
    // the count rises from 1 to 6.
    clock.advance(5min);
    EXPECT_EQ(ticks.count(), 6);
    // Setting the clock back is a jump, not time passing, so no tick is emitted.
    clock.set(start);
    EXPECT_EQ(clock.now(), start);
    EXPECT_EQ(ticks.count(), 6);
}

TEST(ClockTest, DroppingTheClockCancelsItsTicks) {
    rx::VirtualScheduler scheduler;
    {
        FakeClock clock(start, &scheduler);
        EXPECT_EQ(scheduler.pendingCount(), 1u);
    }
    // A tick left in the scheduler would later call into a destroyed clock.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A test run's start instant is a date and time with seconds and its offset, nothing looser: a
// time without an offset would be read in each machine's own zone.
TEST(ClockTest, ATestRunsStartInstantNeedsItsSecondsAndOffset) {
    // The accepted texts name this one instant: 10:00 at +11:00 and 19:00 at -04:00 are both 23:00
    // UTC on 3 March.
    const QDateTime wednesdayMorning(QDate(2026, 3, 3), QTime(23, 0), Qt::UTC);
    const struct {
        const char* text;
        std::optional<QDateTime> start;
    } cases[] = {
        {"2026-03-04T10:00:00+11:00", wednesdayMorning},
        {"2026-03-03T23:00:00Z", wednesdayMorning},
        {"2026-03-03T19:00:00-04:00", wednesdayMorning},
        {"2026-03-04T10:00+11:00", std::nullopt},
        {"2026-03-04T10:00:00+1100", std::nullopt},
        {"2026-03-04T10:00:00", std::nullopt},
        {"2026-03-04 10:00:00+11:00", std::nullopt},
        {"2026-02-30T10:00:00+11:00", std::nullopt},
        {"2026-03-04T10:00:00.5+11:00", std::nullopt},
        {"2026-03-04", std::nullopt},
        {"1772578800", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = SystemClock::parseTestClockStart(QString::fromLatin1(c.text));
        ASSERT_EQ(parsed.has_value(), c.start.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.start->toMSecsSinceEpoch()) << c.text;
        }
    }
}

} // namespace
} // namespace orvel
