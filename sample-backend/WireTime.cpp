/*
 * Converts between UTC seconds, civil dates and the region's wall clock using integer arithmetic
 * alone. Everything rests on daysFromCivil and civilFromSeconds, which undo each other for real
 * dates. Going from UTC to local time adds the offset in force, worked out from that year's two
 * clock changes; going back tries both offsets and keeps the one that holds. Formatting and
 * parsing are built on these conversions, and no state is kept between calls.
 */
#include "WireTime.h"

#include <cstdio>

namespace orvel::backend {

// Years are counted from March, so a leap day comes last and cannot shift the months before it.
// 400-year eras have 146097 days, and 719468 is the day count from 0000-03-01 to 1970-01-01. The
// date is not checked: 31 February 2023 comes out as 3 March, which isCalendarDate depends on.
std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted to round down: -1 gives era
    // -1 and year 399 within it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The months from March on repeat in groups of 153 days per five months; April, month 1 here,
    // starts at (153 + 2) / 5 = 31.
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilTime civilFromSeconds(Seconds s) {
    std::int64_t days = s / 86400;
    std::int64_t rem = s % 86400;
    // Rounds down for instants before 1970: -1 becomes day -1 with 86399 seconds, that is
    // 1969-12-31 23:59:59.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days first lets a plain division by 365 find the year. The era's last
    // day, 146096, becomes 145999 and stays in year 399 instead of spilling into 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    CivilTime c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 10 and 11 of the March-based year are January and February. They belong to the next
    // civil year, hence the one added to the year below.
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2));
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem % 3600 / 60);
    c.second = static_cast<int>(rem % 60);
    return c;
}

namespace {
constexpr int kStandard = 10 * 3600;
constexpr int kDaylight = 11 * 3600;

// Day of month of the first Sunday of the month.
int firstSunday(int year, int month) {
    const std::int64_t d = daysFromCivil(year, month, 1);
    const int weekday = static_cast<int>(((d % 7) + 7 + 3) % 7); // 0 = Monday; 1970-01-01 was a Thursday
    // 1 April 2024 was a Monday (0), giving 1 + 6 = 7. For a month that starts on a Sunday, the
    // outer modulo turns 7 into 0 and the answer is 1.
    return 1 + (7 - (weekday + 1) % 7) % 7;
}

// The instants daylight time ends (the first Sunday of April at 03:00 daylight, 16:00 UTC the day
// before) and starts (the first Sunday of October at 02:00 standard, 16:00 UTC the day before).
struct ClockChanges {
    Seconds daylightEnds, daylightStarts;
};

ClockChanges clockChanges(int year) {
    return {daysFromCivil(year, 4, firstSunday(year, 4)) * 86400 + 3 * 3600 - kDaylight,
            daysFromCivil(year, 10, firstSunday(year, 10)) * 86400 + 2 * 3600 - kStandard};
}
} // namespace

// Daylight time spans the new year, so it holds before the April change or from the October one.
// Choosing the year by standard time can be an hour late at new year, which does no harm: both
// sides of it are daylight time.
int regionOffsetSeconds(Seconds utc) {
    const ClockChanges changes = clockChanges(civilFromSeconds(utc + kStandard).year);
    return (utc < changes.daylightEnds || utc >= changes.daylightStarts) ? kDaylight : kStandard;
}

Seconds regionLocalToUtc(const CivilTime& local) {
    const Seconds naive = daysFromCivil(local.year, local.month, local.day) * 86400 + local.hour * 3600 +
                          local.minute * 60 + local.second;
    // Read as daylight time first: of a time the clocks show twice, that is the earlier instant.
    const Seconds asDaylight = naive - kDaylight;
    if (regionOffsetSeconds(asDaylight) == kDaylight)
        return asDaylight;
    // For the skipped 2024-10-06 02:30, the daylight reading is 15:30 UTC the day before, still
    // standard time, and the standard reading is 16:30 UTC, already daylight time. Both fail and
    // the jump at 16:00 UTC is returned.
    const Seconds asStandard = naive - kStandard;
    if (regionOffsetSeconds(asStandard) == kStandard)
        return asStandard;
    // Neither reading holds: a time the clocks skip when they go forward. It stands for the instant
    // they jump, the first one after it that they show.
    return clockChanges(local.year).daylightStarts;
}

