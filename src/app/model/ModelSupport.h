#pragma once

// Small shared pieces of the data model: the position and zoned-date values, the backend error
// forms the readers raise, the debug log and localised-text lookup the readers use.
#include "platform/json/DecodeError.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace orvel {

// A position. The map builds coordinates with speed and accuracy -1.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    double speed = -1;
    double horizontalAccuracy = -1;
    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// An instant with the zone it is shown in.
struct DateTimeZone {
    QDateTime date; // UTC
    QTimeZone timeZone;
    friend bool operator==(const DateTimeZone&, const DateTimeZone&) = default;
};

// The backend's "bad data" and "bad response" as decoding failures: a document of the wrong
// shape, a wire date that does not parse, a malformed map feature.
json::DecodeError badData(QString path, QString why);
json::DecodeError badResponse(QString path, QString why);
bool isBadData(const json::DecodeError& error);
bool isBadResponse(const json::DecodeError& error);

// The module's debug log: one line to the debug output (category "orvel.model").
void debugPrint(const QString& line);

// Localised texts: the installed table's text for `key`, or "[LOC_ERR] " + key when it has none.
using LocalizedStringTable = std::function<std::optional<QString>(const QString& key)>;
QString localizedString(const QString& key);
void setLocalizedStringTable(LocalizedStringTable table);

// Word capitalisation as the phone does it: words split at white space; each word's first letter
// upper case and the rest lower case ("night-bus STOP" -> "Night-bus Stop").
QString capitalizedWords(const QString& text);

// The device's current zone (tests fix it with TZ).
QTimeZone deviceTimeZone();

} // namespace orvel

#include <QColor>

namespace orvel {

// Named colours of the app's assets; none when the table has no such colour.
using NamedColourTable = std::function<std::optional<QColor>(const QString& name)>;
std::optional<QColor> namedColour(const QString& name);
void setNamedColourTable(NamedColourTable table);

// "#RRGGBB": each component times 255, rounded half away from zero, clamped to 0..255.
QString hexValue(const QColor& colour);

} // namespace orvel
