#pragma once

#include "AnyPublisher.h"
#include "platform/foundation/Result.h"

namespace orvel::rx {

// Emits `value` and finishes, synchronously, to every subscriber.
// `Just(v)` cannot fail; `Just<MyError>(v)` has the failure type set.
template <class E = Never, class T>
AnyPublisher<std::decay_t<T>, E> Just(T&& value) {
    using V = std::decay_t<T>;
    return AnyPublisher<V, E>::create([value = V(std::forward<T>(value))](Subscriber<V, E> down) {
        down.send(value);
        down.complete(Completion<E>::finished());
        return AnyCancellable();
    });
}

// Fails at once with `error`: `Fail<Data>(APIError::invalidURL)`.
template <class T, class E>
AnyPublisher<T, E> Fail(E error) {
    return AnyPublisher<T, E>::create([error = std::move(error)](Subscriber<T, E> down) {
        down.complete(Completion<E>::failed(error));
        return AnyCancellable();
    });
}

// Emits nothing; finishes at once, or never (the stand-in that never sends).
template <class T, class E = Never>
AnyPublisher<T, E> Empty(bool completeImmediately = true) {
    return AnyPublisher<T, E>::create([completeImmediately](Subscriber<T, E> down) {
        if (completeImmediately)
            down.complete(Completion<E>::finished());
        return AnyCancellable();
    });
}

// Runs `makePublisher` anew for every subscription and subscribes to what it returns; nothing
// happens until someone subscribes (lazy requests).
template <class F>
auto Deferred(F makePublisher) -> detail::Erased<std::invoke_result_t<F&>> {
    static_assert(detail::IsAnyPublisher<std::invoke_result_t<F&>>,
                  "Deferred needs a function returning a publisher");
    using P = detail::Erased<std::invoke_result_t<F&>>;
    using T = typename P::Output;
    using E = typename P::Failure;
    auto fn = std::make_shared<const std::function<P()>>(std::move(makePublisher));
    return P::create([fn](Subscriber<T, E> down) { return (*fn)().subscribe(down); });
}

// One eager result. `body` runs right now, at creation, even if nobody ever subscribes, and gets
// a promise to call once (later calls are ignored) with success(value) or failure(error).
// The outcome is kept and replayed: subscribers before it wait, later ones get it at once.
// A cancelled subscription receives nothing, not even a completion.
template <class T, class E = Never>
AnyPublisher<T, E> Future(std::function<void(std::function<void(Result<T, E>)> promise)> body) {
    struct State : detail::HeldWhileBusy {
        std::optional<Result<T, E>> outcome;
        detail::SubscriberList<T, E> subscribers{*this};
        void onIdle() { subscribers.compact(); }
    };
    auto deliver = [](const Subscriber<T, E>& down, const Result<T, E>& outcome) {
        if (outcome.ok()) {
            down.send(outcome.value());
            down.complete(Completion<E>::finished());
        } else {
            down.complete(Completion<E>::failed(outcome.error()));
        }
    };
    auto state = detail::makeHeldWhileBusy<State>();
    // The promise keeps the state alive until it is fulfilled, wherever the body keeps it.
    body([state](Result<T, E> outcome) {
        if (state->outcome)
            return;
        state->outcome = std::move(outcome);
        if (state->outcome->ok()) {
            detail::BusyScope scope(*state);
            state->subscribers.send(state->outcome->value());
            state->subscribers.complete(Completion<E>::finished());
        } else {
            state->subscribers.complete(Completion<E>::failed(state->outcome->error()));
        }
    });
    return AnyPublisher<T, E>::create([state, deliver](Subscriber<T, E> down) -> AnyCancellable {
        if (state->outcome) {
            deliver(down, *state->outcome);
            return {};
        }
        const std::uint64_t id = state->subscribers.add(down);
        return AnyCancellable([state, id] { state->subscribers.remove(id); });
    });
}

// Emits `scheduler.now()` every `interval`, the first one interval after subscribing, until the
// subscription is cancelled. Each subscription runs its own timer (connects on subscribe).
inline AnyPublisher<Scheduler::TimePoint, Never> timerPublisher(Scheduler::Duration interval,
                                                                Scheduler& scheduler) {
    Scheduler* sched = &scheduler;
    return AnyPublisher<Scheduler::TimePoint, Never>::create(
        [interval, sched](Subscriber<Scheduler::TimePoint, Never> down) {
            return sched->scheduleRepeating(interval, [down, sched] { down.send(sched->now()); });
        });
}

} // namespace orvel::rx
