#pragma once

#include "platform/foundation/DateFormatter.h"

#include <QDateTime>
#include <QTimeZone>

namespace orvel {

// Gregorian calendar arithmetic in one time zone (by default the machine's zone): days start at
// local midnight, adding days keeps the wall-clock time across daylight-saving changes, and
// comparisons look at local fields.
class Calendar {
public:
    enum class Granularity { Minute, Hour, Day };

    explicit Calendar(QTimeZone zone = deviceTimeZone()) : m_zone(std::move(zone)) {}
    const QTimeZone& timeZone() const { return m_zone; }

    // The instant expressed in this calendar's zone.
    QDateTime local(const QDateTime& instant) const { return instant.toTimeZone(m_zone); }

    // The first instant of the local day (midnight, or the first valid time after a midnight
    // skipped by a daylight-saving change).
    QDateTime startOfDay(const QDateTime& instant) const;
    bool isDate(const QDateTime& a, const QDateTime& b, Granularity granularity) const;
    bool isDateInToday(const QDateTime& instant, const QDateTime& now) const {
        return isDate(instant, now, Granularity::Day);
    }

    // The same local time `days` calendar days later (or earlier). When that local time does not
    // exist (skipped by a daylight-saving change) the result is moved forward by the gap.
    QDateTime addingDays(const QDateTime& instant, int days) const;
    // Elapsed time: minutes of 60 seconds, whatever the zone does.
    QDateTime addingMinutes(const QDateTime& instant, qint64 minutes) const;

    // 1 = Sunday ... 7 = Saturday.
    int weekday(const QDateTime& instant) const;

    // The instant with this local date and time (see addingDays for skipped and repeated times).
    QDateTime resolve(const QDate& date, const QTime& time) const;

private:
    QTimeZone m_zone;
};

} // namespace orvel
