#include "app/model/OpeningHoursStatus.h"

#include "app/common/OrvelStaticContent.h"
#include "app/model/ModelSupport.h"

#include <QVarLengthArray>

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
    const OpeningHour* today = entryForDay(day, c.hours);
    if (!today)
        return false;
    if (toDoubleHHmm(today->hour.openTime) == toDoubleHHmm(today->hour.closeTime))
        return true;
    const OpeningHour* next = entryForDay(day.addDays(1), c.hours);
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
    : m_start(localOf(startDate, zone))
    , m_end(localOf(endDate, zone))
    , m_now(localOf(now, zone))
    , m_nowAfterStart(now > startDate) {}

OpenTimeStatus OpeningHoursWindow::status(const std::vector<OpeningHour>& hours) const {
    if (hours.empty())
        return OpenTimeStatus::closed;
    const Local& start = m_start;
    const Local& end = m_end;
    const Context c{hours, m_now.day};
    const OpeningHour* startEntry = entryForDay(start.day, hours);
    if (!startEntry)
        return OpenTimeStatus::closed;

    if (start.day == end.day) {
        const bool today = start.day == c.today;
        const Local& check = today && m_nowAfterStart ? m_now : start;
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
        const OpeningHour* entry = entryForDay(start.day.addDays(i), hours);
        if (!entry || entry->hour.openTime != entry->hour.closeTime)
            return OpenTimeStatus::closed;
    }
    const OpeningHour* endEntry = entryForDay(end.day, hours);
    if (!endEntry)
        return OpenTimeStatus::closed;
    if (dayStatus(c, start, startEntry->hour).status == OpenTimeStatus::closed ||
        dayStatus(c, end, endEntry->hour).status == OpenTimeStatus::closed)
        return OpenTimeStatus::closed;
    return worksOnIntoNextDay(c, start.day) ? OpenTimeStatus::open : OpenTimeStatus::closed;
}

} // namespace orvel
