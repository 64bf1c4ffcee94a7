#pragma once

#include "AnyCancellable.h"
#include "Scheduler.h"
#include "Subscriber.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvel {
template <class T, class E>
class Result;
}

namespace orvel::rx {

template <class T>
class Published;

template <class T, class E>
class AnyPublisher;

namespace detail {
// An AnyPublisher, or a type derived from one (a subject).
template <class T>
concept IsAnyPublisher = requires {
    typename std::remove_cvref_t<T>::Output;
    typename std::remove_cvref_t<T>::Failure;
}
&&std::is_base_of_v<
    AnyPublisher<typename std::remove_cvref_t<T>::Output, typename std::remove_cvref_t<T>::Failure>,
    std::remove_cvref_t<T>>;
// The plain AnyPublisher of a publisher type.
template <class P>
using Erased =
    AnyPublisher<typename std::remove_cvref_t<P>::Output, typename std::remove_cvref_t<P>::Failure>;

// Exactly an AnyPublisher (not a subject). A trait rather than a comparison with Erased<T>, so a
// constraint on a non-publisher T is simply unsatisfied instead of a substitution error (clang).
template <class T>
struct IsPlainAnyPublisherT : std::false_type {};
template <class U, class F>
struct IsPlainAnyPublisherT<AnyPublisher<U, F>> : std::true_type {};

template <class T>
struct IsOptionalT : std::false_type {};
template <class T>
struct IsOptionalT<std::optional<T>> : std::true_type {};

template <class T>
struct IsResultT : std::false_type {};
template <class T, class E>
struct IsResultT<Result<T, E>> : std::true_type {};
} // namespace detail

// Optional side-effect hooks for handleEvents(); every member may stay empty.
template <class T, class E>
struct EventHandlers {
    std::function<void()> receiveSubscription;                   // before the upstream is subscribed
    std::function<void(const T&)> receiveOutput;                 // before each value goes downstream
    std::function<void(const Completion<E>&)> receiveCompletion; // before the completion goes downstream
    std::function<void()> receiveCancel; // when the subscriber cancels (not after completion)
};

// A type-erased publisher: a copyable value that starts one independent subscription each time
// it is subscribed to. Every store boundary passes these, so operator chains do not instantiate
// templates across the code base.
//
// Timing rules shared by all operators:
// - Everything runs on the main thread; values travel synchronously through an operator chain,
//   except where an operator takes a Scheduler (debounce, throttle, receiveOn, delay, timers),
//   which always deliver on a later turn of that scheduler, never inline.
// - Cancelling (dropping) a subscription's token stops every further delivery at once, also
//   from work already queued on a scheduler, and cancels upstream work (requests, timers).
//   A cancelled subscription receives no completion.
// - A completion ends the subscription: later values are ignored and the handlers are released.
// - A default-constructed AnyPublisher never emits and never completes.
template <class T, class E = Never>
class AnyPublisher {
public:
    using Output = T;
    using Failure = E;
    using OnSubscribe = std::function<AnyCancellable(Subscriber<T, E>)>;

    AnyPublisher() = default;

    // Builds a publisher from a subscription body. The body runs once per subscription, may send
    // and complete synchronously or later, and returns the token that cancels its work.
    static AnyPublisher create(OnSubscribe onSubscribe) {
        AnyPublisher publisher;
        publisher.m_onSubscribe = std::make_shared<const OnSubscribe>(std::move(onSubscribe));
        return publisher;
    }

    // Starts a subscription that delivers to `subscriber`. The returned token cancels it.
    [[nodiscard]] AnyCancellable subscribe(Subscriber<T, E> subscriber) const {
        if (auto body = m_onSubscribe; body && *body)
            subscriber.attach((*body)(subscriber));
        return AnyCancellable([subscriber] { subscriber.cancel(); });
    }

