/*
 * Checks a scheduler with a hand-driven clock and one that runs work on the Qt event loop. The
 * virtual tests queue work and then drive it with calls such as advanceBy or runTurn, so times can
 * be compared exactly. The event loop tests pump real events through waitUntil and check order and
 * counts instead of exact times. Work does not run inside the call that schedules it, and the
 * tests hold on to the returned tokens, since dropping one cancels its work.
 */
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace orvel::rx;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

TEST(VirtualScheduler, runsWorkInTimeOrderAndSameTimeWorkInSchedulingOrder) {
    VirtualScheduler scheduler;
    std::vector<std::string> log;
    auto late =
        scheduler.scheduleAfter(2s, [&] { log.push_back("late@" + std::to_string(scheduler.now() / 1ms)); });
    auto first =
        scheduler.scheduleAfter(1s, [&] { log.push_back("a@" + std::to_string(scheduler.now() / 1ms)); });
    auto second =
        scheduler.scheduleAfter(1s, [&] { log.push_back("b@" + std::to_string(scheduler.now() / 1ms)); });
    auto now = scheduler.schedule([&] { log.push_back("now"); });

    EXPECT_TRUE(log.empty()) << "nothing runs before the clock is driven";
    // While work runs, the clock shows that work's due time, hence a@1000 and not a@1500. It
    // reaches 1500 ms once the due work is done.
    scheduler.advanceBy(1500ms);
    EXPECT_THAT(log, ElementsAre("now", "a@1000", "b@1000"));
    EXPECT_EQ(scheduler.now(), 1500ms);
    scheduler.advanceBy(1s);
    EXPECT_THAT(log, ElementsAre("now", "a@1000", "b@1000", "late@2000"));
}

TEST(VirtualScheduler, cancelledWorkNeverRunsAndLeavesTheQueue) {
    VirtualScheduler scheduler;
    int runs = 0;
    auto token = scheduler.scheduleAfter(1s, [&] { ++runs; });
    {
        auto dropped = scheduler.schedule([&] { ++runs; }); // dropping the token cancels
    }
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    token.cancel();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advanceBy(5s);
    EXPECT_EQ(runs, 0);
}

TEST(VirtualScheduler, repeatingWorkTicksEveryIntervalAndMayCancelItself) {
    VirtualScheduler scheduler;
    std::vector<long> ticks;
    AnyCancellable token;
    // The token is declared beforehand because the callback captures it by reference to cancel
    // itself.
    token = scheduler.scheduleRepeating(5s, [&] {
        ticks.push_back(scheduler.now() / 1s);
        if (ticks.size() == 3)
            token.cancel();
    });
    // Sixty seconds would hold 12 ticks, but the cancel made inside the third leaves only 5, 10
    // and 15.
    scheduler.advanceBy(60s);
    EXPECT_THAT(ticks, ElementsAre(5, 10, 15));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(VirtualScheduler, runUntilIdleRunsOneShotWorkAndLeavesRepeatingWork) {
    VirtualScheduler scheduler;
    int ticks = 0;
    std::vector<std::string> log;
    std::vector<AnyCancellable> keep;
    auto repeating = scheduler.scheduleRepeating(1s, [&] { ++ticks; });
    // The inner token must be stored: as a dropped temporary it would cancel the second step. That
    // step is due at 3 s + 2 s = 5 s.
    auto chain = scheduler.scheduleAfter(3s, [&] {
        log.push_back("first");
        // Work scheduled by work: runs later, also within runUntilIdle.
        scheduler.scheduleAfter(2s, [&] { log.push_back("second"); }).store(keep);
    });
    // Stops once no one-shot work is left, at 5 s. The repeating work ticks along the way, the
    // tick due at 5 s included, but does not keep the run going.
    scheduler.runUntilIdle();
    EXPECT_THAT(log, ElementsAre("first", "second"));
    EXPECT_EQ(scheduler.now(), 5s);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "the repeating work stays scheduled";
}

TEST(VirtualScheduler, runTurnDefersWorkScheduledDuringTheTurnToTheNextTurn) {
    VirtualScheduler scheduler;
    std::vector<std::string> log;
    std::vector<AnyCancellable> keep;
    scheduler
        .schedule([&] {
            log.push_back("hop 1");
            scheduler.schedule([&] { log.push_back("hop 2"); }).store(keep);
        })
        .store(keep);

    // Runs only what was queued when the turn began, so hop 2 waits for the next call although it
    // is due at the same time.
    scheduler.runTurn();
    EXPECT_THAT(log, ElementsAre("hop 1"));
    scheduler.runTurn();
    EXPECT_THAT(log, ElementsAre("hop 1", "hop 2"));
}

TEST(VirtualScheduler, runPendingNeverRunsWorkInlineFromSchedule) {
    VirtualScheduler scheduler;
    bool ran = false;
    auto token = scheduler.schedule([&] { ran = true; });
    EXPECT_FALSE(ran);
    // Runs the work that is due without moving the clock, which stays at 0.
    scheduler.runPending();
    EXPECT_TRUE(ran);
    EXPECT_EQ(scheduler.now(), 0s);
}

// Spins a real event loop until `done` holds; fails (instead of hanging) after a generous bound.
template <class Condition>
void waitUntil(Condition done) {
    QDeadlineTimer deadline(10s);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // A failed ASSERT returns only from this helper, so the calling test carries on with its own
    // checks.
    ASSERT_TRUE(done()) << "condition not reached";
}

TEST(MainLoopScheduler, runsZeroDelayWorkOnALaterTurnInOrder) {
    MainLoopScheduler scheduler;
    std::vector<int> log;
    std::vector<AnyCancellable> keep;
    for (int i = 0; i < 5; ++i)
        scheduler.schedule([&log, i] { log.push_back(i); }).store(keep);
    // A zero delay keeps its place behind the five posted items, so 5 comes last.
    scheduler.scheduleAfter(0ms, [&log] { log.push_back(5); }).store(keep);
    EXPECT_TRUE(log.empty()) << "never inline";
    waitUntil([&] { return log.size() == 6; });
    EXPECT_THAT(log, ElementsAre(0, 1, 2, 3, 4, 5));
}

TEST(MainLoopScheduler, cancelledWorkDoesNotRun) {
    MainLoopScheduler scheduler;
    std::vector<std::string> log;
    auto posted = scheduler.schedule([&] { log.push_back("posted"); });
    auto timed = scheduler.scheduleAfter(1ms, [&] { log.push_back("timed"); });
    // Due later than both cancelled items: once the marker is logged, they have had their chance
    // to run, so its standing alone shows the cancels worked.
    auto marker = scheduler.scheduleAfter(20ms, [&] { log.push_back("marker"); });
    posted.cancel();
    timed.cancel();
    waitUntil([&] { return !log.empty(); });
    EXPECT_THAT(log, ElementsAre("marker"));
}

TEST(MainLoopScheduler, repeatingWorkRunsUntilCancelled) {
    MainLoopScheduler scheduler;
    int ticks = 0;
    AnyCancellable token;
    token = scheduler.scheduleRepeating(1ms, [&] {
        if (++ticks == 3)
            token.cancel();
    });
    waitUntil([&] { return ticks >= 3; });
    bool after = false;
    // Allows 10 ms more for a 1 ms timer to fire again, so a count still at 3 shows that the
    // cancel took effect.
    auto marker = scheduler.scheduleAfter(10ms, [&] { after = true; });
    waitUntil([&] { return after; });
    EXPECT_EQ(ticks, 3);
    EXPECT_GT(scheduler.now(), 0ns);
}

} // namespace
