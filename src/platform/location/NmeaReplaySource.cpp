/*
 * Plays parsed epochs back on the scheduler with one timer at a time. The start and stop hooks all
 * lead to one function that compares what listeners want with what is running, and then arms or
 * cancels the timer. When the timer fires, the due epochs are collected, the next one is
 * scheduled, and only then are listeners told. The origin is fixed at the first successful start
 * and the position in the log only moves forward, so stopping and restarting doesn't rewind.
 */
#include "platform/location/NmeaReplaySource.h"

#include "platform/reactive/Scheduler.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace orvel {

Q_LOGGING_CATEGORY(lcNmeaReplay, "orvel.location.nmea")

NmeaReplaySource::NmeaReplaySource(rx::Scheduler& scheduler, NmeaLog log, QString loadError)
    : LocationSource(scheduler)
    , m_log(std::move(log))
    , m_loadError(std::move(loadError)) {
    // An epoch with an invalid heading counts too: the log still shows a compass.
    m_hasHeading = std::any_of(m_log.epochs.begin(), m_log.epochs.end(),
                               [](const NmeaEpoch& e) { return e.heading.has_value(); });
}

std::unique_ptr<NmeaReplaySource> NmeaReplaySource::fromFile(rx::Scheduler& scheduler, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString error = QStringLiteral("cannot read the NMEA log %1: %2").arg(path, file.errorString());
        qCWarning(lcNmeaReplay).noquote() << error;
        return std::make_unique<NmeaReplaySource>(scheduler, NmeaLog{}, error);
    }
    NmeaLog log = NmeaLog::parse(file.readAll());
    if (log.skippedLines > 0)
        qCWarning(lcNmeaReplay).noquote()
            << QStringLiteral("%1: skipped %2 bad lines").arg(path).arg(log.skippedLines);
    if (log.epochs.empty())
        qCWarning(lcNmeaReplay).noquote() << QStringLiteral("%1: no fixes to replay").arg(path);
    return std::make_unique<NmeaReplaySource>(scheduler, std::move(log));
}

void NmeaReplaySource::updateRunning() {
    const bool wanted = isRunning() || hasHeadingListeners();
    // A second kind of listener joining or leaving while the other remains must not disturb the
    // armed timer.
    if (wanted == m_running)
        return;
    m_running = wanted;
    if (!m_running) {
        m_timer.cancel();
        return;
    }
    if (!m_loadError.isEmpty()) {
        const LocationError error{LocationError::Code::LocationUnknown, m_loadError};
        // Kept in m_timer so that stopping before the turn comes cancels the report.
        m_timer = scheduler().schedule([this, error] { deliverError(error); });
        return;
    }
    if (!m_hasOrigin) {
        m_hasOrigin = true;
        m_origin = scheduler().now();
        if (!m_log.epochs.empty())
            m_origin -= m_log.epochs.front().time; // the first epoch is due now, on the next turn
    }
    scheduleNext();
}

void NmeaReplaySource::scheduleNext() {
    const auto now = scheduler().now();
    // Whatever fell due while nobody listened: keep only the newest of it.
    std::size_t due = m_next;
    while (due < m_log.epochs.size() && m_origin + m_log.epochs[due].time <= now)
        ++due;
    // With m_next at 3 and epochs 3 to 5 due, due ends at 6 and m_next becomes 5. A single due
    // epoch is left where it is.
    if (due > m_next + 1)
        m_next = due - 1;
    if (m_next >= m_log.epochs.size())
        return;
    // An overdue epoch would give a negative delay; it is delivered with zero delay instead.
    const auto delay = std::max(std::chrono::nanoseconds::zero(), m_origin + m_log.epochs[m_next].time - now);
    m_timer = scheduler().scheduleAfter(delay, [this] { deliverDue(); });
}

void NmeaReplaySource::deliverDue() {
    const auto keepAlive = weak_from_this().lock(); // a listener may drop the last owner
    // The epoch at m_next and every later one due at the same moment (or earlier, out of order).
    const auto dueAt = m_log.epochs[m_next].time;
    std::vector<Location> batch;
    std::optional<Heading> heading;
    while (m_next < m_log.epochs.size() && m_log.epochs[m_next].time <= dueAt) {
        const NmeaEpoch& epoch = m_log.epochs[m_next++];
        if (epoch.location)
            batch.push_back(*epoch.location);
        // Positions are all kept, but a later heading replaces an earlier one.
        if (epoch.heading)
            heading = epoch.heading;
    }
    // Schedule first: a listener told below may stop the source, which cancels the timer.
    scheduleNext();
    if (!batch.empty())
        deliverLocations(batch);
    // Checked again because a location listener may just have stopped the source.
    if (heading && m_running)
        deliverHeading(*heading);
}

} // namespace orvel
