#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace orvel {

// Fixed wire formats, read the same under every locale and calendar: ASCII digits, Gregorian
// calendar, no locale data involved.

// "yyyy-MM-dd'T'HH:mm:ssZZZZZ": the zone is "Z", "+hh:mm" or "+hhmm". No fraction. The instant in UTC.
std::optional<QDateTime> parseWireDateTime(QStringView text);

// "yyyy-MM-dd'T'HH:mm:ss.SZ": one or more fraction digits, then "Z", "+hhmm" or "+hh:mm".
std::optional<QDateTime> parseWireDateTimeWithFraction(QStringView text);
// The same, from the UTF-8 bytes of a document's string.
std::optional<QDateTime> parseWireDateTimeWithFraction(std::string_view utf8);

// "HH:mm:ss" (hours 0-23, one or two digits per field) as seconds; none when it does not parse.
std::optional<int> parseClockSeconds(QStringView text);

} // namespace orvel