    // The returned token is the subscription: dropping it cancels at once, so keep it (store it in
    // the owner's cancellables).
    [[nodiscard]] AnyCancellable sink(std::function<void(Completion<E>)> receiveCompletion,
                                      std::function<void(const T&)> receiveValue) const {
        return subscribe(Subscriber<T, E>(std::move(receiveValue), std::move(receiveCompletion)));
    }
    // Values only; a failure ends the subscription silently.
    [[nodiscard]] AnyCancellable sink(std::function<void(const T&)> receiveValue) const {
        return subscribe(Subscriber<T, E>(std::move(receiveValue)));
    }

    // Writes every value into `target` (no completion can arrive). The token stops it; it never
    // keeps `target` alive and does nothing once `target` is gone.
    [[nodiscard]] AnyCancellable assign(Published<T>& target) const requires std::same_as<E, Never>;
    // Writes every value into `object->*member` (a data member, or a setter taking the value).
    // Holds `object` strongly for as long as the subscription lives.
    template <class Obj, class Member>
    [[nodiscard]] AnyCancellable assign(Member Obj::*member,
                                        std::shared_ptr<Obj> object) const requires std::same_as<E, Never>;

    // The identity (publishers are type-erased already); on a subject it gives the plain publisher.
    AnyPublisher eraseToAnyPublisher() const { return *this; }

    // ---- value transforms (synchronous) -------------------------------------------------------
    template <class F>
    auto map(F transform) const -> AnyPublisher<std::decay_t<std::invoke_result_t<F&, const T&>>, E>;
    // `transform` returns std::optional<U>; empty results are dropped.
    template <class F>
    auto compactMap(F transform) const
        -> AnyPublisher<typename std::invoke_result_t<F&, const T&>::value_type, E>;
    template <class F>
    AnyPublisher filter(F isIncluded) const requires std::predicate<F&, const T&>;
    // `transform` returns orvel::Result<U, E2>; a failure ends the stream with that error.
    // E2 must be E, or E must be Never (the stream then takes E2 as its failure type).
    template <class F>
    auto tryMap(F transform) const -> AnyPublisher<typename std::invoke_result_t<F&, const T&>::Value,
                                                   typename std::invoke_result_t<F&, const T&>::Error>;
    // Drops a value equal to the last value that passed (not the last one seen).
    AnyPublisher removeDuplicates() const requires std::equality_comparable<T>;
    // Drops a value when isDuplicate(lastPassed, value) is true.
    AnyPublisher removeDuplicates(std::function<bool(const T&, const T&)> isDuplicate) const;
    // Skips the first `count` values of each subscription (with a published property: the value
    // current at subscription).
    AnyPublisher dropFirst(int count = 1) const;
    // Running accumulation: emits next = accumulate(previous, value), starting from `initial`
    // afresh for every subscription.
    template <class U, class F>
    AnyPublisher<U, E> scan(U initial, F accumulate) const;
    // Pairs each value with the one before it: (nullopt, first), (first, second), ...
    AnyPublisher<std::pair<std::optional<T>, T>, E> withPrevious() const;
    // Pairs of (old, new) seeded with the first value: (first, first), (first, second), ...
    // With a published property this is the stream "seeded with (current, current)".
    AnyPublisher<std::pair<T, T>, E> oldAndNew() const;
    AnyPublisher handleEvents(EventHandlers<T, E> handlers) const;

    // ---- time (always a later turn of `scheduler`) -------------------------------------------
    // Trailing edge: each value restarts the quiet period; after `dueTime` without a new value the
    // latest one is emitted. A completion drops the pending value and is delivered on a later turn.
    AnyPublisher debounce(Scheduler::Duration dueTime, Scheduler& scheduler) const;
    // At most one value per `interval`. The first value goes out on the next turn; values arriving
    // while one is scheduled replace it (`latest`) or are dropped (!latest); the next emission
    // comes no earlier than `interval` after the previous one.
    AnyPublisher throttle(Scheduler::Duration interval, Scheduler& scheduler, bool latest) const;
    // Delivers every value and the completion on a later turn, in order, never inline.
    AnyPublisher receiveOn(Scheduler& scheduler) const;
    // Delivers every value and the completion `interval` later, in order.
    AnyPublisher delay(Scheduler::Duration interval, Scheduler& scheduler) const;

