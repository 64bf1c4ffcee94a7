#include "platform/foundation/FatalError.h"

#include <QEventLoop>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace orvel {
namespace {

std::atomic<FatalErrorHandler> g_handler{nullptr};

void defaultHandler(const QString& message, const char* file, int line) {
    std::fprintf(stderr, "Fatal error: %s (%s:%d)\n", qUtf8Printable(message), file ? file : "?", line);
    std::fflush(stderr);
    std::abort();
}

} // namespace

void fatalError(const QString& message, const char* file, int line) {
    const FatalErrorHandler handler = g_handler.load();
    (handler ? handler : &defaultHandler)(message, file, line);
    // A handler that returns cannot make the caller's state sound again.
    std::abort();
}

void unreachable() {
    // A loop of our own also gives a thread without an event dispatcher one. It serves events
    // rather than exec()s: once the thread is told to quit, exec() returns at once without serving
    // anything.
    QEventLoop loop;
    for (;;)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

FatalErrorHandler setFatalErrorHandler(FatalErrorHandler handler) {
    return g_handler.exchange(handler);
}

FatalErrorForTesting::FatalErrorForTesting(const QString& message, const char* file, int line)
    : std::runtime_error(message.toStdString())
    , message(message)
    , file(file)
    , line(line) {}

void throwingFatalErrorHandler(const QString& message, const char* file, int line) {
    throw FatalErrorForTesting(message, file, line);
}

} // namespace orvel
