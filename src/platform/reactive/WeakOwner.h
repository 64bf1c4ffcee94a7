#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <type_traits>
#include <utility>

namespace orvel::rx {

// Wraps a handler so it captures its owner weakly: `handler(owner, args...)` runs only while the
// owner is alive, and is a no-op afterwards.
//
//     m_location.sink(rx::weakly(this, [](MapStore& self, const Coordinate& c) { ... }))
//         .store(m_cancellables);
template <class Owner, class F>
requires std::is_base_of_v<QObject, Owner>
auto weakly(Owner* owner, F handler) {
    return [guard = QPointer<Owner>(owner), handler = std::move(handler)](auto&&... args) mutable {
        if (Owner* self = guard.data())
            handler(*self, std::forward<decltype(args)>(args)...);
    };
}

template <class Owner, class F>
auto weakly(const std::shared_ptr<Owner>& owner, F handler) {
    return [guard = std::weak_ptr<Owner>(owner), handler = std::move(handler)](auto&&... args) mutable {
        if (auto self = guard.lock())
            handler(*self, std::forward<decltype(args)>(args)...);
    };
}

} // namespace orvel::rx
