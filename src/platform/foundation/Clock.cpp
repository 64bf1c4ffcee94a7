#include "platform/foundation/Clock.h"

#include "platform/reactive/VirtualScheduler.h"

namespace orvel {
namespace {

constexpr qint64 msPerMinute = 60 * 1000;

// Milliseconds from `time` to the next whole minute (a full minute when exactly on one).
qint64 msToNextMinute(const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 intoMinute = ((ms % msPerMinute) + msPerMinute) % msPerMinute;
    return msPerMinute - intoMinute;
}

// Whole minutes since the epoch, rounded down (also before 1970).
qint64 minuteIndex(const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    return ms / msPerMinute - (ms % msPerMinute < 0 ? 1 : 0);
}

} // namespace

Clock::Clock(rx::Scheduler* tickScheduler, QObject* parent)
    : QObject(parent)
    , m_tickScheduler(tickScheduler) {}

Clock::~Clock() = default;

void Clock::armMinuteTick() {
    if (!m_tickScheduler)
        return;
    const auto delay = std::chrono::milliseconds(msToNextMinute(now()));
    m_nextTick = m_tickScheduler->scheduleAfter(delay, [this] {
        armMinuteTick();
        Q_EMIT minuteTick();
    });
}

SystemClock::SystemClock(rx::Scheduler* tickScheduler, QObject* parent) : Clock(tickScheduler, parent) {
    armMinuteTick();
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

FakeClock::FakeClock(QDateTime start, rx::VirtualScheduler* scheduler, QObject* parent)
    : Clock(scheduler, parent), m_scheduler(scheduler), m_origin(std::move(start)) {
    if (m_scheduler)
        m_origin = m_origin.addMSecs(
            -std::chrono::duration_cast<std::chrono::milliseconds>(m_scheduler->now()).count());
    armMinuteTick();
}

QDateTime FakeClock::now() const {
    if (!m_scheduler)
        return m_origin;
    return m_origin.addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_scheduler->now()).count());
}

void FakeClock::set(const QDateTime& time) {
    m_origin = m_origin.addMSecs(now().msecsTo(time));
    armMinuteTick();
}

void FakeClock::advance(std::chrono::milliseconds by) {
    if (by.count() <= 0)
        return;
    if (m_scheduler) {
        m_scheduler->advanceBy(by);
        return;
    }
    const QDateTime from = m_origin;
    m_origin = m_origin.addMSecs(by.count());
    // One tick per minute boundary crossed, as a running clock would have given.
    for (qint64 i = minuteIndex(from), end = minuteIndex(m_origin); i < end; ++i)
        Q_EMIT minuteTick();
}

} // namespace orvel

#include "moc_Clock.cpp"
