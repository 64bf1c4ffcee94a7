#pragma once

#include "AnyPublisher.h"
#include "detail/SubjectSubscription.h"
#include "platform/foundation/Result.h"

namespace orvel::rx {

// A publisher that code sends into. A handle with reference semantics: copies share one
// subject. It is itself an AnyPublisher, so operators and sink apply directly.
// - send() delivers synchronously, inside the call, to the current subscribers in subscription
//   order; nothing is kept for later subscribers.
// - Re-entrant sends from a handler are delivered at once (nested); subscribers added during a
//   send do not receive that value; subscribers cancelled during a send are skipped.
// - complete() ends the subject: later sends are ignored and later subscribers receive only the
//   completion.
// - Subscriptions do not keep the subject alive.
template <class T, class E = Never>
class PassthroughSubject : public AnyPublisher<T, E> {
public:
    PassthroughSubject()
        : PassthroughSubject(detail::makeHeldWhileBusy<State>()) {}

    void send(const T& value) const {
        auto& state = *m_state; // a handler may drop the last handle: the state outlives this call
        if (state.completion)
            return;
        detail::BusyScope scope(state);
        state.subscribers.send(value);
    }
    // For subjects of no value (`PassthroughSubject<Unit>`).
    void send() const requires std::same_as<T, Unit> { send(Unit{}); }
    void complete(Completion<E> completion) const { detail::completeSubject(m_state, completion); }

private:
    struct State : detail::HeldWhileBusy {
        detail::SubscriberList<T, E> subscribers{*this};
        std::optional<Completion<E>> completion;
        void onIdle() { subscribers.compact(); }
    };

    explicit PassthroughSubject(std::shared_ptr<State> state)
        : AnyPublisher<T, E>(
              AnyPublisher<T, E>::create(detail::subjectOnSubscribe<detail::OnJoin::nothing>(state)))
        , m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

} // namespace orvel::rx
