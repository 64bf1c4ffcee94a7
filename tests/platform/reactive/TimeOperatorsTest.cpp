/*
 * Checks time-based publisher operators against a VirtualScheduler, so no real time passes and
 * arrival times can be compared exactly. The subject's values run through the operator under test
 * into Timeline, which turns each arrival into text such as "3@500", the clock's milliseconds
 * after the "@". Tests that use the subject attach the Timeline before the first send, then
 * alternate between sending and moving the clock. The timer and retry tests subscribe directly,
 * since their publishers need no input.
 */
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace orvel::rx;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Values stamped with the virtual time at which they arrived.
struct Timeline {
    explicit Timeline(VirtualScheduler& scheduler)
        : scheduler(scheduler) {}
    template <class T, class E>
    void record(const AnyPublisher<T, E>& publisher) {
        // The callbacks capture this, so a Timeline must neither move nor die while the
        // subscription can still deliver.
        token = publisher.sink(
            [this](Completion<E> c) {
                events.push_back((c.isFinished() ? "finished@" : "failed@") + stamp());
            },
            [this](const T& v) { events.push_back(std::to_string(v) + "@" + stamp()); });
    }
    std::string stamp() const { return std::to_string(scheduler.now() / 1ms); }

    VirtualScheduler& scheduler;
    std::vector<std::string> events;
    AnyCancellable token;
};

class TimeOperators : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    PassthroughSubject<int> input;
    // Declared after the scheduler it refers to and after the subject, so it is destroyed before
    // both.
    Timeline out{scheduler};

    // `at` is an absolute time and only the difference is advanced: at 150ms, sendAt(300ms, 3)
    // moves the clock by 150ms. Times must therefore not go down within a test. Work that falls
    // due on the way runs before the value is sent.
    void sendAt(std::chrono::milliseconds at, int value) {
        scheduler.advanceBy(at - std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.now()));
        input.send(value);
    }
};

TEST_F(TimeOperators, debounceEmitsTheLatestValueOfABurstAfterTheQuietPeriod) {
    out.record(input.debounce(200ms, scheduler));
    sendAt(0ms, 1);
    sendAt(150ms, 2); // restarts the quiet period
    sendAt(300ms, 3);
    // The last value came at 300, so the quiet period ends at 500; this stops at 499.
    scheduler.advanceBy(199ms);
    EXPECT_THAT(out.events, IsEmpty());
    scheduler.advanceBy(1ms);
    EXPECT_THAT(out.events, ElementsAre("3@500"));

    sendAt(1000ms, 4);
    scheduler.advanceBy(1s);
    EXPECT_THAT(out.events, ElementsAre("3@500", "4@1200"));
}

TEST_F(TimeOperators, debounceDropsThePendingValueOnCompletion) {
    out.record(input.debounce(200ms, scheduler));
    sendAt(0ms, 1);
    input.complete(Completion<Never>::finished());
    // Value 1 would have been due at 200; running well past that shows it is gone and not merely
    // late.
    scheduler.advanceBy(1s);
    EXPECT_THAT(out.events, ElementsAre("finished@0"));
}

TEST_F(TimeOperators, throttleWithLatestEmitsTheNewestValueOncePerInterval) {
    out.record(input.throttle(1s, scheduler, true));
    sendAt(0ms, 1);
    // Lets the first value out while the clock still reads 0, hence "1@0".
    scheduler.runPending();
    sendAt(100ms, 2);
    sendAt(500ms, 3);
    // 2 and 3 share the interval ending at 1000, where 3 replaces 2; 4 waits for the one ending at
    // 2000.
    sendAt(1500ms, 4);
    scheduler.advanceBy(5s);
    EXPECT_THAT(out.events, ElementsAre("1@0", "3@1000", "4@2000"));
}

TEST_F(TimeOperators, throttleWithoutLatestKeepsTheFirstValueOfTheInterval) {
    out.record(input.throttle(1s, scheduler, false));
    sendAt(0ms, 1);
    scheduler.runPending();
    sendAt(100ms, 2);
    sendAt(500ms, 3);
    scheduler.advanceBy(5s);
    EXPECT_THAT(out.events, ElementsAre("1@0", "2@1000"));
}

TEST_F(TimeOperators, receiveOnIsNeverInlineAndKeepsOrderIncludingTheCompletion) {
    out.record(input.receiveOn(scheduler));
    input.send(1);
    input.send(2);
    input.complete(Completion<Never>::finished());
    EXPECT_THAT(out.events, IsEmpty());
    scheduler.runTurn();
    EXPECT_THAT(out.events, ElementsAre("1@0", "2@0", "finished@0"));
}

TEST_F(TimeOperators, eachReceiveOnHopTakesItsOwnTurn) {
    out.record(input.receiveOn(scheduler).receiveOn(scheduler));
    input.send(1);
    // The first turn only carries the value to the second hop, which queues it again.
    scheduler.runTurn();
    EXPECT_THAT(out.events, IsEmpty());
    scheduler.runTurn();
    EXPECT_THAT(out.events, ElementsAre("1@0"));
}

TEST_F(TimeOperators, delayShiftsValuesAndCompletionByTheInterval) {
    out.record(input.delay(300ms, scheduler));
    sendAt(0ms, 1);
    sendAt(100ms, 2);
    input.complete(Completion<Never>::finished());
    scheduler.advanceBy(1s);
    EXPECT_THAT(out.events, ElementsAre("1@300", "2@400", "finished@400"));
}

TEST_F(TimeOperators, timerPublisherTicksWithTheSchedulerTimeUntilCancelled) {
    std::vector<long> ticks;
    AnyCancellable timer;
    timer = timerPublisher(5s, scheduler).sink([&](Scheduler::TimePoint at) {
        ticks.push_back(at / 1s);
        // Cancels from inside its own callback. A minute has room for twelve ticks, so two ticks
        // and an empty queue show that nothing was rescheduled.
        if (ticks.size() == 2)
            timer.cancel();
    });
    scheduler.advanceBy(1min);
    EXPECT_THAT(ticks, ElementsAre(5, 10));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(TimeOperatorsFailure, retryAfterADelayIsBuiltFromCatchDelayAndRetry) {
    // The request runner's "retry transport failures after one second" pipeline.
    VirtualScheduler scheduler;
    int attempts = 0;
    std::vector<long> attemptTimes;
    auto request = Deferred([&] {
        ++attempts;
        attemptTimes.push_back(scheduler.now() / 1ms);
        return attempts < 3 ? Fail<int>(std::string("offline")) : Just<std::string>(7);
    });
    // The failure is caught and replaced by the same failure a second later, so retry resubscribes
    // only then. Deferred runs its lambda for each subscription: attempts fall at 0, 1000 and
    // 2000, and the third, the last that retry(2) allows, yields 7.
    auto withDelay =
        request.catchError([&](const std::string& error) { return Fail<int>(error).delay(1s, scheduler); })
            .retry(2);
    std::vector<int> values;
    bool finished = false;
    auto token = withDelay.sink([&](Completion<std::string> c) { finished = c.isFinished(); },
                                [&](int v) { values.push_back(v); });
    scheduler.runUntilIdle();
    EXPECT_THAT(attemptTimes, ElementsAre(0, 1000, 2000));
    EXPECT_THAT(values, ElementsAre(7));
    EXPECT_TRUE(finished);
}

} // namespace
