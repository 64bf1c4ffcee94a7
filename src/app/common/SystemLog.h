#pragma once

namespace orvel {

// Writes a printf-style message to the system log (Qt's message handler at info level, which the
// app masks and hands to the journal or standard error), the format and its arguments as given.
// The debug log beside it (print) is plain standard output; this one is for what the system log
// should keep.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace orvel
