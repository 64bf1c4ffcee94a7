/*
 * Lets several subscribers use one upstream subscription. Both operators build a state up front
 * that holds a subscriber list, the upstream token and the completion, and the returned
 * publisher's subscribe function works on that state. share connects when its first subscriber
 * joins and disconnects when the last one leaves, whereas startAndReplay subscribes during the
 * call itself and records each value for later subscribers. Both store the completion before
 * delivering it, so someone who joins from a completion handler is completed at once.
 */
#pragma once

// Multicasting operators of AnyPublisher. Included by AnyPublisher.h; include that instead.

#include "../AnyPublisher.h"

#include <vector>

namespace orvel::rx {

// Later subscribers see only values sent after they join. If all leave before the source ends, the
// next one connects to the source afresh; once it has ended, newcomers get just the stored
// completion.
template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::share() const {
    struct State : detail::HeldWhileBusy {
        AnyPublisher<T, E> source;
        detail::SubscriberList<T, E> subscribers{*this};
        AnyCancellable upstream;
        std::optional<Completion<E>> completion;
        bool connected = false;
        void onIdle() { subscribers.compact(); }
    };
    auto state = detail::makeHeldWhileBusy<State>();
    state->source = *this;
    // Subscriptions hold the state strongly (a shared pipeline keeps running while subscribed,
    // even when the shared publisher itself is dropped); the upstream handlers hold it weakly.
    return create([state](Subscriber<T, E> down) -> AnyCancellable {
        if (state->completion) {
            down.complete(*state->completion);
            return {};
        }
        // Registered before connecting, so values that the source sends during subscribe reach
        // this first subscriber.
        const std::uint64_t id = state->subscribers.add(down);
        if (!state->connected) {
            // Set before subscribing, so a subscriber that joins from a handler during the
            // connection does not open a second one.
            state->connected = true;
            std::weak_ptr<State> weak = state;
            auto token = state->source.subscribe(Subscriber<T, E>(
                [weak](const T& value) {
                    if (auto s = weak.lock()) {
                        detail::BusyScope scope(*s);
                        s->subscribers.send(value);
                    }
                },
                [weak](Completion<E> completion) {
                    if (auto s = weak.lock()) {
                        s->completion = completion;
                        s->connected = false;
                        auto finished = std::move(s->upstream); // released once delivered
                        s->subscribers.complete(completion);
                    }
                }));
            // A source that completed during subscribe has already cleared the flag; its token is
            // then dropped here instead of stored.
            if (state->connected && !state->completion)
                state->upstream = std::move(token);
        }
        return AnyCancellable([state, id] {
            state->subscribers.remove(id);
            if (state->subscribers.empty() && state->connected) {
                state->connected = false;
                auto upstream = std::move(state->upstream); // cancelled here
            }
        });
    });
}

template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::startAndReplay() const {
    struct State : detail::HeldWhileBusy {
        detail::SubscriberList<T, E> subscribers{*this};
        // Grows with each upstream value and is not trimmed while the state lives.
        std::vector<T> values;
        std::optional<Completion<E>> completion;
        AnyCancellable upstream;
        void onIdle() { subscribers.compact(); }
    };
    auto state = detail::makeHeldWhileBusy<State>();
    std::weak_ptr<State> weak = state;
    auto token = subscribe(Subscriber<T, E>(
        [weak](const T& value) {
            if (auto s = weak.lock()) {
                s->values.push_back(value);
                detail::BusyScope scope(*s);
                s->subscribers.send(value);
            }
        },
        [weak](Completion<E> completion) {
            if (auto s = weak.lock()) {
                s->completion = completion;
                s->subscribers.complete(completion);
            }
        }));
    if (!state->completion)
        state->upstream = std::move(token);
    return create([state](Subscriber<T, E> down) -> AnyCancellable {
        // Index loop: a value recorded while replaying is replayed too.
        for (std::size_t i = 0; i < state->values.size() && down.isActive(); ++i) {
            // Copied because the handler may cause another value to be recorded, and the vector's
            // growth would invalidate a reference into it.
            const T value = state->values[i];
            down.send(value);
        }
        if (state->completion) {
            down.complete(*state->completion);
            return {};
        }
        // Joins the list only after the replay. A value recorded during the loop is delivered by
        // the loop, so it does not come through the list as well.
        const std::uint64_t id = state->subscribers.add(down);
        return AnyCancellable([state, id] { state->subscribers.remove(id); });
    });
}

} // namespace orvel::rx
