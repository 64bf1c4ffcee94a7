#pragma once

#include <QString>

#include <stdexcept>

namespace orvel {

// A programming error that must not go on. The process calls
// the installed handler; the default logs the message with its place and aborts.
//
// A handler may throw (tests install one that throws FatalErrorForTesting, so a test can see the
// fatal path without ending the process). If a handler returns normally the process aborts
// anyway: fatalError never returns.
using FatalErrorHandler = void (*)(const QString& message, const char* file, int line);

[[noreturn]] void fatalError(const QString& message, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE());

// Never returns: runs the calling thread's event loop again and again, forever. Timers, posted
// events and queued calls of the thread go on being served (a quit of the thread only starts the
// loop again), but the code after the call never runs. A handler can end with it, so that its
// thread stops making progress without stopping the process.
[[noreturn]] void unreachable();

// Installs `handler` (nullptr restores the default) and returns the previous one. Thread-safe.
FatalErrorHandler setFatalErrorHandler(FatalErrorHandler handler);

// The exception thrown by throwingFatalErrorHandler.
class FatalErrorForTesting : public std::runtime_error {
public:
    FatalErrorForTesting(const QString& message, const char* file, int line);
    QString message;
    const char* file;
    int line;
};

// A handler for tests: throws FatalErrorForTesting.
void throwingFatalErrorHandler(const QString& message, const char* file, int line);

// Installs the throwing handler for its lifetime, restoring the previous one afterwards.
class ScopedThrowingFatalErrorHandler {
public:
    ScopedThrowingFatalErrorHandler()
        : m_previous(setFatalErrorHandler(&throwingFatalErrorHandler)) {}
    ~ScopedThrowingFatalErrorHandler() { setFatalErrorHandler(m_previous); }
    ScopedThrowingFatalErrorHandler(const ScopedThrowingFatalErrorHandler&) = delete;
    ScopedThrowingFatalErrorHandler& operator=(const ScopedThrowingFatalErrorHandler&) = delete;

private:
    FatalErrorHandler m_previous;
};

} // namespace orvel
