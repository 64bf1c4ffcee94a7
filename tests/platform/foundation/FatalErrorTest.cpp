#include "platform/foundation/FatalError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace orvel {
namespace {

TEST(FatalErrorTest, InstalledHandlerSeesMessageAndPlace) {
    ScopedThrowingFatalErrorHandler throwing;
    try {
        fatalError(QStringLiteral("cannot go on"));
        FAIL() << "fatalError returned";
    } catch (const FatalErrorForTesting& error) {
        EXPECT_EQ(error.message, QStringLiteral("cannot go on"));
        EXPECT_STREQ(error.what(), "cannot go on");
        EXPECT_NE(std::string(error.file).find("FatalErrorTest.cpp"), std::string::npos);
        EXPECT_GT(error.line, 0);
    }
}

TEST(FatalErrorTest, ScopedHandlerRestoresThePreviousOne) {
    const FatalErrorHandler before = setFatalErrorHandler(nullptr);
    {
        ScopedThrowingFatalErrorHandler throwing;
        EXPECT_EQ(setFatalErrorHandler(&throwingFatalErrorHandler), &throwingFatalErrorHandler);
    }
    EXPECT_EQ(setFatalErrorHandler(before), nullptr);
}

TEST(FatalErrorDeathTest, DefaultHandlerAbortsWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(fatalError(QStringLiteral("no way back")), "Fatal error: no way back");
}

TEST(FatalErrorDeathTest, HandlerThatReturnsStillAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            setFatalErrorHandler([](const QString&, const char*, int) {});
            fatalError(QStringLiteral("ignored"));
        },
        "");
}

// Runs the main thread's event loop until `condition` holds; false when it did not within a
// generous bound (the bound only keeps a broken build from hanging the suite).
bool waitFor(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(30'000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Ends the child process the death test runs in, saying how it ended. _Exit: the worker thread
// never returns, so nothing may try to destroy it.
[[noreturn]] void endChild(bool ok, const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

// On a worker thread: a repeating timer counts its ticks and then the worker calls unreachable().
// Watched from the main thread, the worker's loop keeps serving its timer and posted calls, also
// after the thread is told to quit, and the code after the call never runs.
void unreachableOnAWorker() {
    auto* thread = new QThread; // never deleted: its thread never ends
    auto* worker = new QObject;
    worker->moveToThread(thread);
    thread->start();

    static std::atomic<int> ticks{0};
    static std::atomic<bool> entered{false};
    static std::atomic<bool> returned{false};
    static std::atomic<int> posted{0};
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            auto* timer = new QTimer(worker);
            QObject::connect(timer, &QTimer::timeout, [] { ++ticks; });
            timer->start(1);
            entered = true;
            unreachable();
            returned = true; // never reached
        },
        Qt::QueuedConnection);

    if (!waitFor([] { return entered && ticks >= 3; }))
        endChild(false, "the worker's timer stopped in unreachable()");
    QMetaObject::invokeMethod(
        worker, [] { ++posted; }, Qt::QueuedConnection);
    if (!waitFor([] { return posted == 1; }))
        endChild(false, "a call posted to the worker was not served");

    thread->quit();
    const int ticksAtQuit = ticks;
    if (!waitFor([ticksAtQuit] { return ticks >= ticksAtQuit + 3; }))
        endChild(false, "the worker's loop ended at quit");
    QMetaObject::invokeMethod(
        worker, [] { ++posted; }, Qt::QueuedConnection);
    if (!waitFor([] { return posted == 2; }))
        endChild(false, "a call posted after quit was not served");
    if (returned || thread->isFinished())
        endChild(false, "unreachable() returned");
    endChild(true, "the worker's loop turned on and unreachable() never returned");
}

TEST(UnreachableDeathTest, KeepsItsThreadsEventLoopTurningAndNeverReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(unreachableOnAWorker(), ::testing::ExitedWithCode(0),
                "the worker's loop turned on and unreachable\\(\\) never returned");
}

// A handler that ends with unreachable() halts its thread without ending the process: the main
// loop goes on serving what was queued before the fatal stop.
TEST(UnreachableDeathTest, HandlerEndingWithItKeepsTheProcessRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setFatalErrorHandler([](const QString&, const char*, int) { unreachable(); });
            QTimer::singleShot(0, [] { endChild(true, "the main loop turned after the fatal stop"); });
            fatalError(QStringLiteral("halt here"));
        },
        ::testing::ExitedWithCode(0), "the main loop turned after the fatal stop");
}

} // namespace
} // namespace orvel
