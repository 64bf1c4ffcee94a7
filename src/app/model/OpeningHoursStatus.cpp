#include "app/model/OpeningHoursStatus.h"

#include "app/common/OrvelStaticContent.h"
#include "app/model/ModelSupport.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr qint64 kDay = 1440; // minutes
constexpr double kClosesSoonMinutes = 30;

using Local = OpeningHoursWindow::Local;

// The first two pieces of "HH:mm": spaces removed, then trimmed, then split at ':'. Views into
// `buffer`; none when there is no ':'. No allocation for texts of ordinary length: these run for
// every car park of an answer.
struct Pieces {
    QStringView hours;
    QStringView minutes;
};
std::optional<Pieces> splitPieces(const QString& text, QVarLengthArray<QChar, 16>& buffer) {
    QStringView cleaned = text; // the usual text has no space to remove
    if (text.contains(QLatin1Char(' '))) {
        buffer.clear();
        for (QChar c : text) {
            if (c != QLatin1Char(' '))
                buffer.append(c);
        }
        cleaned = QStringView(buffer.constData(), buffer.size());
    }
    cleaned = cleaned.trimmed();
    const qsizetype colon = cleaned.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    QStringView rest = cleaned.sliced(colon + 1);
    const qsizetype next = rest.indexOf(QLatin1Char(':'));
    return Pieces{cleaned.first(colon), next < 0 ? rest : rest.first(next)};
}

// A piece read as a decimal number (an optional '+', no spaces); 0 when it does not read.
double pieceNumber(QStringView piece) {
    if (piece.isEmpty())
        return 0;
    // The usual piece, a few plain digits, is that whole number exactly: no need for the general
    // reader, which is slow.
    if (piece.size() <= 4) {
        int value = 0;
        bool digits = true;
        for (QChar c : piece) {
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            value = value * 10 + (c.unicode() - '0');
        }
        if (digits)
            return value;
    }
    const std::optional<double> value = wholeDecimal(piece);
    return value && std::isfinite(*value) ? *value : 0;
}

// A point on the car park's wall clock: minutes counted from the start of the Julian day count.
// Adding whole days keeps the minute of the day, so every day is 1,440 minutes on this scale, also
// on a daylight-saving night.
qint64 wallMinutes(const QDate& day, qint64 minute) {
    return day.toJulianDay() * kDay + minute;
}

// The weekday of a Julian day: day 0 was a Monday.
OpeningHourType weekdayOf(qint64 julianDay) {
    return static_cast<OpeningHourType>(julianDay % 7);
}

Local localOf(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = date.toTimeZone(zone);
    return Local{local.date(), local.time().hour() * 60 + local.time().minute()};
}

// The entry of that weekday itself; none when the list has none.
const OpeningHour* entryFor(OpeningHourType weekday, const std::vector<OpeningHour>& hours) {
    for (const OpeningHour& entry : hours) {
        if (entry.openingHourType == weekday)
            return &entry;
    }
    return nullptr;
}

// A time of an entry as minutes within its day (an unreadable text gives any number).
double minuteOfDay(const QString& text) {
    return std::clamp(toDoubleHHmm(text), 0.0, double(kDay));
}

// An entry that opens and closes at the same minute is open the whole day.
bool isAllDay(const Hour& hour) {
    return minuteOfDay(hour.openTime) == minuteOfDay(hour.closeTime);
}

// Where the open time of one day's entry that holds minute `minute` of that day ends, in minutes
// from the day's midnight; none when the entry is closed then. An all-day entry holds the whole
// day; an overnight entry (opening after closing) holds midnight to its closing time and its
// opening time on into the next day's early hours; any other entry its opening to its closing, a
// closing of "00:00" being midnight at the day's end.
std::optional<qint64> endWithinDay(const Hour& hour, qint64 minute) {
    const double opening = minuteOfDay(hour.openTime);
    const double closing = minuteOfDay(hour.closeTime);
    const auto from = qint64(std::floor(opening));
    if (opening == closing)
        return kDay;
    if (closing == 0 || opening < closing) {
        const qint64 to = closing == 0 ? kDay : qint64(std::ceil(closing));
        return from <= minute && minute < to ? std::optional<qint64>(to) : std::nullopt;
    }
    if (minute >= from)
        return kDay + qint64(std::ceil(closing));
    const auto morningEnd = qint64(std::ceil(closing));
    return minute < morningEnd ? std::optional<qint64>(morningEnd) : std::nullopt;
}