    // ---- failures -------------------------------------------------------------------------------
    template <class E2>
    AnyPublisher<T, E2> setFailureType() const requires std::same_as<E, Never>;
    template <class F>
    auto mapError(F transform) const -> AnyPublisher<T, std::decay_t<std::invoke_result_t<F&, const E&>>>;
    // On failure, continues with the publisher `handler(error)` returns.
    template <class F>
    auto catchError(F handler) const -> detail::Erased<std::invoke_result_t<F&, const E&>>;
    // After a failure, subscribes to the upstream again, at most `times` times; the failure of
    // the last attempt goes downstream. retry(n) makes up to n + 1 attempts.
    AnyPublisher retry(int times) const;

    // ---- combining ------------------------------------------------------------------------------
    // Emits a tuple of the latest values once every input has emitted, then on each value of any
    // input. Inputs are subscribed in order. Finishes when all inputs finished; fails on the first
    // failure. 1 to 3 further inputs.
    template <class... Us>
    AnyPublisher<std::tuple<T, Us...>, E> combineLatest(const AnyPublisher<Us, E>&... others) const;
    // Emits a tuple of the n-th values of every input. Finishes when an input finished and has no
    // buffered values left.
    template <class... Us>
    AnyPublisher<std::tuple<T, Us...>, E> zip(const AnyPublisher<Us, E>&... others) const;
    // Interleaves the values of all inputs as they come. Finishes when all inputs finished.
    template <class... Ps>
    AnyPublisher merge(const Ps&... others) const;
    // Subscribes to the publisher `transform(value)` returns for each value and forwards all of
    // their values. Finishes when the upstream and every inner publisher finished.
    template <class F>
    auto flatMap(F transform) const -> detail::Erased<std::invoke_result_t<F&, const T&>>;
    // For a publisher of publishers: subscribes to each new inner publisher after cancelling the
    // previous one, so only the latest one delivers. Finishes when the upstream and the current
    // inner publisher finished.
    auto switchToLatest() const requires detail::IsPlainAnyPublisherT<T>::value;

    // ---- sharing --------------------------------------------------------------------------------
    // Multicasts one upstream subscription to every subscriber. The upstream is subscribed when
    // the first subscriber arrives and cancelled when the last one leaves; nothing is replayed.
    // Subscribers arriving after the upstream finished receive the completion only.
    AnyPublisher share() const;
    // Send once, replay to all: subscribes to the upstream now, at call time, even if nobody ever
    // subscribes, and replays everything it delivered (values, then the completion) to every
    // subscriber, then forwards what follows. The upstream work lives as long as the returned
    // publisher or one of its subscriptions does.
    AnyPublisher startAndReplay() const;

private:
    template <class, class>
    friend class AnyPublisher;

    // Runs the subscription body without tying its token to `subscriber` (the caller does that).
    AnyCancellable connect(const Subscriber<T, E>& subscriber) const {
        if (auto body = m_onSubscribe; body && *body)
            return (*body)(subscriber);
        return {};
    }

    std::shared_ptr<const OnSubscribe> m_onSubscribe;
};

namespace detail {

template <class T, class E>
std::function<void(Completion<E>)> forwardCompletion(const Subscriber<T, E>& downstream) {
    return [downstream](Completion<E> completion) { downstream.complete(std::move(completion)); };
}

template <class T, class E>
std::function<void(const T&)> forwardValue(const Subscriber<T, E>& downstream) {
    return [downstream](const T& value) { downstream.send(value); };
}

} // namespace detail

} // namespace orvel::rx

#include "detail/Combining.h"
#include "detail/FailureOperators.h"
#include "detail/Sharing.h"
#include "detail/TimeOperators.h"
#include "detail/Transforms.h"
