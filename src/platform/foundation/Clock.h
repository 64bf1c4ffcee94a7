#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {
namespace rx {
class Scheduler;
class VirtualScheduler;
} // namespace rx

// The one source of "now". Nothing reads the system clock directly: stores take a Clock, the app
// passes a SystemClock and tests a FakeClock, so time-based state is tested without sleeping.
//
// minuteTick() fires when the wall-clock minute changes (at hh:mm:00), for "in N min" labels.
// Ticks come from the scheduler the clock was given; a clock without one never ticks.
class Clock : public QObject {
    Q_OBJECT
public:
    ~Clock() override;
    virtual QDateTime now() const = 0;

Q_SIGNALS:
    void minuteTick();

protected:
    explicit Clock(rx::Scheduler* tickScheduler, QObject* parent);
    // Schedules the next tick at the next minute boundary of now(); call again after a jump.
    void armMinuteTick();

private:
    rx::Scheduler* m_tickScheduler;
    rx::AnyCancellable m_nextTick;
};

// The real wall clock. Pass the main-loop scheduler to get minute ticks.
//
// A test run may start every SystemClock of the process at an instant of its choosing
// (startTestRunAt, from kTestClockVariable): from then on they read that instant plus the real
// time gone by since the process started, so timers, polls and minute ticks go on as usual.
class SystemClock final : public Clock {
    Q_OBJECT
public:
    explicit SystemClock(rx::Scheduler* tickScheduler = nullptr, QObject* parent = nullptr);
    QDateTime now() const override;

    // The environment variable that gives a test run its start instant, e.g.
    // "2026-03-04T23:30:00+11:00": read by the sample backend and, in test mode only, by the app.
    static constexpr const char* kTestClockVariable = "ORVEL_TEST_CLOCK";
    // The start instant in `text`: a date and time with seconds and an explicit offset
    // ("yyyy-MM-ddTHH:mm:ss+hh:mm" or "...Z"); nothing for anything else.
    static std::optional<QDateTime> parseTestClockStart(const QString& text);
    // Reads kTestClockVariable and starts the clocks there when it is set. False with `error` set
    // when its value is not a start instant (nothing changes then).
    static bool startTestRunFromEnvironment(QString& error);
    // Every SystemClock of the process reads `start` at the moment the process started and runs on
    // in real time from it.
    static void startTestRunAt(const QDateTime& start);
};

// A clock for tests. Given a VirtualScheduler, its time moves with the scheduler's virtual time
// (advancing the scheduler advances the clock and fires minute ticks in order with the other
// scheduled work); advance() then advances the scheduler itself. Without a scheduler, time moves
// only through set() and advance(), and advance() emits one tick per minute boundary crossed.
class FakeClock final : public Clock {
    Q_OBJECT
public:
    explicit FakeClock(QDateTime start, rx::VirtualScheduler* scheduler = nullptr, QObject* parent = nullptr);
    QDateTime now() const override;

    // Jumps to `time` (forwards or backwards) without ticking for the minutes skipped.
    void set(const QDateTime& time);
    void advance(std::chrono::milliseconds by);

private:
    rx::VirtualScheduler* m_scheduler;
    QDateTime m_origin;             // the time at scheduler origin (or the current time without one)
};

} // namespace orvel
