#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace orvel {

// A moment paired with the time zone in which it is shown as a clock time (a departure in the
// stop's zone, a journey leg in the planner's). Built by the decoders, read by the list views; it
// has no equality or coding of its own.
struct DateTimeZone {
    QDateTime date;
    QTimeZone timeZone;
};

} // namespace orvel
