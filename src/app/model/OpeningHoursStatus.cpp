#include "app/model/OpeningHoursStatus.h"

#include "app/common/OrvelStaticContent.h"
#include "app/model/ModelSupport.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr double kMidnight = 1440;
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
    return day.toJulianDay() * qint64(kMidnight) + minute;
}

Local localOf(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = date.toTimeZone(zone);
    return Local{local.date(), local.time().hour() * 60 + local.time().minute()};
}

// The entry of the day itself; none when the list has no entry for that weekday.
const OpeningHour* entryForDay(const QDate& day, const std::vector<OpeningHour>& hours) {
    const auto code = static_cast<OpeningHourType>(day.dayOfWeek() - 1); // Monday is 1
    for (const OpeningHour& entry : hours) {
        if (entry.openingHourType == code)
            return &entry;
    }
    return nullptr;
}

struct Interval {
    qint64 from = 0;
    qint64 to = 0; // exclusive
};

// The open time one day's entry gives, on the wall-clock scale: a whole day for an entry that
// opens and closes at the same minute; an overnight entry (opening after closing) is open from
// midnight to its closing time and from its opening time on into the next day's early hours; any
// other entry from opening to closing, a closing of "00:00" being midnight at the day's end.
QVarLengthArray<Interval, 2> intervalsOfDay(const QDate& day, const Hour& hour) {
    QVarLengthArray<Interval, 2> result;
    const qint64 midnight = wallMinutes(day, 0);
    // A time past the day's end (an unreadable text gives any number) is kept within the day.
    const double opening = std::clamp(toDoubleHHmm(hour.openTime), 0.0, kMidnight);
    const double closing = std::clamp(toDoubleHHmm(hour.closeTime), 0.0, kMidnight);
    const auto add = [&](double from, double to) {
        if (to > from)
            result.append(Interval{midnight + qint64(std::floor(from)), midnight + qint64(std::ceil(to))});
    };
    if (opening == closing) {
        add(0, kMidnight);
    } else if (closing == 0 || opening < closing) {
        add(opening, closing == 0 ? kMidnight : closing);
    } else {
        add(0, closing);
        add(opening, kMidnight + closing);
    }
    return result;
}

// The latest end among the day entries' open time that covers `point`, or none when the car park
// is closed then. Only the day of the point and the day before can reach it.
std::optional<qint64> furthestCover(const std::vector<OpeningHour>& hours, qint64 point) {
    const QDate day = QDate::fromJulianDay(point / qint64(kMidnight));
    std::optional<qint64> furthest;
    for (const QDate& d : {day.addDays(-1), day}) {
        const OpeningHour* entry = entryForDay(d, hours);
        if (!entry)
            continue;
        for (const Interval& interval : intervalsOfDay(d, entry->hour)) {
            if (interval.from <= point && point < interval.to)
                furthest = std::max(furthest.value_or(interval.to), interval.to);
        }
    }
    return furthest;
}

} // namespace

namespace {

// Entries go by weekday, so a stretch of open time that runs on for a week runs on for ever.
constexpr qint64 kEndless = 8 * qint64(kMidnight);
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

QDateTime instantOf(qint64 wall, const QTimeZone& zone) {
    const QDate day = QDate::fromJulianDay(wall / qint64(kMidnight));
    const int minute = int(wall % qint64(kMidnight));
    return QDateTime(day, QTime(minute / 60, minute % 60), zone);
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
    if (const OpeningHour* entry = entryForDay(date.toTimeZone(zone).date(), hours))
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
    // A window under way today is judged from now; any other from its start.
    const bool underWay = start.day == current.day && now > startDate;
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
    // starts then and runs on past the closing is told so rather than called closed.
    if (m_checkIsToday && *end - m_check < qint64(kClosesSoonMinutes) + kLargestClockChange &&
        m_checkInstant.secsTo(instantOf(*end, m_zone)) < qint64(kClosesSoonMinutes) * 60)
        return OpenTimeStatus::closes_soon;
    const bool endless = *end - m_check >= kEndless;
    return endless || m_end <= *end ? OpenTimeStatus::open : OpenTimeStatus::closed;
}

} // namespace orvel
