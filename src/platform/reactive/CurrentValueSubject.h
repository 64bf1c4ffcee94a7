#pragma once

#include "AnyPublisher.h"
#include "detail/SubjectSubscription.h"

namespace orvel::rx {

// A subject that holds a current value. A handle with reference semantics: copies share one
// subject. It is itself an AnyPublisher.
// - Subscribing delivers the current value at once (synchronously), then every later send: a
//   late subscriber replays the latest value (a stale error included).
// - send() stores the value first, then delivers it synchronously to the subscribers in
//   subscription order, so value() inside a handler is already the new value.
// - A handler may send again re-entrantly (a counter reset to 0 inside its own handler): the
//   nested value is stored and delivered at once, then the outer delivery carries on.
// - complete() ends the subject; value() keeps the last value.
template <class T, class E = Never>
class CurrentValueSubject : public AnyPublisher<T, E> {
public:
    explicit CurrentValueSubject(T initial)
        : CurrentValueSubject(detail::makeHeldWhileBusy<State>(std::move(initial))) {}

    const T& value() const { return m_state->value; }

    void send(T value) const {
        auto& state = *m_state; // a handler may drop the last handle: the state outlives this call
        if (state.completion)
            return;
        state.value = value;
        detail::BusyScope scope(state);
        // `value` (this call's own copy) is delivered, so a nested send cannot change what the
        // remaining subscribers of this round receive.
        state.subscribers.send(value);
    }
    void complete(Completion<E> completion) const { detail::completeSubject(m_state, completion); }

private:
    struct State : detail::HeldWhileBusy {
        explicit State(T initial)
            : value(std::move(initial)) {}
        T value;
        detail::SubscriberList<T, E> subscribers{*this};
        std::optional<Completion<E>> completion;
        void onIdle() { subscribers.compact(); }
    };

    // A new subscriber is registered before the current value goes out, so a send made by that
    // first handler reaches it too.
    explicit CurrentValueSubject(std::shared_ptr<State> state)
        : AnyPublisher<T, E>(
              AnyPublisher<T, E>::create(detail::subjectOnSubscribe<detail::OnJoin::sendCurrentValue>(state)))
        , m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

} // namespace orvel::rx