// The latest end among the day entries' open time that covers `point`, or none when the car park
// is closed then. Only the day of the point and, by an overnight entry, the day before reach it.
std::optional<qint64> furthestCover(const std::vector<OpeningHour>& hours, qint64 point) {
    const qint64 day = point / kDay;
    const qint64 minute = point - day * kDay;
    const qint64 midnight = point - minute;
    std::optional<qint64> furthest;
    if (const OpeningHour* before = entryFor(weekdayOf(day - 1), hours)) {
        // Only an overnight entry reaches past midnight, up to its closing time, so it holds
        // `minute` when minute < closing < opening: an entry opening at or before `minute` does
        // not, and its closing is not read.
        const double opening = minuteOfDay(before->hour.openTime);
        if (minute < opening) {
            const double closing = minuteOfDay(before->hour.closeTime);
            if (minute < closing && closing < opening)
                furthest = midnight + qint64(std::ceil(closing));
        }
    }
    if (const OpeningHour* entry = entryFor(weekdayOf(day), hours)) {
        if (const std::optional<qint64> end = endWithinDay(entry->hour, minute))
            furthest = std::max(furthest.value_or(midnight + *end), midnight + *end);
    }
    return furthest;
}

} // namespace

namespace {

// Entries go by weekday, so a stretch of open time that runs on for a week runs on for ever.
constexpr qint64 kEndless = 8 * kDay;
// A daylight-saving change moves the wall clock by at most an hour against real time.
constexpr qint64 kLargestClockChange = 60;

// The end of the stretch of open time that holds `point`: entries that run on into each other
// (an overnight entry into the next day's early hours, a closing at midnight into an opening at
// midnight, whole days) make one stretch. Followed at least to `needed`; past it the answer may be
// any end beyond. None when the car park is closed at `point`.
std::optional<qint64> stretchEnd(const std::vector<OpeningHour>& hours, qint64 point, qint64 needed) {
    std::optional<qint64> end = furthestCover(hours, point);
    // Each step reaches at least the next entry's end, and there are at most three a day.
    for (int step = 0; end && *end < needed && *end - point < kEndless && step < 32; ++step) {
        const std::optional<qint64> further = furthestCover(hours, *end);
        if (!further)
            break;
        end = further;
    }
    return end;
}

// Whether a stretch ending at `end` ends at the midnight after a day open all day.
bool endsAnAllDayDay(const std::vector<OpeningHour>& hours, qint64 end) {
    if (end % kDay != 0)
        return false;
    const OpeningHour* entry = entryFor(weekdayOf(end / kDay - 1), hours);
    return entry && isAllDay(entry->hour);
}

// Seconds from `from` to the first moment after it at which the zone's wall clock reaches `wall`.
// The clock runs on steadily but at a daylight-saving change: where it jumps forward over `wall`
// it reaches it at the jump; where it goes back, a `wall` in the repeated hour is reached on its
// first pass, and one at or after the time the clock goes back from only after the change.
qint64 secondsUntilWallClock(const QDateTime& from, qint64 wall, const QTimeZone& zone) {
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    const qint64 wallSeconds = (wall - kUnixEpochJulianDay * kDay) * 60; // the wall clock read as UTC
    const int offset = zone.offsetFromUtc(from);
    qint64 reached = wallSeconds - offset;
    if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(reached, Qt::UTC)) != offset) {
        // A change comes before the wall clock gets there at today's offset.
        const QTimeZone::OffsetData change = zone.nextTransition(from);
        if (change.atUtc.isValid()) {
            const qint64 at = change.atUtc.toSecsSinceEpoch();
            const bool jumpsOver = change.offsetFromUtc > offset && at + change.offsetFromUtc >= wallSeconds;
            reached = jumpsOver ? at : wallSeconds - change.offsetFromUtc;
        }
    }
    return reached - from.toSecsSinceEpoch();
}

} // namespace

QString toRaw(OpenTimeStatus status) {
    switch (status) {
    case OpenTimeStatus::closes_soon:
        return QStringLiteral("closes_soon");
    case OpenTimeStatus::open:
        return QStringLiteral("open");
    case OpenTimeStatus::closed:
        return QStringLiteral("closed");
    }
    return QStringLiteral("closed");
}

QTimeZone regionTimeZone(std::optional<APP_FLAVOUR> flavour) {
    static const QTimeZone sydney("Australia/Sydney");
    static const QTimeZone melbourne("Australia/Melbourne");
    return flavour == APP_FLAVOUR::zelvi ? sydney : melbourne;
}