// Adds the seconds to the calendar date before any offset is applied, so a clock change during the
// day does not move the result. 90000 seconds carries over to 01:00 on the next day.
Seconds regionWallTime(Seconds dayInstant, Seconds secondsOfDay) {
    const CivilTime day = civilFromSeconds(dayInstant + regionOffsetSeconds(dayInstant));
    return regionLocalToUtc(
        civilFromSeconds(daysFromCivil(day.year, day.month, day.day) * 86400 + secondsOfDay));
}

// The clocks change at 02:00 and 03:00, so midnight is neither skipped nor repeated and names one
// instant.
Seconds regionMidnight(Seconds utc) {
    CivilTime c = civilFromSeconds(utc + regionOffsetSeconds(utc));
    c.hour = c.minute = c.second = 0;
    return regionLocalToUtc(c);
}

int regionWeekday(Seconds utc) {
    const Seconds local = utc + regionOffsetSeconds(utc);
    std::int64_t days = local / 86400;
    if (local % 86400 < 0)
        --days;
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

// The "+" in both patterns is fixed, which holds because the region's offset is either 10 or 11
// hours.
std::string formatRegionTime(Seconds utc, RegionTimeForm form) {
    const int offset = regionOffsetSeconds(utc);
    const CivilTime c = civilFromSeconds(utc + offset);
    char buf[40];
    if (form == RegionTimeForm::travelEstimate)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.0+%02d%02d", c.year, c.month, c.day,
                      c.hour, c.minute, c.second, offset / 3600, offset % 3600 / 60);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d+%02d:%02d", c.year, c.month, c.day,
                      c.hour, c.minute, c.second, offset / 3600, offset % 3600 / 60);
    return buf;
}

namespace {
// Accepts exactly n digits, with no sign or blank, and leaves out untouched on failure.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}
} // namespace

// Converts the date to days and back: one that does not exist returns as another date and so
// differs.
bool isCalendarDate(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const CivilTime c = civilFromSeconds(daysFromCivil(year, month, day) * 86400);
    return c.year == year && c.month == month && c.day == day;
}

std::optional<Seconds> parseWireTime(std::string_view t) {
    CivilTime c;
    // The first digits call checks its own bounds; the size test right after it must come before
    // the direct indexing, which reaches t[13].
    if (!digits(t, 0, 4, c.year) || t.size() < 16 || t[4] != '-' || !digits(t, 5, 2, c.month) ||
        t[7] != '-' || !digits(t, 8, 2, c.day) || (t[10] != 'T' && t[10] != 't') ||
        !digits(t, 11, 2, c.hour) || t[13] != ':' || !digits(t, 14, 2, c.minute))
        return std::nullopt;
    size_t pos = 16;
    if (pos < t.size() && t[pos] == ':') {
        if (!digits(t, pos + 1, 2, c.second))
            return std::nullopt;
        pos += 3;
        if (pos < t.size() && t[pos] == '.') {
            ++pos;
            while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9')
                ++pos;
        }
    }
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (!isCalendarDate(c.year, c.month, c.day) || c.hour > 23 || c.minute > 59 || c.second > 60)
        return std::nullopt;
    int offset = 0;
    // A zone is required: a time without one is refused, not taken as local.
    if (pos >= t.size())
        return std::nullopt;
    if (t[pos] == 'Z' || t[pos] == 'z') {
        if (pos + 1 != t.size())
            return std::nullopt;
    } else if (t[pos] == '+' || t[pos] == '-' || t[pos] == ' ') {
        const int sign = t[pos] == '-' ? -1 : 1;
        int hh = 0, mm = 0;
        if (!digits(t, pos + 1, 2, hh))
            return std::nullopt;
        size_t rest = pos + 3;
        if (rest < t.size() && t[rest] == ':')
            ++rest;
        if (rest < t.size()) {
            if (!digits(t, rest, 2, mm) || rest + 2 != t.size())
                return std::nullopt;
        }
        if (hh > 18 || mm > 59)
            return std::nullopt;
        offset = sign * (hh * 3600 + mm * 60);
    } else {
        return std::nullopt;
    }
    const Seconds naive =
        daysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
    // A zone ahead of UTC shows a later clock, so its offset is taken off: 14:07:45+11:00 is
    // 03:07:45 UTC.
    return naive - offset;
}

// Hours are not wrapped into days: 90061 gives "25:01:01". A negative duration gives "00:00:00".
std::string formatDuration(Seconds seconds) {
    if (seconds < 0)
        seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return buf;
}

} // namespace orvel::backend
