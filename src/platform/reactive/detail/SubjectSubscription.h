#pragma once

// How subscribers join and leave a subject (PassthroughSubject, CurrentValueSubject, Published).
// Included by those headers; include them instead.

#include "../AnyCancellable.h"
#include "../Subscriber.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace orvel::rx::detail {

// What a subject gives a subscriber as it joins.
enum class OnJoin {
    nothing,          // only the later sends
    sendCurrentValue, // `state.value` at once, then the later sends
};

// The subscribe function of the subject whose shared state is `state`, for
// AnyPublisher::create. The state has `subscribers` (a SubscriberList) and, for
// OnJoin::sendCurrentValue, `value`.
// - A state with a `completion` (an optional Completion) that is set completes a new subscriber
//   at once and keeps nothing; a state without one never ends.
// - Otherwise the subscriber is registered BEFORE the current value goes out, so a send made by
//   that first handler reaches it too. The value sent is a copy taken then: a nested send cannot
//   change what this first delivery carries.
// - The returned AnyCancellable removes the subscriber. The function and the cancellables hold
//   the state weakly, so subscriptions do not keep the subject alive; once it is gone a new
//   subscriber gets nothing.
template <OnJoin onJoin, class State>
auto subjectOnSubscribe(const std::shared_ptr<State>& state) {
    std::weak_ptr<State> weak = state;
    return [weak]<class T, class E>(Subscriber<T, E> down) -> AnyCancellable {
        auto s = weak.lock();
        if (!s)
            return {};
        if constexpr (requires { s->completion; }) {
            if (s->completion) {
                down.complete(*s->completion);
                return {};
            }
        }
        const std::uint64_t id = s->subscribers.add(down);
        if constexpr (onJoin == OnJoin::sendCurrentValue) {
            const auto current = s->value;
            down.send(current);
        }
        return AnyCancellable([weak, id] {
            if (auto s = weak.lock())
                s->subscribers.remove(id);
        });
    };
}

// Ends the subject: the completion is kept for later subscribers and the present ones are
// removed and completed. Only the first completion counts.
template <class State, class E>
void completeSubject(std::shared_ptr<State> state, const Completion<E>& completion) {
    // `state` is this call's own reference: a handler may drop the last handle of the subject.
    if (state->completion)
        return;
    state->completion = completion;
    state->subscribers.complete(completion);
}

} // namespace orvel::rx::detail