QTimeZone openingHoursTimeZone() {
    return regionTimeZone(OrvelStaticContent::appFlavour());
}

double toDoubleHHmm(const QString& text) {
    // The usual text, "HH:mm" in digits, read directly: this runs for every car park of an answer.
    if (text.size() == 5) {
        const ushort* c = text.utf16();
        // A character below '0' wraps round to a large number.
        const unsigned h1 = c[0] - u'0', h2 = c[1] - u'0', m1 = c[3] - u'0', m2 = c[4] - u'0';
        if (c[2] == u':' && h1 < 10 && h2 < 10 && m1 < 10 && m2 < 10)
            return (h1 * 10 + h2) * 60 + m1 * 10 + m2;
    }
    QVarLengthArray<QChar, 16> buffer;
    const auto pieces = splitPieces(text, buffer);
    if (!pieces)
        return 0;
    return pieceNumber(pieces->hours) * 60 + pieceNumber(pieces->minutes);
}

QString tohhmma(const QString& text) {
    QVarLengthArray<QChar, 16> buffer;
    const auto pieces = splitPieces(text, buffer);
    if (!pieces)
        return text;
    bool ok = false;
    const int hour = pieces->hours.toInt(&ok);
    if (!ok || hour < 0 || hour > 24)
        return text;
    const bool morning = toDoubleHHmm(text) < 720 || hour == 24;
    const int shown = hour == 0 || hour == 24 ? 12 : (hour > 12 ? hour - 12 : hour);
    return QString::number(shown) + QLatin1Char(':') + pieces->minutes.toString() +
           (morning ? QStringLiteral("am") : QStringLiteral("pm"));
}

std::optional<OpeningHour> startParkingDateWorkingHours(const QDateTime& date,
                                                        const std::vector<OpeningHour>& hours,
                                                        const QTimeZone& zone) {
    if (hours.empty())
        return std::nullopt;
    if (const OpeningHour* entry = entryFor(weekdayOf(date.toTimeZone(zone).date().toJulianDay()), hours))
        return *entry;
    return hours.front();
}

OpenTimeStatus openTimeStatus(const QDateTime& startDate, const QDateTime& endDate,
                              const std::vector<OpeningHour>& hours, const QDateTime& now,
                              const QTimeZone& zone) {
    return OpeningHoursWindow(startDate, endDate, now, zone).status(hours);
}

OpeningHoursWindow::OpeningHoursWindow(const QDateTime& startDate, const QDateTime& endDate,
                                       const QDateTime& now, const QTimeZone& zone)
    : m_zone(zone) {
    const Local start = localOf(startDate, zone);
    const Local end = localOf(endDate, zone);
    const Local current = localOf(now, zone);
    // A window under way is judged from now, also when it began on an earlier day; any other from
    // its start.
    const bool underWay = now > startDate;
    const Local& check = underWay ? current : start;
    m_check = wallMinutes(check.day, check.minute);
    m_checkInstant = underWay ? now : startDate;
    m_checkIsToday = check.day == current.day;
    m_end = wallMinutes(end.day, end.minute);
    m_endsBeforeStart = endDate < startDate;
}

OpenTimeStatus OpeningHoursWindow::status(const std::vector<OpeningHour>& hours) const {
    if (hours.empty() || m_endsBeforeStart)
        return OpenTimeStatus::closed;
    const qint64 needed = std::max(m_end, m_check + qint64(kClosesSoonMinutes) + kLargestClockChange);
    const std::optional<qint64> end = stretchEnd(hours, m_check, needed);
    if (!end)
        return OpenTimeStatus::closed;
    // Closes soon: under half an hour of real time left in the stretch, today. A window that
    // starts then and runs on past the closing is told so rather than called closed. A day open
    // all day is open up to its midnight, even when the next day opens later.
    if (m_checkIsToday && *end - m_check < qint64(kClosesSoonMinutes) + kLargestClockChange &&
        !(m_end <= *end && endsAnAllDayDay(hours, *end)) &&
        secondsUntilWallClock(m_checkInstant, *end, m_zone) < qint64(kClosesSoonMinutes) * 60)
        return OpenTimeStatus::closes_soon;
    const bool endless = *end - m_check >= kEndless;
    return endless || m_end <= *end ? OpenTimeStatus::open : OpenTimeStatus::closed;
}

} // namespace orvel
