#pragma once

#include "app/common/OrvelStaticContent.h"
#include "app/model/ParkingOption.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace orvel {

enum class OpenTimeStatus { closes_soon, open, closed };
QString toRaw(OpenTimeStatus status);

// The zone of a flavour's region: "zelvi" serves the Sydney region, the others Melbourne's.
QTimeZone regionTimeZone(std::optional<APP_FLAVOUR> flavour);

// The zone in which opening hours are read: the region's of the running flavour. Weekday,
// calendar day and minute of the day all come from this one zone, never from the device's locale
// or zone.
QTimeZone openingHoursTimeZone();

// Whether a car park is open for the window [startDate, endDate], given the current time `now`.
// - Open time comes in stretches: entries that run on into each other make one, an overnight entry
//   (opening after closing) joined to the next day's early hours, a closing at midnight to an
//   opening at midnight, whole days (opening equal to closing) to their neighbours. An overnight
//   entry also opens its own day's early hours, up to its closing time.
// - A day without its own entry is closed (no fallback to another day's hours).
// - A window under way (begun before now, also on an earlier day) is judged from now, any other
//   from its start; it is open when it lies inside one stretch, closed otherwise.
// - Closes-soon: under 30 minutes of real time before the stretch ends, today only; so also a
//   window that starts then and runs on past the closing. The end is the first moment at which
//   the wall clock reaches the closing, also over a daylight-saving change. A stretch ending at the
//   midnight after a day open all day (opening equal to closing) is open up to that midnight.
OpenTimeStatus openTimeStatus(const QDateTime& startDate, const QDateTime& endDate,
                              const std::vector<OpeningHour>& openingHours, const QDateTime& now,
                              const QTimeZone& zone = openingHoursTimeZone());

// One window judged for many car parks: the window and the current time are converted to the zone
// once, here, and status() then needs no zone work at all (the same answers as openTimeStatus).
class OpeningHoursWindow {
public:
    OpeningHoursWindow(const QDateTime& startDate, const QDateTime& endDate, const QDateTime& now,
                       const QTimeZone& zone = openingHoursTimeZone());

    OpenTimeStatus status(const std::vector<OpeningHour>& openingHours) const;

    // A date as the car park's clock shows it.
    struct Local {
        QDate day;
        int minute = 0;
    };

private:
    QTimeZone m_zone;
    qint64 m_check = 0; // wall-clock minutes of the moment judged, and its end
    qint64 m_end = 0;
    QDateTime m_checkInstant;
    bool m_checkIsToday = false;
    bool m_endsBeforeStart = false;
};

// The entry for the date's weekday, else the first entry (cards show it as the day's hours);
// none for an empty list.
std::optional<OpeningHour> startParkingDateWorkingHours(const QDateTime& date,
                                                        const std::vector<OpeningHour>& openingHours,
                                                        const QTimeZone& zone = openingHoursTimeZone());

// "HH:mm" as minutes since midnight ("07:30" 450, "24:00" 1440; unreadable pieces count 0).
double toDoubleHHmm(const QString& text);
// "HH:mm" in 12-hour form ("07:30" "7:30am", "00:15" "12:15am", "18:45" "6:45pm"); "24:00" reads
// as midnight, "12:00am". A text without an hour and a minute comes back unchanged.
QString tohhmma(const QString& text);

} // namespace orvel
