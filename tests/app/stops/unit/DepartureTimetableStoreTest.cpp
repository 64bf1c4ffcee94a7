/*
 * Checks which stop of a run counts as the current one, how the rows around it are flagged, and
 * what becomes of the run's single request. The lookups and row flags are static functions fed
 * from tables of cases. The loading tests build a TimetableWorld, whose store sends its request at
 * once, then answer or fail it and run the scheduler, or drop the store while it is pending.
 */
#include "StopsFixtures.h"

#include "app/common/DebugLog.h"
#include "app/stops/DepartureTimetableStore.h"
#include "app/stops/ScheduledDepartureListItem.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

DepartureStop stopAt(const QString& id, int minute) {
    return DepartureStop{
        id, QStringLiteral("Stop ") + id, Geometry{}, {startTime().addSecs(minute * 60), testZone()}};
}

std::vector<DepartureStop> threeStops() {
    return {stopAt("s1", 0), stopAt("s2", 5), stopAt("s3", 10)};
}

TEST(DepartureTimetableStore, DepartureStopByScheduledTime) {
    // Each pair is a minute and the expected index: the first stop at or after that time. Minute 4
    // gives the stop at 5, index 1; minute 11 is past the last stop and gives 0.
    const std::pair<int, int> cases[] = {{5, 1}, {4, 1}, {0, 0}, {10, 2}, {11, 0}};
    for (const auto& [minute, index] : cases)
        EXPECT_EQ(DepartureTimetableStore::departureStopIndex(threeStops(), startTime().addSecs(minute * 60)),
                  index)
            << minute;
    // Index 0 is also the answer for no stops, so it does not prove that a stop is there.
    EXPECT_EQ(DepartureTimetableStore::departureStopIndex({}, startTime()), 0);
}

TEST(DepartureTimetableStore, CurrentStopByIdElseByTime) {
    struct Case {
        const char* departureId;
        int scheduledMinute;
        int index;
    };
    // The times are picked to tell the two lookups apart: in the first case minute 0 alone would
    // give index 0, so 1 can only come from the id.
    const Case cases[] = {
        {"run-s2-7", 0, 1},   // the middle part names the second stop, whatever the time
        {"run--s3--x", 0, 2}, // empty parts between dashes are dropped
        {"s3-s1", 5, 0},      // two matches: the earlier stop of the run wins
        {"run-none-1", 4, 1}, // no match: by time
        {"", 11, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepartureTimetableStore::currentStopIndex(threeStops(), QString::fromLatin1(c.departureId),
                                                            startTime().addSecs(c.scheduledMinute * 60)),
                  c.index)
            << c.departureId;
    EXPECT_EQ(DepartureTimetableStore::currentStopIndex({}, "a-b", startTime()), 0);
}

TEST(DepartureTimetableStore, RowsFadeBeforeBoardingAndFillTheBoardingCircle) {
    using F = DepartureTimetableStore::RowFlags;
    struct Case {
        int index, count, boarding;
        F flags; // first, last, fill, inPast, previousInPast
    };
    // Rows before the boarding index are past, and previousInPast is set when the row above is
    // past. Boarding at 2 of 4: row 2 is filled with previousInPast set, while row 3 has neither
    // flag.
    const Case cases[] = {
        {0, 1, 0, {true, false, true, false, false}}, // one stop: a filled first row
        {0, 4, 0, {true, false, true, false, false}},
        {1, 4, 0, {false, false, false, false, false}},
        {3, 4, 0, {false, true, false, false, false}},
        {0, 4, 2, {true, false, false, true, false}},
        {1, 4, 2, {false, false, false, true, true}},
        {2, 4, 2, {false, false, true, false, true}}, // the line into the boarding stop is faded
        {3, 4, 2, {false, true, false, false, false}},
        {2, 4, 3, {false, false, false, true, true}}, // boarding at the last stop
        {3, 4, 3, {false, true, true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepartureTimetableStore::rowFlags(c.index, c.count, c.boarding), c.flags)
            << c.index << " of " << c.count << " boarding " << c.boarding;
}

struct TimetableWorld {
    VirtualTime time;
    ManualStopBackend backend;
    // The id names s2 and 300 seconds is minute 5, so looking up by id or by time both give index
    // 1.
    std::shared_ptr<ScheduledDepartureListItem> row = std::make_shared<ScheduledDepartureListItem>(
        departure("run-s2-1", "A", 300), route("A", "A", "#FF0000"), std::vector<Disruption>{},
        time.clock.now(), time.scheduler, time.clock);
    std::unique_ptr<DepartureTimetableStore> store =
        std::make_unique<DepartureTimetableStore>(row, backend, time.scheduler);
};

TEST(DepartureTimetableStore, LoadsTheRunOnce) {
    TimetableWorld w;
    ASSERT_EQ(w.backend.timetables.size(), 1u);
    EXPECT_EQ(w.backend.timetables[0].what, QStringLiteral("/runs/run-s2-1"));
    EXPECT_TRUE(w.store->isLoading.get());
    EXPECT_EQ(w.store->routeHexColor, QStringLiteral("#FF0000"));
    int errors = 0;
    auto watch = w.store->presentErrorAlertPublisher.sink([&](const AnyError&) { ++errors; });
    w.backend.timetables[0].respond(DepartureTimetable{threeStops()});
    w.time.scheduler.runPending();
    EXPECT_FALSE(w.store->isLoading.get());
    EXPECT_EQ(w.store->stopsCount(), 3);
    EXPECT_EQ(w.store->currentStopIndex(), 1);
    EXPECT_EQ(w.store->departureStopIndex(), 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(w.backend.timetables.size(), 1u);
    EXPECT_EQ(w.store->scrollTargetIndex(), 1);
    EXPECT_EQ(w.store->stopAt(1).value("name").toString(), QStringLiteral("Stop s2"));
    // startTime() is thus 10:00am in testZone(), and s2 comes five minutes later.
    EXPECT_EQ(w.store->stopAt(1).value("time").toString(), QStringLiteral("10:05am"));
}

TEST(DepartureTimetableStore, AFailureIsLoggedAndSentOnceAndLeavesNoStops) {
    TimetableWorld w;
    std::vector<AnyError> errors;
    auto watch = w.store->presentErrorAlertPublisher.sink([&](const AnyError& e) { errors.push_back(e); });
    // Must be in place before the failure is delivered, or the printed line would be missed.
    ScopedPrintCapture log;
    w.backend.timetables[0].fail(APIError::badData());
    w.time.scheduler.runPending();
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("ERROR : ") + AnyError(APIError::badData()).description()))
        << log.text().toStdString();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], AnyError(APIError::badData()));
    EXPECT_TRUE(w.store->failed());
    EXPECT_EQ(w.store->stopsCount(), 0);
    EXPECT_FALSE(w.store->isLoading.get());
}

TEST(DepartureTimetableStore, ReleasedInFlightAppliesNothing) {
    TimetableWorld w;
    w.store.reset();
    // The cancelled flag is read through the backend, which outlives the store.
    EXPECT_TRUE(*w.backend.timetables[0].cancelled);
}

} // namespace
} // namespace orvel::test
