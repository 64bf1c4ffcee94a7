#include "platform/foundation/Calendar.h"

namespace orvel {

QDateTime Calendar::startOfDay(const QDateTime& instant) const {
    return local(instant).date().startOfDay(m_zone);
}

bool Calendar::isDate(const QDateTime& a, const QDateTime& b, Granularity granularity) const {
    const QDateTime la = local(a);
    const QDateTime lb = local(b);
    if (la.date() != lb.date())
        return false;
    switch (granularity) {
    case Granularity::Day:
        return true;
    case Granularity::Hour:
        return la.time().hour() == lb.time().hour() && la.offsetFromUtc() == lb.offsetFromUtc();
    case Granularity::Minute:
        return la.time().hour() == lb.time().hour() && la.time().minute() == lb.time().minute() &&
               la.offsetFromUtc() == lb.offsetFromUtc();
    }
    return false;
}

QDateTime Calendar::addingDays(const QDateTime& instant, int days) const {
    const QDateTime start = local(instant);
    return resolve(start.date().addDays(days), start.time());
}

QDateTime Calendar::resolve(const QDate& date, const QTime& time) const {
    // The wall-clock time read as UTC, then shifted by the offsets in force half a day before and
    // after: one of them names the instant unless the time was skipped.
    const qint64 wallAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 halfDay = 12 * 3600 * 1000;
    const qint64 offsetBefore =
        m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wallAsUtc - halfDay, Qt::UTC));
    const qint64 offsetAfter =
        m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wallAsUtc + halfDay, Qt::UTC));
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(wallAsUtc - offsetBefore * 1000, m_zone);
    if (first.date() == date && first.time() == time)
        return first; // also the earlier of two repeated times
    const QDateTime second = QDateTime::fromMSecsSinceEpoch(wallAsUtc - offsetAfter * 1000, m_zone);
    if (second.date() == date && second.time() == time)
        return second;
    // Skipped by a daylight-saving change: the offset before the change, which lands the same
    // distance past the gap (02:30 on a 02:00 -> 03:00 night gives 03:30).
    return first;
}

QDateTime Calendar::addingMinutes(const QDateTime& instant, qint64 minutes) const {
    return local(instant).addSecs(minutes * 60);
}

int Calendar::weekday(const QDateTime& instant) const {
    // Qt: Monday = 1 ... Sunday = 7.
    return local(instant).date().dayOfWeek() % 7 + 1;
}

} // namespace orvel
