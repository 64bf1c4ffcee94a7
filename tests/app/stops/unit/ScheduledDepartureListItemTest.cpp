/*
 * Drives single departure rows on virtual time and checks the texts and flags they publish. A row
 * is built from a departure, its route, its disruptions and the moment of receipt, and then
 * re-arms itself on the scheduler, so advancing the scheduler is what changes its title and
 * subtitle. The tests cover the states from a clock time through minutes and "now" to "departed",
 * the delay between ticks, early and late labels, equality between polls, and the release of the
 * tick when a row is destroyed.
 */
#include "StopsFixtures.h"

#include "app/common/DurationFormatter.h"
#include "app/common/LocalizedString.h"
#include "app/stops/ScheduledDepartureListItem.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

QString mins(qint64 n) {
    return LocalizedString::countedText(QStringLiteral("shared_mins"), n);
}

// Owns one row together with the virtual time it runs on. The time is declared before the item so
// that it is destroyed after it: the row's pending tick has to be withdrawn from a scheduler that
// still exists.
struct Row {
    VirtualTime time;
    std::unique_ptr<ScheduledDepartureListItem> item;

    explicit Row(const ScheduledDeparture& d, std::vector<Disruption> disruptions = {}) {
        item = std::make_unique<ScheduledDepartureListItem>(d, route(d.routeId), std::move(disruptions),
                                                            time.clock.now(), time.scheduler, time.clock);
    }
    QString title() const { return item->departingInTimeTitle.get(); }
    QString subtitle() const { return item->departingInTimeSubtitle.get(); }
};

TEST(ScheduledDepartureListItem, CountdownStates) {
    const QString now = capitalized(LocalizedString::Shared::now());
    const QString departed = LocalizedString::Departure::departed();
    struct Case {
        qint64 inSec;
        QString title, subtitle;
        bool hasDeparted, departingNow, departingLater;
    };
    // Seconds are cut to whole minutes towards zero, so 125 s reads 2 and -185 s reads 3 minutes
    // ago. From 0 to 59 s the row says "now", and from -1 to -59 s it says "departed" with no
    // subtitle, because no whole minute has passed yet.
    const Case cases[] = {
        {0, now, "", false, true, false},
        {59, now, "", false, true, false},
        {60, "1", mins(1), false, false, false},
        {125, "2", mins(2), false, false, false},
        {3599, "59", mins(59), false, false, false},
        {-1, departed, "", true, false, false},
        {-59, departed, "", true, false, false},
        {-60, departed, "1 " + mins(1) + " " + LocalizedString::Shared::ago(), true, false, false},
        {-185, departed, "3 " + mins(3) + " " + LocalizedString::Shared::ago(), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inSec);
        Row row(departure("d", "r", c.inSec));
        EXPECT_EQ(row.title(), c.title);
        EXPECT_EQ(row.subtitle(), c.subtitle);
        EXPECT_EQ(row.item->hasDeparted.get(), c.hasDeparted);
        EXPECT_EQ(row.item->departingNow.get(), c.departingNow);
        EXPECT_EQ(row.item->departingLater.get(), c.departingLater);
    }
}

