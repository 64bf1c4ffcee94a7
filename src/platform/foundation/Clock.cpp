#include "platform/foundation/Clock.h"

#include "platform/reactive/VirtualScheduler.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <atomic>
#include <limits>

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

// Started while the program initialises: a test run's clock counts from here.
const QElapsedTimer g_sinceProcessStart = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

// The test run's start instant in ms since 1970; unset (the real time) while it is the lowest value.
constexpr qint64 kRealTime = std::numeric_limits<qint64>::min();
std::atomic<qint64> g_testRunStartMs{kRealTime};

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
    const qint64 start = g_testRunStartMs.load(std::memory_order_relaxed);
    if (start == kRealTime)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(start + g_sinceProcessStart.elapsed());
}

std::optional<QDateTime> SystemClock::parseTestClockStart(const QString& text) {
    // The form is checked first: Qt's own ISO reading also takes a time without an offset (then
    // local time, which differs between machines) and dates without a time.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime start = QDateTime::fromString(text, Qt::ISODate);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

bool SystemClock::startTestRunFromEnvironment(QString& error) {
    if (!qEnvironmentVariableIsSet(kTestClockVariable))
        return true;
    const QString text = qEnvironmentVariable(kTestClockVariable);
    const auto start = parseTestClockStart(text);
    if (!start) {
        error = QStringLiteral("%1 must be a date and time with its offset, such as "
                               "2026-03-04T23:30:00+11:00, not '%2'")
                    .arg(QLatin1String(kTestClockVariable), text);
        return false;
    }
    startTestRunAt(*start);
    return true;
}

void SystemClock::startTestRunAt(const QDateTime& start) {
    g_testRunStartMs.store(start.toMSecsSinceEpoch(), std::memory_order_relaxed);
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
