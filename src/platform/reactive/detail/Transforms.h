/*
 * Transforms, drops or observes values on the caller's stack, with no scheduler involved. A public
 * operator works out the result types, then either subscribes upstream itself or passes its
 * function to a helper in detail that does; each value then runs through the handler straight into
 * the downstream subscriber. Operators that remember something between values, such as scan,
 * removeDuplicates and dropFirst, keep it in the handler, so each subscription starts from
 * scratch. Some are built from others: oldAndNew on withPrevious, and withPrevious on scan and
 * map.
 */
#pragma once

// Synchronous value operators of AnyPublisher. Included by AnyPublisher.h; include that instead.

#include "../AnyPublisher.h"
#include "platform/foundation/Result.h"

namespace orvel::rx {

namespace detail {

// Most operators are instantiated per (input, output, failure) type, not per lambda: the call
// sites' function objects are erased into std::function first. map and filter, the stages of the
// busiest pipelines (a camera region on every frame), keep the call site's function object
// instead, so each value costs one indirect call per stage rather than two. Each subscription
// holds its own copy of that function object.

template <class T, class U, class E, class F>
AnyPublisher<U, E> mapPublisher(AnyPublisher<T, E> upstream, F transform) {
    return AnyPublisher<U, E>::create(
        [upstream = std::move(upstream), transform = std::move(transform)](Subscriber<U, E> down) {
            // The handler is mutable so that function objects with a non-const call operator work,
            // and std::invoke also admits member pointers.
            return upstream.subscribe(Subscriber<T, E>(
                [down, transform](const T& value) mutable { down.send(std::invoke(transform, value)); },
                forwardCompletion(down)));
        });
}

// Sends the content of each filled optional and skips empty ones. Only presence counts: an
// optional holding 0 or false is still sent.
template <class T, class U, class E>
AnyPublisher<U, E> compactMapPublisher(AnyPublisher<T, E> upstream,
                                       std::function<std::optional<U>(const T&)> transform) {
    // Unlike in map and filter, the function object is shared by all subscriptions, and so is
    // state kept inside it.
    auto fn = std::make_shared<const std::function<std::optional<U>(const T&)>>(std::move(transform));
    return AnyPublisher<U, E>::create([upstream = std::move(upstream), fn](Subscriber<U, E> down) {
        return upstream.subscribe(Subscriber<T, E>(
            [down, fn](const T& value) {
                if (auto result = (*fn)(value))
                    down.send(*result);
            },
            forwardCompletion(down)));
    });
}

// The first error result ends the downstream with that error. An ordinary upstream completion is
// passed on as it is.
template <class T, class U, class E>
AnyPublisher<U, E> tryMapPublisher(AnyPublisher<T, E> upstream,
                                   std::function<Result<U, E>(const T&)> transform) {
    auto fn = std::make_shared<const std::function<Result<U, E>(const T&)>>(std::move(transform));
    return AnyPublisher<U, E>::create([upstream = std::move(upstream), fn](Subscriber<U, E> down) {
        return upstream.subscribe(Subscriber<T, E>(
            [down, fn](const T& value) {
                auto result = (*fn)(value);
                if (result.ok())
                    down.send(std::move(result).value());
                else
                    down.complete(Completion<E>::failed(result.error()));
            },
            forwardCompletion(down)));
    });
}

// Per-subscription state lives in a mutable lambda: a subscriber holds exactly one copy of its
// handler, and re-entrant deliveries see the same state.
template <class T, class U, class E>
AnyPublisher<U, E> scanPublisher(AnyPublisher<T, E> upstream, U initial,
                                 std::function<U(const U&, const T&)> accumulate) {
    auto fn = std::make_shared<const std::function<U(const U&, const T&)>>(std::move(accumulate));
    return AnyPublisher<U, E>::create([upstream = std::move(upstream), initial, fn](Subscriber<U, E> down) {
        // The initial value is never sent by itself. Adding up from 0, the inputs 1, 2, 3 give 1,
        // 3, 6, and another subscription begins at 0 again.
        return upstream.subscribe(Subscriber<T, E>(
            [down, fn, accumulated = initial](const T& value) mutable {
                accumulated = (*fn)(accumulated, value);
                const U out = accumulated; // a nested delivery may move `accumulated` on
                down.send(out);
            },
            forwardCompletion(down)));
    });
}

} // namespace detail

template <class T, class E>
template <class F>
auto AnyPublisher<T, E>::map(F transform) const
    -> AnyPublisher<std::decay_t<std::invoke_result_t<F&, const T&>>, E> {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    // The result type is decayed, so a function returning a const reference yields a publisher of
    // plain values.
    return detail::mapPublisher<T, U, E>(*this, std::move(transform));
}

template <class T, class E>
template <class F>
auto AnyPublisher<T, E>::compactMap(F transform) const
    -> AnyPublisher<typename std::invoke_result_t<F&, const T&>::value_type, E> {
    using R = std::invoke_result_t<F&, const T&>;
    static_assert(detail::IsOptionalT<std::decay_t<R>>::value,
                  "compactMap needs a function returning std::optional");
    using U = typename R::value_type;
    return detail::compactMapPublisher<T, U, E>(
        *this, std::function<std::optional<U>(const T&)>(std::move(transform)));
}

template <class T, class E>
template <class F>
AnyPublisher<T, E> AnyPublisher<T, E>::filter(F isIncluded) const requires std::predicate<F&, const T&> {
    return create([upstream = *this, isIncluded = std::move(isIncluded)](Subscriber<T, E> down) {
        return upstream.subscribe(Subscriber<T, E>(
            [down, isIncluded](const T& value) mutable {
                if (std::invoke(isIncluded, value))
                    down.send(value);
            },
            detail::forwardCompletion(down)));
    });
}

template <class T, class E>
template <class F>
auto AnyPublisher<T, E>::tryMap(F transform) const
    -> AnyPublisher<typename std::invoke_result_t<F&, const T&>::Value,
                    typename std::invoke_result_t<F&, const T&>::Error> {
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    static_assert(detail::IsResultT<R>::value, "tryMap needs a function returning orvel::Result");
    using U = typename R::Value;
    using E2 = typename R::Error;
    // The upstream's completion and the function's errors must share one failure type. A publisher
    // that cannot fail is first given the function's error type; other mismatches are rejected at
    // compile time.
    if constexpr (std::is_same_v<E2, E>) {
        return detail::tryMapPublisher<T, U, E>(*this, std::function<R(const T&)>(std::move(transform)));
    } else {
        static_assert(std::is_same_v<E, Never>, "tryMap must fail with the publisher's own failure type");
        return detail::tryMapPublisher<T, U, E2>(setFailureType<E2>(),
                                                 std::function<R(const T&)>(std::move(transform)));
    }
}

namespace detail {

// `IsDuplicate` is std::equal_to<T> or a std::function, so this is instantiated twice per type at
// most; comparing with == directly saves an indirect call on every value.
template <class T, class E, class IsDuplicate>
AnyPublisher<T, E> removeDuplicatesPublisher(AnyPublisher<T, E> upstream, IsDuplicate isDuplicate) {
    // Shared by all subscriptions, while the last value below belongs to each one.
    auto fn = std::make_shared<const IsDuplicate>(std::move(isDuplicate));
    return AnyPublisher<T, E>::create([upstream = std::move(upstream), fn](Subscriber<T, E> down) {
        return upstream.subscribe(Subscriber<T, E>(
            [down, fn, last = std::optional<T>()](const T& value) mutable {
                // The first value passes because there is nothing to compare it with. Later ones
                // are compared with the last value sent, not the last received: if a difference
                // below 2 counts as duplicate, then 1, 2, 3 gives 1, 3, as 2 is dropped and 3 is
                // measured against 1. With plain equality, 1, 1, 2, 1 gives 1, 2, 1.
                if (last && (*fn)(*last, value))
                    return;
                // Recorded before delivery: a value sent re-entrantly by the downstream handler is
                // compared with this one.
                last = value;
                down.send(value);
            },
            forwardCompletion(down)));
    });
}

} // namespace detail

template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::removeDuplicates() const requires std::equality_comparable<T> {
    return detail::removeDuplicatesPublisher<T, E>(*this, std::equal_to<T>());
}

template <class T, class E>
AnyPublisher<T, E>
AnyPublisher<T, E>::removeDuplicates(std::function<bool(const T&, const T&)> isDuplicate) const {
    return detail::removeDuplicatesPublisher<T, E>(*this, std::move(isDuplicate));
}

// The countdown is copied into each subscription, so each one skips its own first values. With a
// count of 2, the inputs 10, 20, 30 give just 30; zero or a negative count lets everything
// through.
template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::dropFirst(int count) const {
    return create([upstream = *this, count](Subscriber<T, E> down) {
        return upstream.subscribe(Subscriber<T, E>(
            [down, remaining = count](const T& value) mutable {
                if (remaining > 0) {
                    --remaining;
                    return;
                }
                down.send(value);
            },
            detail::forwardCompletion(down)));
    });
}

template <class T, class E>
template <class U, class F>
AnyPublisher<U, E> AnyPublisher<T, E>::scan(U initial, F accumulate) const {
    return detail::scanPublisher<T, U, E>(*this, std::move(initial),
                                          std::function<U(const U&, const T&)>(std::move(accumulate)));
}

template <class T, class E>
AnyPublisher<std::pair<std::optional<T>, T>, E> AnyPublisher<T, E>::withPrevious() const {
    using Pair = std::pair<std::optional<T>, T>;
    // The accumulator is the last emitted pair, whose second half becomes the next pair's first.
    // The inputs 5 and 7 give (nothing, 5) and then (5, 7). The outer optional is empty only as
    // the starting value, which scan does not emit, so the map step can dereference it.
    return scan(std::optional<Pair>(),
                [](const std::optional<Pair>& previous, const T& value) {
                    return std::optional<Pair>(
                        Pair(previous ? std::optional<T>(previous->second) : std::nullopt, value));
                })
        .map([](const std::optional<Pair>& pair) { return *pair; });
}

template <class T, class E>
AnyPublisher<std::pair<T, T>, E> AnyPublisher<T, E>::oldAndNew() const {
    using Pair = std::pair<T, T>;
    // The first value has no predecessor and is paired with itself: 5 and 7 give (5, 5) and then
    // (5, 7).
    return withPrevious().map([](const std::pair<std::optional<T>, T>& pair) {
        return Pair(pair.first ? *pair.first : pair.second, pair.second);
    });
}

// Calls each hook before the matching event moves on, and skips hooks that are not set. One set of
// hooks serves all subscriptions, so a hook with state sees the events of every subscriber.
template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::handleEvents(EventHandlers<T, E> handlers) const {
    auto hooks = std::make_shared<const EventHandlers<T, E>>(std::move(handlers));
    return create([upstream = *this, hooks](Subscriber<T, E> down) {
        // Shared by the completion handler and the returned token, so that a subscription reports
        // either a completion or a cancel, not both.
        auto ended = std::make_shared<bool>(false);
        // Runs before the upstream is subscribed, so it comes ahead of values that a synchronous
        // source sends during subscribe.
        if (hooks->receiveSubscription)
            hooks->receiveSubscription();
        auto token = std::make_shared<AnyCancellable>(upstream.subscribe(Subscriber<T, E>(
            [down, hooks](const T& value) {
                if (hooks->receiveOutput)
                    hooks->receiveOutput(value);
                down.send(value);
            },
            [down, hooks, ended](Completion<E> completion) {
                *ended = true;
                if (hooks->receiveCompletion)
                    hooks->receiveCompletion(completion);
                down.complete(std::move(completion));
            })));
        return AnyCancellable([hooks, ended, token] {
            // The downstream also drops this token after a completion; that is no cancel.
            if (!*ended) {
                *ended = true;
                if (hooks->receiveCancel)
                    hooks->receiveCancel();
            }
            // Runs after a completion too, so the upstream token is released in both cases.
            token->cancel();
        });
    });
}

// Writes each value into an object, either by calling a member function with it or by assigning a
// data member. The handler holds the object strongly and dereferences it without a check, so the
// pointer must not be null. Never as the failure type means there is no error to handle.
template <class T, class E>
template <class Obj, class Member>
AnyCancellable AnyPublisher<T, E>::assign(Member Obj::*member,
                                          std::shared_ptr<Obj> object) const requires std::same_as<E, Never> {
    return sink([member, object = std::move(object)](const T& value) {
        // Decided at compile time, as the assignment below would not compile for a member
        // function.
        if constexpr (std::is_member_function_pointer_v<Member Obj::*>)
            std::invoke(member, *object, value);
        else
            (*object).*member = value;
    });
}

} // namespace orvel::rx