TEST(ScheduledDepartureListItem, ExtremeCountsSaturateInsteadOfWrapping) {
    const QString departed = LocalizedString::Departure::departed();
    const qint64 lowest = std::numeric_limits<qint64>::min();
    // |lowest| / 60, written out: the row must not wrap round into a clock time.
    const QString lowestMinutes = QStringLiteral("153722867280912930");
    struct Case {
        qint64 inSec;
        QString title, subtitle;
        bool hasDeparted, departingLater;
    };
    // The highest count is far beyond an hour, so the row shows its clock time. The lowest has no
    // positive counterpart in 64 bits, and subtracting elapsed time from it would overflow, so its
    // minute count has to stay put.
    const Case cases[] = {
        {std::numeric_limits<qint64>::max(), "10:00", "am", false, true},
        {lowest, departed,
         lowestMinutes + " " + mins(153722867280912930) + " " + LocalizedString::Shared::ago(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inSec);
        ScheduledDeparture d = departure("d", "r", 0);
        // Only the count is made extreme. The departure is built for 0 s, so its own time stays
        // 10:00am, which is the title expected for the highest count.
        d.departingInSec = c.inSec;
        Row row(d);
        // Ticks an hour on: the elapsed time pushes the lowest counts past the 64-bit range.
        for (int minute = 0; minute < 60; ++minute) {
            EXPECT_EQ(row.title(), c.title);
            EXPECT_EQ(row.subtitle(), c.subtitle);
            EXPECT_EQ(row.item->hasDeparted.get(), c.hasDeparted);
            EXPECT_EQ(row.item->departingLater.get(), c.departingLater);
            EXPECT_FALSE(row.item->departingNow.get());
            row.time.scheduler.advanceBy(60s);
        }
    }
}

// The switch to minutes lies exactly at 3600 s: that value still gives the clock time, split into
// title and marker, while 3599 s gives 59 minutes.
TEST(ScheduledDepartureListItem, AnHourAwayShowsTheClockTimeWithItsMarker) {
    // 10:00 + 3600 s = 11:00am in the stop's zone.
    Row row(departure("d", "r", 3600));
    EXPECT_EQ(row.item->estimatedDepartureTime, QStringLiteral("11:00am"));
    EXPECT_EQ(row.title(), QStringLiteral("11:00"));
    EXPECT_EQ(row.subtitle(), QStringLiteral("am"));
    EXPECT_TRUE(row.item->departingLater.get());
    // One second later the row counts minutes.
    row.time.scheduler.advanceBy(1s);
    EXPECT_EQ(row.title(), QStringLiteral("59"));
    EXPECT_FALSE(row.item->departingLater.get());
}

// Follows one row through its states without rebuilding it, so a tick armed for the wrong moment
// shows up as a stale title.
TEST(ScheduledDepartureListItem, TicksFallWhereTheDisplayedMinuteChanges) {
    Row row(departure("d", "r", 125));
    EXPECT_EQ(row.title(), "2");
    // 125 s left: the next tick is after 5 s (at 120 s), still "2"; then after 1 s it reads 1.
    row.time.scheduler.advanceBy(4s);
    EXPECT_EQ(row.title(), "2");
    row.time.scheduler.advanceBy(2s); // 119 s left
    EXPECT_EQ(row.title(), "1");
    row.time.scheduler.advanceBy(60s); // 59 s left
    EXPECT_EQ(row.title(), capitalized(LocalizedString::Shared::now()));
    EXPECT_TRUE(row.item->departingNow.get());
    row.time.scheduler.advanceBy(60s); // 1 s past
    EXPECT_EQ(row.title(), LocalizedString::Departure::departed());
    EXPECT_EQ(row.subtitle(), QString());
    row.time.scheduler.advanceBy(59s); // 60 s past
    EXPECT_EQ(row.subtitle(), "1 " + mins(1) + " " + LocalizedString::Shared::ago());
    EXPECT_TRUE(row.item->hasDeparted.get());
}

// A tick lands where the text can change. Above zero that is the next multiple of 60, or one
// second on when already at a multiple: 125 waits 5 s to reach 120, and 120 waits 1 s to reach
// 119. After departure it is the next full minute past: -1 waits 59 s and -60 waits 60 s. No delay
// here is zero, which would re-arm the tick at the same instant.
TEST(ScheduledDepartureListItem, NextTickDelays) {
    const std::pair<qint64, qint64> cases[] = {{125, 5}, {120, 1}, {60, 1},   {59, 59},
                                               {0, 1},   {-1, 59}, {-60, 60}, {-61, 59}};
    for (const auto& [remaining, delay] : cases)
        EXPECT_EQ(ScheduledDepartureListItem::secondsToNextTick(remaining), delay) << remaining;
}

// Lateness is also cut to whole minutes towards zero, so 59 s either way counts as on schedule.
// The label carries the size without a sign: -90 s becomes 1 minute early, and 3900 s becomes 65
// minutes delayed.
TEST(ScheduledDepartureListItem, EarlyOrDelayedByWholeMinutes) {
    struct Case {
        qint64 lateSec;
        OnSchedule kind;
        QString label;
    };
    const Case cases[] = {
        {0, OnSchedule::onSchedule, ""},
        {59, OnSchedule::onSchedule, ""},
        {-59, OnSchedule::onSchedule, ""},
        {60, OnSchedule::delayed,
         DurationFormatter::formatAsHoursMins(1) + " " + LocalizedString::Departure::delayed()},
        {-90, OnSchedule::early,
         DurationFormatter::formatAsHoursMins(1) + " " + LocalizedString::Departure::early()},
        {3900, OnSchedule::delayed,
         DurationFormatter::formatAsHoursMins(65) + " " + LocalizedString::Departure::delayed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateSec);
        Row row(departure("d", "r", 600, c.lateSec));
        EXPECT_EQ(row.item->onSchedule.get(), c.kind);
        EXPECT_EQ(row.item->departingOnScheduleLabel.get(), c.label);
    }
}

TEST(ScheduledDepartureListItem, CopiedFieldsAndPlaceLine) {
    ScheduledDeparture d = departure("d", "r", 600);
    // A departure may come without a run link; the row then holds an empty string, not an
    // optional.
    d.runUri.reset();
    Row row(d);
    EXPECT_EQ(row.item->runUri, QString());
    EXPECT_EQ(row.item->scheduledDepartureTime, QStringLiteral("10:10am"));

    using P = std::optional<QString>;
    // The bullet appears only between two present parts, so a single part stands alone and no
    // parts give an empty line.
    EXPECT_EQ(ScheduledDepartureListItem::placeLine(P("Stand B"), P("City")),
              QStringLiteral("Stand B \u2022 City"));
    EXPECT_EQ(ScheduledDepartureListItem::placeLine(std::nullopt, P("City")), QStringLiteral("City"));
    EXPECT_EQ(ScheduledDepartureListItem::placeLine(P("Stand B"), std::nullopt), QStringLiteral("Stand B"));
    EXPECT_EQ(ScheduledDepartureListItem::placeLine(std::nullopt, std::nullopt), QString());
}

// The second row is received 30 s after the first with the same departure times, and they still
// count as the same departure. The comparison therefore must not depend on the moment of receipt,
// which differs at each poll, but a shift of 120 s in the expected time has to break it.
TEST(ScheduledDepartureListItem, RowsOfSuccessivePollsAreEqualOnlyWhileTheirTimesHold) {
    VirtualTime t;
    auto make = [&](qint64 late) {
        return std::make_unique<ScheduledDepartureListItem>(departure("d", "r", 600, late), route("r"),
                                                            std::vector<Disruption>{}, t.clock.now(),
                                                            t.scheduler, t.clock);
    };
    auto first = make(0);
    t.scheduler.advanceBy(30s);
    auto unchanged = make(0);
    auto moved = make(120);
    EXPECT_TRUE(first->sameDeparture(*unchanged));
    EXPECT_FALSE(first->sameDeparture(*moved));
}

// A live row keeps exactly one task on the scheduler, and its destructor has to withdraw it;
// otherwise the task would outlive the row it updates.
TEST(ScheduledDepartureListItem, ADroppedRowStopsTicking) {
    VirtualTime t;
    const auto before = t.scheduler.pendingCount();
    auto row = std::make_unique<ScheduledDepartureListItem>(
        departure("d", "r", 600), route("r"), std::vector<Disruption>{}, t.clock.now(), t.scheduler, t.clock);
    EXPECT_EQ(t.scheduler.pendingCount(), before + 1);
    row.reset();
    EXPECT_EQ(t.scheduler.pendingCount(), before);
}

} // namespace
} // namespace orvel::test
