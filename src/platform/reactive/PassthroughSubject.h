#pragma once

#include "AnyPublisher.h"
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
        : PassthroughSubject(std::make_shared<State>()) {}

    void send(const T& value) const {
        auto state = m_state; // a handler may drop the last other handle
        if (!state->completion)
            state->subscribers.send(value);
    }
    // For subjects of no value (`PassthroughSubject<Unit>`).
    void send() const requires std::same_as<T, Unit> { send(Unit{}); }
    void complete(Completion<E> completion) const {
        auto state = m_state;
        if (state->completion)
            return;
        state->completion = completion;
        state->subscribers.complete(completion);
    }

private:
    struct State {
        detail::SubscriberList<T, E> subscribers;
        std::optional<Completion<E>> completion;
    };

    explicit PassthroughSubject(std::shared_ptr<State> state)
        : AnyPublisher<T, E>(AnyPublisher<T, E>::create(subscribeTo(state)))
        , m_state(std::move(state)) {}

    static typename AnyPublisher<T, E>::OnSubscribe subscribeTo(const std::shared_ptr<State>& state) {
        std::weak_ptr<State> weak = state;
        return [weak](Subscriber<T, E> down) -> AnyCancellable {
            auto s = weak.lock();
            if (!s)
                return {};
            if (s->completion) {
                down.complete(*s->completion);
                return {};
            }
            const std::uint64_t id = s->subscribers.add(down);
            return AnyCancellable([weak, id] {
                if (auto s = weak.lock())
                    s->subscribers.remove(id);
            });
        };
    }

    std::shared_ptr<State> m_state;
};

} // namespace orvel::rx
