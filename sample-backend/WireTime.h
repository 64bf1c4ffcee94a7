#pragma once
// Wire times of the backend: "yyyy-MM-dd'T'HH:mm:ss+hh:mm" (or "Z") in the region's zone.
// The region keeps south-eastern Australian civil time (UTC+10, UTC+11 from the first Sunday of
// October 02:00 to the first Sunday of April 03:00); the rule is computed here so the backend
// needs no time-zone database and gives the same answer on every machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::backend {

using Seconds = std::int64_t; // seconds since 1970-01-01T00:00:00Z

struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

std::int64_t daysFromCivil(int y, int m, int d);
// True when the date exists in the proleptic Gregorian calendar from year 1 on (no 31 February).
bool isCalendarDate(int year, int month, int day);
CivilTime civilFromSeconds(Seconds s);
// Offset of the region's civil time from UTC at the given instant, in seconds.
int regionOffsetSeconds(Seconds utc);
// The instant of the given local civil time in the region. A time the clocks show twice (the hour
// they go back) is the earlier instant; a time they skip (the hour they go forward) is the instant
// they jump to.
Seconds regionLocalToUtc(const CivilTime& local);
// The instant the region's clocks read `secondsOfDay` after the start of the region day that
// contains `dayInstant`, as regionLocalToUtc reads it; a day or more names a time on a following
// day. Times of day are wall-clock times: on the days of 23 and 25 hours they are not the same
// number of seconds after midnight as on other days.
Seconds regionWallTime(Seconds dayInstant, Seconds secondsOfDay);
// Local midnight (start of the service day) of the region day that contains `utc`.
Seconds regionMidnight(Seconds utc);
// 0 = Monday ... 6 = Sunday, in the region's civil time.
int regionWeekday(Seconds utc);
// The zone the region's times are named in. Both regions keep the same south-eastern clock
// rules, so only the name differs.
inline const char* regionZoneName(const std::string& flavour) {
    return flavour == "zelvi" ? "Australia/Sydney" : "Australia/Melbourne";
}

// The region's wall time with its offset: "2024-03-05T14:07:45+11:00", or in the travel-estimate
// form of parking answers "2024-03-05T14:07:45.0+1100".
enum class RegionTimeForm { standard, travelEstimate };
std::string formatRegionTime(Seconds utc, RegionTimeForm form = RegionTimeForm::standard);
// Parses "yyyy-MM-ddTHH:mm[:ss]" followed by "Z", "+hh:mm", "+hhmm" or "+hh" (a blank standing
// for "+", as an unencoded "+" arrives). Fractional seconds are accepted and dropped.
std::optional<Seconds> parseWireTime(std::string_view text);
// "HH:mm:ss" of a non-negative duration (hours may exceed 23).
std::string formatDuration(Seconds seconds);

} // namespace orvel::backend
