#include "app/model/OpeningHoursStatus.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace orvel {

namespace {

constexpr double kMidnight = 1440;
constexpr double kClosesSoonMinutes = 30;

QStringList cleanPieces(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' '));
    return cleaned.trimmed().split(QLatin1Char(':'));
}

double pieceNumber(const QString& piece) {
    const QByteArray bytes = piece.toLatin1();
    if (bytes.isEmpty() || bytes.size() != piece.size())
        return 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value) ? value : 0;
}

QDate dayIn(const QDateTime& date, const QTimeZone& zone) {
    return date.toTimeZone(zone).date();
}

// The entry of the day itself; none when the list has no entry for that weekday.
std::optional<OpeningHour> entryForDay(const QDate& day, const std::vector<OpeningHour>& hours) {
    const auto code = static_cast<OpeningHourType>(day.dayOfWeek() - 1); // Monday is 1
    for (const OpeningHour& entry : hours) {
        if (entry.openingHourType == code)
            return entry;
    }
    return std::nullopt;
}

double closingMinutes(const Hour& hour) {
    return hour.closeTime == QLatin1String("00:00") ? kMidnight : toDoubleHHmm(hour.closeTime);
}

bool isMidnightText(const QString& text) {
    return text == QLatin1String("24:00") || text == QLatin1String("00:00");
}

struct Context {
    const std::vector<OpeningHour>& hours;
    QDate today;
};

// A date as the car park's clock shows it, converted once.
struct Local {
    QDate day;
    int minute = 0;
    Local(const QDateTime& date, const QTimeZone& zone) {
        const QDateTime local = date.toTimeZone(zone);
        day = local.date();
        minute = local.time().hour() * 60 + local.time().minute();
    }
};

OpenTimeStatus rangeStatus(const Context& c, const Local& date, double opening, double closing) {
    const double t = date.minute;
    if (opening == closing)
        return OpenTimeStatus::open;
    if (opening <= t && t < closing) {
        const bool today = date.day == c.today;
        return today && closing - t < kClosesSoonMinutes ? OpenTimeStatus::closes_soon : OpenTimeStatus::open;
    }
    return OpenTimeStatus::closed;
}

bool worksOnIntoNextDay(const Context& c, const QDate& day) {
    const auto today = entryForDay(day, c.hours);
    if (!today)
        return false;
    if (toDoubleHHmm(today->hour.openTime) == toDoubleHHmm(today->hour.closeTime))
        return true;
    const auto next = entryForDay(day.addDays(1), c.hours);
    return isMidnightText(today->hour.closeTime) && next && isMidnightText(next->hour.openTime);
}

struct DayStatus {
    OpenTimeStatus status = OpenTimeStatus::closed;
    std::optional<double> closesAt; // closing minute of the period the date falls in; none all day
};

DayStatus dayStatus(const Context& c, const Local& date, const Hour& hour) {
    const double opening = toDoubleHHmm(hour.openTime);
    const double closing = closingMinutes(hour);
    if (opening == closing)
        return {OpenTimeStatus::open, std::nullopt};
    if (opening > closing) {
        // Overnight: an evening part to midnight and a morning part from midnight.
        const OpenTimeStatus evening = rangeStatus(c, date, opening, kMidnight);
        if (evening != OpenTimeStatus::closed)
            return {evening, kMidnight};
        const OpenTimeStatus morning = rangeStatus(c, date, 0, closing);
        return {morning, closing};
    }
    OpenTimeStatus s = rangeStatus(c, date, opening, closing);
    if (s == OpenTimeStatus::closes_soon && worksOnIntoNextDay(c, date.day))
        s = OpenTimeStatus::open;
    return {s, closing};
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

QTimeZone openingHoursTimeZone() {
    static const QTimeZone zone("Australia/Melbourne");
    return zone;
}

double toDoubleHHmm(const QString& text) {
    const QStringList pieces = cleanPieces(text);
    if (pieces.size() < 2)
        return 0;
    return pieceNumber(pieces[0]) * 60 + pieceNumber(pieces[1]);
}

QString tohhmma(const QString& text) {
    const QStringList pieces = cleanPieces(text);
    if (pieces.size() < 2)
        return text;
    bool ok = false;
    const int hour = pieces[0].toInt(&ok);
    if (!ok || hour < 0 || hour > 24)
        return text;
    const bool morning = toDoubleHHmm(text) < 720 || hour == 24;
    const int shown = hour == 0 || hour == 24 ? 12 : (hour > 12 ? hour - 12 : hour);
    return QString::number(shown) + QLatin1Char(':') + pieces[1] +
           (morning ? QStringLiteral("am") : QStringLiteral("pm"));
}

std::optional<OpeningHour> startParkingDateWorkingHours(const QDateTime& date,
                                                        const std::vector<OpeningHour>& hours,
                                                        const QTimeZone& zone) {
    if (hours.empty())
        return std::nullopt;
    if (auto entry = entryForDay(dayIn(date, zone), hours))
        return entry;
    return hours.front();
}

OpenTimeStatus openTimeStatus(const QDateTime& startDate, const QDateTime& endDate,
                              const std::vector<OpeningHour>& hours, const QDateTime& now,
                              const QTimeZone& zone) {
    if (hours.empty())
        return OpenTimeStatus::closed;
    const Local start(startDate, zone);
    const Local end(endDate, zone);
    const Context c{hours, dayIn(now, zone)};
    const auto startEntry = entryForDay(start.day, hours);
    if (!startEntry)
        return OpenTimeStatus::closed;

    if (start.day == end.day) {
        const bool today = start.day == c.today;
        const Local check = today && now > startDate ? Local(now, zone) : start;
        const DayStatus day = dayStatus(c, check, startEntry->hour);
        if (day.status == OpenTimeStatus::closed)
            return OpenTimeStatus::closed;
        // An open window must end by the closing time of the period it starts in. A window that
        // starts in the last half hour stays closes-soon: that answer already warns of the closing.
        if (day.status == OpenTimeStatus::open && day.closesAt && *day.closesAt < kMidnight &&
            end.minute > *day.closesAt)
            return OpenTimeStatus::closed;
        return day.status;
    }

    if (end.day < start.day)
        return OpenTimeStatus::closed;
    // Days walked over need all-day entries; entries go by weekday, so a week covers every case.
    const qint64 between = std::min<qint64>(start.day.daysTo(end.day) - 1, 7);
    for (qint64 i = 1; i <= between; ++i) {
        const auto entry = entryForDay(start.day.addDays(i), hours);
        if (!entry || entry->hour.openTime != entry->hour.closeTime)
            return OpenTimeStatus::closed;
    }
    const auto endEntry = entryForDay(end.day, hours);
    if (!endEntry)
        return OpenTimeStatus::closed;
    if (dayStatus(c, start, startEntry->hour).status == OpenTimeStatus::closed ||
        dayStatus(c, end, endEntry->hour).status == OpenTimeStatus::closed)
        return OpenTimeStatus::closed;
    return worksOnIntoNextDay(c, start.day) ? OpenTimeStatus::open : OpenTimeStatus::closed;
}

} // namespace orvel
