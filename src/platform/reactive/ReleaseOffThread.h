#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace orvel::rx {

// Drops `value` on a worker of the global thread pool instead of the calling thread. Freeing a
// large value (a list of thousands of places, a map source's features) takes milliseconds that the
// main thread would otherwise spend between an answer and its frame. Only this reference moves:
// whatever other owners still share stays alive with them, and is freed by the last one, on
// whichever thread that is.
//
// The value must be safe to destroy on another thread: plain data, implicitly shared Qt values and
// shared pointers to such, no QObject and nothing tied to a thread. The global pool finishes its
// work before the application object is gone, so nothing is left unreleased at exit.
template <class T>
void releaseOffThread(T value) {
    // The pool takes a copyable callable; the box is its only owner, so the worker frees the value.
    auto box = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([box = std::move(box)]() mutable { box.reset(); });
}

} // namespace orvel::rx
