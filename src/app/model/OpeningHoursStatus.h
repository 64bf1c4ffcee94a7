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
// - A day without its own entry is closed (no fallback to another day's hours).
// - A same-day window is judged from max(now, start) when it is today, else from its start, and
//   is open only if it also ends at or before the closing time of the period it starts in (a
//   window starting in the last half hour is closes-soon).
// - Closes-soon: under 30 minutes before closing, today only, unless the place works on past
//   midnight into the next day.
// - A window over several days needs all-day entries on every day between, both ends open, and
//   the start day working on into the next day; it is never closes-soon.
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
    Local m_start;
    Local m_end;
    Local m_now;
    bool m_nowAfterStart = false;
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
