#pragma once

#include "platform/foundation/Result.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

namespace orvel {

// The device's time zone: the system zone unless a test set another. Every "current zone" use
// (display times, request times, calendar days) reads it here.
QTimeZone deviceTimeZone();
// Replaces the device zone (an invalid zone goes back to the system zone).
void setDeviceTimeZone(const QTimeZone& zone);

// The ICU locale id of a QLocale ("de_DE"); Qt's "C" locale maps to "en_US_POSIX".
QString icuLocaleId(const QLocale& locale);

struct DateParseError {
    QString text;    // what was given
    QString pattern; // what it had to match
    friend bool operator==(const DateParseError&, const DateParseError&) = default;
};

// A fixed-pattern date formatter and parser (UTS #35 patterns):
// "yyyy-MM-dd'T'HH:mm:ssZZZZZ", "h:mma", "EEE MMM d", ...
//
// - wire(): the POSIX locale, Gregorian calendar and ASCII digits whatever the traveller's
//   settings, for every text sent to the backend or stored. "ZZZZZ" writes "Z" at offset zero.
// - display(): the traveller's locale (the device locale by default) for texts shown on screen.
//
// Parsing is strict: the whole text must match the pattern, fields must be in range (no
// 31 February), otherwise an error. ICU formatters are created once per (pattern, locale, zone,
// symbols) and thread and reused, so building a DateFormatter per call is cheap.
class DateFormatter {
public:
    static DateFormatter wire(QString pattern, QTimeZone zone = QTimeZone::utc());
    static DateFormatter display(QString pattern, QTimeZone zone = deviceTimeZone(),
                                 const QLocale& locale = QLocale());

    // The am/pm markers the "a" field writes and reads.
    DateFormatter withAmPmSymbols(QString am, QString pm) const;

    // The instant in the formatter's zone; an invalid QDateTime gives "".
    QString string(const QDateTime& instant) const;
    // The instant the text names, expressed in the formatter's zone. Fields missing from the
    // pattern take their 1970-01-01 00:00 values.
    Result<QDateTime, DateParseError> date(QStringView text) const;

    const QString& pattern() const { return m_pattern; }
    const QTimeZone& timeZone() const { return m_zone; }
    const QString& localeId() const { return m_localeId; }

private:
    DateFormatter(QString pattern, QTimeZone zone, QString localeId);

    QString m_pattern;
    QTimeZone m_zone;
    QString m_localeId;
    QString m_am;
    QString m_pm;
};

// The default description of a date in log lines: "2023-05-01 08:15:00 +0000", always in UTC,
// fractional seconds dropped.
QString dateDescription(const QDateTime& instant);

} // namespace orvel
