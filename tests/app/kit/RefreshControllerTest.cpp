/*
 * Drives RefreshController through pull offsets and checks its state along with how often it asked
 * for a haptic and for a refresh. A pull goes from Waiting to Primed past the threshold, then to
 * Loading when it falls back under, and complete() returns it to Waiting. Offsets are evaluated on
 * the scheduler, so a test must run it before looking at the result.
 */
#include "RefreshController.h"

#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

using orvel::kit::RefreshController;
using State = RefreshController::State;

namespace {

struct Fixture {
    // Members are built in this order and destroyed in reverse, so the scheduler outlives the
    // controller that uses it.
    orvel::rx::VirtualScheduler scheduler;
    RefreshController controller{scheduler, nullptr};
    QSignalSpy haptics{&controller, &RefreshController::primedFeedback};
    QSignalSpy refreshes{&controller, &RefreshController::refreshRequested};

    // The offset is the first position minus the second. Running the scheduler after each one
    // evaluates it before the next is reported.
    void pull(std::initializer_list<double> offsets) {
        for (double offset : offsets) {
            controller.positionsChanged(100 + offset, 100);
            scheduler.runPending();
        }
    }
};

TEST(RefreshController, PullSequences) {
    struct Case {
        const char* name;
        std::initializer_list<double> offsets;
        State state;
        int haptics;
        int refreshes;
    };
    // The threshold is 68 and both comparisons are strict: 69 primes and 67.9 then starts the
    // refresh, while exactly 68 does neither. A NaN after 100 must not count as falling back, so
    // that case stays Primed.
    const Case cases[] = {
        {"never past the threshold", {10, 40, 68, 20, 0}, State::Waiting, 0, 0},
        {"exactly the threshold changes nothing", {68, 68, 0}, State::Waiting, 0, 0},
        {"past and held gives one haptic", {80, 120, 150, 90}, State::Primed, 1, 0},
        {"past then back under starts", {69, 67.9}, State::Loading, 1, 1},
        {"back to exactly 68 does not start", {100, 68}, State::Primed, 1, 0},
        {"pulls while loading are ignored", {100, 0, 120, 0, 150}, State::Loading, 1, 1},
        {"a broken measurement changes nothing",
         {std::numeric_limits<double>::quiet_NaN(), 100, std::numeric_limits<double>::quiet_NaN()},
         State::Primed,
         1,
         0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.pull(c.offsets);
        EXPECT_EQ(f.controller.state(), c.state) << c.name;
        EXPECT_EQ(f.haptics.count(), c.haptics) << c.name;
        EXPECT_EQ(f.refreshes.count(), c.refreshes) << c.name;
    }
}

TEST(RefreshController, OffsetsAreEvaluatedOneTurnLaterInOrder) {
    Fixture f;
    f.controller.positionsChanged(200, 100); // +100
    f.controller.positionsChanged(120, 100); // +20, reported in the same turn
    EXPECT_EQ(f.controller.state(), State::Waiting);
    f.scheduler.runPending();
    // Had only the latest offset been kept, +20 alone would have left the state Waiting.
    EXPECT_EQ(f.controller.state(), State::Loading); // primed by the first, started by the second
    EXPECT_EQ(f.refreshes.count(), 1);
}

TEST(RefreshController, CompletionReturnsToWaitingWhateverTheState) {
    Fixture f;
    f.pull({100, 0});
    ASSERT_EQ(f.controller.state(), State::Loading);
    f.controller.complete();
    EXPECT_EQ(f.controller.state(), State::Waiting);
    f.controller.complete(); // twice: still waiting
    EXPECT_EQ(f.controller.state(), State::Waiting);
    f.pull({100});
    f.controller.complete(); // while primed
    EXPECT_EQ(f.controller.state(), State::Waiting);
    f.pull({100, 0}); // a new pull works again
    // The first and last pulls make the 2; the one completed while primed asked for no refresh.
    EXPECT_EQ(f.refreshes.count(), 2);
}

TEST(RefreshController, CompletionFromAnotherThreadLandsOnTheOwnersThread) {
    Fixture f;
    f.pull({100, 0});
    QThread* worker = QThread::create([&] { f.controller.complete(); });
    worker->start();
    worker->wait();
    delete worker;
    // Lets this thread's event loop deliver the completion; the worker has already ended, so
    // nothing runs beside the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.controller.state(), State::Waiting);
}

TEST(RefreshController, DroppingTheControllerCancelsPendingEvaluations) {
    orvel::rx::VirtualScheduler scheduler;
    {
        RefreshController controller(scheduler, nullptr);
        controller.positionsChanged(300, 0);
        // Shows that an evaluation really is queued, without which the zero below would prove
        // nothing.
        EXPECT_EQ(scheduler.pendingCount(), 1u);
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u); // nothing left to run on a destroyed controller
}

} // namespace
