/*
 * Splits whole minutes or seconds into hours and a remainder by integer division and joins the
 * numbers to localised unit words.
 */
#include "app/common/DurationFormatter.h"

#include "app/common/LocalizedString.h"

namespace orvel::DurationFormatter {

QString formatAsHoursMins(qint64 minutes) {
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    // Built before the hour test because both results can use it: 125 minutes give hours 2 and
    // rest 5, so this part ends "2 hrs 5 mins".
    const QString minutesPart = QString::number(rest) + QLatin1Char(' ') +
                                LocalizedString::countedText(QStringLiteral("shared_mins"), rest);
    if (minutes < 60)
        return minutesPart;
    QString text = QString::number(hours) + QLatin1Char(' ') +
                   LocalizedString::countedText(QStringLiteral("shared_hrs"), hours);
    if (rest > 0)
        text += QLatin1Char(' ') + minutesPart;
    return text;
}

QString convertToHM(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    QString text;
    if (seconds >= 3600)
        text += QString::number(hours) + LocalizedString::TbTNavigation::remain_time_unit_hour() +
                QLatin1Char(' ');
    // Leftover seconds are cut, not rounded: 3719 leaves a rest of 119, which reads as 1 minute.
    if (rest >= 60)
        text += QString::number(rest / 60) + LocalizedString::TbTNavigation::remain_time_unit_minute();
    // Reached only below 60 seconds, zero included.
    if (text.isEmpty())
        text = QStringLiteral("1") + LocalizedString::TbTNavigation::remain_time_unit_minute();
    return text;
}

} // namespace orvel::DurationFormatter
