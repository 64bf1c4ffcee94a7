#pragma once

#include <QString>

namespace orvel::DurationFormatter {

// Whole minutes as "45 mins", "1 hr", "2 hrs 5 mins": the unit words are the counted texts of
// "shared_mins" and "shared_hrs"; the minutes part is left out of a whole number of hours.
QString formatAsHoursMins(qint64 minutes);

// Whole seconds as the guidance screen's remaining time: hours with the "remain_time_unit_hour"
// text and a blank, then minutes with the "remain_time_unit_minute" text ("1 hr 5 min"); under a
// minute it reads as one minute.
QString convertToHM(qint64 seconds);

} // namespace orvel::DurationFormatter
