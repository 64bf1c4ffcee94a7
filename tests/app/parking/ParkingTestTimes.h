#pragma once
// The zones the parking tests are written in, and instants of 2024 in Sydney.
#include <QDateTime>
#include <QTimeZone>

namespace orvel::parkingtest {

inline const QTimeZone sydney("Australia/Sydney");
inline const QTimeZone melbourne("Australia/Melbourne");

inline QDateTime at(int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second), sydney);
}

} // namespace orvel::parkingtest
