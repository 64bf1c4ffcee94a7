/*
 * Changes what happens when a publisher ends, while its values pass through untouched. Each
 * operator captures its upstream and does nothing until someone subscribes; it then subscribes
 * upstream with handlers that forward values and treat the completion in their own way. mapError
 * and setFailureType hand back the upstream token directly. catchError and retry start further
 * subscriptions, so they keep a shared state that owns the inner tokens, and their completion
 * handlers reach it weakly because it owns the subscriptions they belong to.
 */
#pragma once

// Failure operators of AnyPublisher. Included by AnyPublisher.h; include that instead.

#include "../AnyPublisher.h"

namespace orvel::rx {

namespace detail {

template <class T, class E, class E2>
AnyPublisher<T, E2> mapErrorPublisher(AnyPublisher<T, E> upstream, std::function<E2(const E&)> transform) {
    // One function object is shared by all subscriptions, so state inside a caller's lambda is
    // shared between them as well.
    auto fn = std::make_shared<const std::function<E2(const E&)>>(std::move(transform));
    return AnyPublisher<T, E2>::create([upstream = std::move(upstream), fn](Subscriber<T, E2> down) {
        return upstream.subscribe(Subscriber<T, E>(forwardValue(down), [down, fn](Completion<E> completion) {
            if (completion.isFinished())
                down.complete(Completion<E2>::finished());
            else
                down.complete(Completion<E2>::failed((*fn)(completion.error())));
        }));
    });
}

// Only a failure of the upstream reaches the handler. The fallback is subscribed with plain
// forwarding, so its own failure goes downstream as an E2 and is not caught again.
template <class T, class E, class E2>
AnyPublisher<T, E2> catchPublisher(AnyPublisher<T, E> upstream,
                                   std::function<AnyPublisher<T, E2>(const E&)> handler) {
    // Two slots are needed because a synchronous upstream can fail inside its own subscribe call.
    // The fallback token is then stored first and the upstream token assigned afterwards; with a
    // single slot that assignment would replace the fallback.
    struct State {
        AnyCancellable upstream;
        AnyCancellable fallback;
    };
    auto fn = std::make_shared<const std::function<AnyPublisher<T, E2>(const E&)>>(std::move(handler));
    return AnyPublisher<T, E2>::create([upstream = std::move(upstream), fn](Subscriber<T, E2> down) {
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        state->upstream = upstream.subscribe(
            Subscriber<T, E>(forwardValue(down), [down, fn, weak](Completion<E> completion) {
                if (completion.isFinished()) {
                    down.complete(Completion<E2>::finished());
                    return;
                }
                // The lock also keeps the state alive while the handler and the fallback's
                // subscribe run. If the state is already gone, no fallback is started.
                auto s = weak.lock();
                if (!s)
                    return;
                auto fallback = (*fn)(completion.error());
                auto token =
                    fallback.subscribe(Subscriber<T, E2>(forwardValue(down), forwardCompletion(down)));
                s->fallback = std::move(token);
            }));
        return AnyCancellable([state] {
            state->upstream.cancel();
            state->fallback.cancel();
        });
    });
}

// One subscription's retry loop. It must be owned by a shared_ptr before start() is called, since
// start() takes a weak reference to itself.
template <class T, class E>
struct RetryState : std::enable_shared_from_this<RetryState<T, E>> {
    RetryState(AnyPublisher<T, E> upstream, Subscriber<T, E> down, int remaining)
        : upstream(std::move(upstream))
        , down(std::move(down))
        , remaining(remaining) {}

    AnyPublisher<T, E> upstream;
    Subscriber<T, E> down;
    // Attempts still allowed after the current one fails.
    int remaining;
    AnyCancellable attempt;
    bool subscribing = false;
    bool again = false;

    // A failure that arrives while subscribing (a synchronous source) only asks for another
    // attempt; the loop makes it, so retries never nest on the stack.
    void start() {
        do {
            again = false;
            subscribing = true;
            std::weak_ptr<RetryState> weak = this->weak_from_this();
            auto token =
                upstream.subscribe(Subscriber<T, E>(forwardValue(down), [weak](Completion<E> completion) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    // With one retry and a source that always fails, the first failure finds 1 and
                    // lowers it to 0, and the second finds 0 and goes downstream.
                    if (completion.isFinished() || s->remaining <= 0) {
                        s->down.complete(std::move(completion));
                        return;
                    }
                    --s->remaining;
                    if (s->subscribing)
                        s->again = true;
                    else
                        s->start();
                }));
            // Cleared before the loop decides, so a failure arriving from here on calls start()
            // itself.
            subscribing = false;
            attempt = std::move(token);
        } while (again);
    }
};

} // namespace detail

// A Never upstream can only finish, so its completion is ignored and a finished one of the new
// type is sent.
template <class T, class E>
template <class E2>
AnyPublisher<T, E2> AnyPublisher<T, E>::setFailureType() const requires std::same_as<E, Never> {
    return AnyPublisher<T, E2>::create([upstream = *this](Subscriber<T, E2> down) {
        return upstream.subscribe(Subscriber<T, Never>(detail::forwardValue(down), [down](Completion<Never>) {
            down.complete(Completion<E2>::finished());
        }));
    });
}

template <class T, class E>
template <class F>
auto AnyPublisher<T, E>::mapError(F transform) const
    -> AnyPublisher<T, std::decay_t<std::invoke_result_t<F&, const E&>>> {
    using E2 = std::decay_t<std::invoke_result_t<F&, const E&>>;
    return detail::mapErrorPublisher<T, E, E2>(*this, std::function<E2(const E&)>(std::move(transform)));
}

template <class T, class E>
template <class F>
auto AnyPublisher<T, E>::catchError(F handler) const -> detail::Erased<std::invoke_result_t<F&, const E&>> {
    static_assert(detail::IsAnyPublisher<std::invoke_result_t<F&, const E&>>,
                  "catchError needs a handler returning a publisher");
    using P = detail::Erased<std::invoke_result_t<F&, const E&>>;
    static_assert(std::is_same_v<typename P::Output, T>, "the fallback publisher must emit the same type");
    using E2 = typename P::Failure;
    return detail::catchPublisher<T, E, E2>(*this, std::function<P(const E&)>(std::move(handler)));
}

// Each subscriber gets its own budget: 2 means up to three attempts, and a negative count behaves
// like 0. Values of a failed attempt have already been delivered, so a source that starts over
// sends them again.
template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::retry(int times) const {
    return create([upstream = *this, times](Subscriber<T, E> down) {
        auto state = std::make_shared<detail::RetryState<T, E>>(upstream, down, std::max(times, 0));
        state->start();
        return AnyCancellable([state] { state->attempt.cancel(); });
    });
}

} // namespace orvel::rx
