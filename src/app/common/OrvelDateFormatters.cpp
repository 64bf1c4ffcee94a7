/*
 * Makes the date texts the app sends and shows. The wire functions hand back a formatter for the
 * caller to use, while the display functions format one date straight to text in the caller's
 * zone. The 12-hour clock text is built in one place and the other 12-hour texts reuse it, so a
 * change there reaches them too.
 */
#include "app/common/OrvelDateFormatters.h"

#include "platform/foundation/Calendar.h"

namespace orvel::OrvelDateFormatters {

namespace API {

DateFormatter requestOut(const std::optional<QTimeZone>& timezone) {
    // The zeros are literal digits in the pattern, so seconds are cut and not rounded: 14:05:59
    // goes out as 14:05:00.
    return DateFormatter::wire(QStringLiteral("yyyy-MM-dd'T'HH:mm:00ZZZZZ"),
                               timezone.value_or(deviceTimeZone()));
}

DateFormatter trackingTimestampOut() {
    return DateFormatter::wire(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"), deviceTimeZone());
}

} // namespace API

namespace Output {

QString timeOutHmm(const QDateTime& date, const QTimeZone& timeZone) {
    return DateFormatter::display(QStringLiteral("h:mma"), timeZone)
        .withAmPmSymbols(QStringLiteral("am"), QStringLiteral("pm"))
        .string(date);
}

QString timeOut(const QDateTime& date, const QTimeZone& timeZone) {
    return timeOutHmm(date, timeZone);
}

QString timeParkingOut(const QDateTime& date, const QTimeZone& timeZone) {
    return DateFormatter::display(QStringLiteral("HH:mm"), timeZone).string(date);
}

QString dateTimeParkingOut(const QDateTime& date, const QTimeZone& timeZone) {
    return DateFormatter::display(QStringLiteral("d MMM HH:mm"), timeZone).string(date);
}

QString relativeTimeDateOutput(const QDateTime& date, const QTimeZone& timeZone, const QDateTime& now) {
    const QString time = timeOutHmm(date, timeZone);
    if (Calendar().isDateInToday(date, now))
        return time;
    // The date part uses the same zone as the clock time, so both halves describe one local
    // moment.
    return time + QStringLiteral(", ") +
           DateFormatter::display(QStringLiteral("EEE MMM d"), timeZone).string(date);
}

} // namespace Output
} // namespace orvel::OrvelDateFormatters
