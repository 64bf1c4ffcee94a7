#pragma once

#include "platform/foundation/DateFormatter.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace orvel::OrvelDateFormatters {

// Wire formats: POSIX locale, Gregorian calendar and ASCII digits whatever the traveller's
// settings, so the backend always reads the same text.
namespace API {
// "yyyy-MM-dd'T'HH:mm:00ZZZZZ": seconds always "00", the offset as "+11:00" or "Z". In the given
// zone, or the device's when none is given. For the request headers, journey and parking times.
DateFormatter requestOut(const std::optional<QTimeZone>& timezone = std::nullopt);
// "yyyy-MM-dd'T'HH:mm:ssZZZZZ" in the device's zone: the real seconds, for the position-tracking
// requests.
DateFormatter trackingTimestampOut();
} // namespace API

// Clock texts shown to the traveller, in the given zone; names follow the device's locale.
namespace Output {
// "h:mma" with the markers "am" and "pm": "2:05pm", "12:10am".
QString timeOutHmm(const QDateTime& date, const QTimeZone& timeZone);
// The same text as timeOutHmm.
QString timeOut(const QDateTime& date, const QTimeZone& timeZone);
// "HH:mm": "14:05".
QString timeParkingOut(const QDateTime& date, const QTimeZone& timeZone);
// "d MMM HH:mm": "5 Mar 14:05".
QString dateTimeParkingOut(const QDateTime& date, const QTimeZone& timeZone);
// timeOutHmm, followed by ", " and "EEE MMM d" ("2:05pm, Tue Mar 5") when `date` is not on the
// same day as `now` in the device's calendar and zone (the day test ignores `timeZone`).
QString relativeTimeDateOutput(const QDateTime& date, const QTimeZone& timeZone, const QDateTime& now);
} // namespace Output

} // namespace orvel::OrvelDateFormatters
