/*
 * Builds publishers that draw on several inputs: tuples of latest values, tuples paired by
 * position, interleaved values, and the output of inner publishers received or made along the way.
 * Each subscription creates its own state. Input handlers update that state and then send to or
 * complete the downstream subscriber, while the returned AnyCancellable owns the state and cancels
 * the inputs. Handlers that need the state hold it weakly, because the state owns the tokens of
 * the very subscriptions those handlers belong to. An input may deliver inside subscribe(), before
 * its token is stored, so bookkeeping has to be in place before subscribing.
 */
#pragma once

// Operators that combine several publishers. Included by AnyPublisher.h; include that instead.

#include "../AnyPublisher.h"

#include <array>
#include <deque>
#include <map>
#include <type_traits>
#include <vector>

namespace orvel::rx {

namespace detail {

// Keeps the newest value of each input. If the first input sends 1, the second "x" and the first
// 2, the tuples are (1, "x") and then (2, "x"); the first 1 alone produces nothing.
template <class E, class... Ts>
struct CombineLatestState {
    // Empty until that input has sent, so the value types need no default constructor.
    std::tuple<std::optional<Ts>...> latest;
    std::array<AnyCancellable, sizeof...(Ts)> tokens;
    // Counts normal ends only; a failure completes the downstream without being counted.
    std::size_t finished = 0;

    bool ready() const {
        return std::apply([](const auto&... values) { return (values.has_value() && ...); }, latest);
    }
    // Precondition: ready(). Copies the values rather than moving them, because an input that
    // stays quiet contributes the same value to later tuples.
    std::tuple<Ts...> snapshot() const {
        return std::apply([](const auto&... values) { return std::tuple<Ts...>(*values...); }, latest);
    }
};

// Subscribes to input I of `inputs` into `state->tokens[I]`; the handlers run with the state for
// as long as it lives: `onValue(State&, const T&)` and `onCompletion(State&, Completion<E>)`.
template <std::size_t I, class State, class E, class... Ts, class OnValue, class OnCompletion>
void subscribeTupleInput(const std::shared_ptr<State>& state,
                         const std::tuple<AnyPublisher<Ts, E>...>& inputs, OnValue onValue,
                         OnCompletion onCompletion) {
    using Ti = std::tuple_element_t<I, std::tuple<Ts...>>;
    // A strong reference here would form a cycle through `tokens` and keep the state alive after
    // the downstream let go of it.
    std::weak_ptr<State> weak = state;
    auto token = std::get<I>(inputs).subscribe(Subscriber<Ti, E>(
        [weak, onValue = std::move(onValue)](const Ti& value) {
            // The locked pointer keeps the state alive for the whole call, even when onValue leads
            // the downstream to cancel and drop its own reference.
            if (auto s = weak.lock())
                onValue(*s, value);
        },
        [weak, onCompletion = std::move(onCompletion)](Completion<E> completion) {
            if (auto s = weak.lock())
                onCompletion(*s, std::move(completion));
        }));
    // An input that delivers synchronously has already run its handlers by now, so they must not
    // expect to find their own token here.
    state->tokens[I] = std::move(token);
}

template <std::size_t I, class E, class... Ts>
void subscribeCombineInput(const std::shared_ptr<CombineLatestState<E, Ts...>>& state,
                           const Subscriber<std::tuple<Ts...>, E>& down,
                           const std::tuple<AnyPublisher<Ts, E>...>& inputs) {
    using State = CombineLatestState<E, Ts...>;
    subscribeTupleInput<I>(
        state, inputs,
        [down](State& s, const auto& value) {
            std::get<I>(s.latest) = value;
            if (s.ready())
                down.send(s.snapshot());
        },
        [down](State& s, Completion<E> completion) {
            // The short circuit lets a failure through at once. With three inputs, the first two
            // normal ends raise `finished` to 1 and 2 and are absorbed; the third makes it 3 and
            // its completion is passed on.
            if (!completion.isFinished() || ++s.finished == sizeof...(Ts))
                down.complete(std::move(completion)); // the downstream then cancels the other inputs
        });
}

// A publisher of tuples from `inputs`: each subscription makes a fresh `State`, subscribes every
// input through `subscribeInput(std::integral_constant<std::size_t, I>, state, down, inputs)` and
// cancels them all together.
template <class State, class E, class... Ts, class SubscribeInput>
AnyPublisher<std::tuple<Ts...>, E> tuplePublisher(std::tuple<AnyPublisher<Ts, E>...> inputs,
                                                  SubscribeInput subscribeInput) {
    return AnyPublisher<std::tuple<Ts...>, E>::create(
        [inputs = std::move(inputs), subscribeInput](Subscriber<std::tuple<Ts...>, E> down) {
            // Made per subscription, so two subscribers to one combined publisher never share
            // buffered values or counters.
            auto state = std::make_shared<State>();
            // The comma fold subscribes strictly from the first input to the last. For
            // combineLatest, if the first sends 1, 2, 3 and the second 10, 20, all during
            // subscribe(), the result is (3, 10), (3, 20).
            [&]<std::size_t... Is>(std::index_sequence<Is...>) {
                (subscribeInput(std::integral_constant<std::size_t, Is>{}, state, down, inputs), ...);
            }
            (std::index_sequence_for<Ts...>{});
            // The strong capture takes over ownership once the local `state` goes out of scope;
            // without it the handlers' weak pointers would expire and nothing would be delivered.
            return AnyCancellable([state] {
                for (auto& token : state->tokens)
                    token.cancel();
            });
        });
}

template <class E, class... Ts>
AnyPublisher<std::tuple<Ts...>, E> combineLatestPublisher(std::tuple<AnyPublisher<Ts, E>...> inputs) {
    return tuplePublisher<CombineLatestState<E, Ts...>>(
        std::move(inputs), [](auto index, const auto& state, const auto& down, const auto& all) {
            // The index arrives as an integral_constant because a template argument must come from
            // the parameter's type, not from its run-time value.
            subscribeCombineInput<decltype(index)::value>(state, down, all);
        });
}

// Buffers each input until every one has a value, so the nth tuple holds the nth value of each. A
// fast input's queue grows without a limit while it waits for a slow one.
template <class E, class... Ts>
struct ZipState {
    std::tuple<std::deque<Ts>...> queues;
    std::array<bool, sizeof...(Ts)> finished{};
    std::array<AnyCancellable, sizeof...(Ts)> tokens;

    bool ready() const {
        return std::apply([](const auto&... queue) { return (!queue.empty() && ...); }, queues);
    }
    // Precondition: ready(), since front() on an empty deque is undefined. Values are moved out
    // because each is used in exactly one tuple.
    std::tuple<Ts...> take() {
        return std::apply(
            [](auto&... queue) {
                // The values must be moved into `out` before pop_front() destroys the elements
                // they come from.
                std::tuple<Ts...> out(std::move(queue.front())...);
                (queue.pop_front(), ...);
                return out;
            },
            queues);
    }
    // No further tuple can form once a finished input has nothing buffered.
    bool exhausted() const {
        // Example: an input that finished with one value buffered is not exhausted yet; the tuple
        // that uses up that value makes it so.
        return [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            return ((finished[Is] && std::get<Is>(queues).empty()) || ...);
        }
        (std::index_sequence_for<Ts...>{});
    }
};

template <std::size_t I, class E, class... Ts>
void subscribeZipInput(const std::shared_ptr<ZipState<E, Ts...>>& state,
                       const Subscriber<std::tuple<Ts...>, E>& down,
                       const std::tuple<AnyPublisher<Ts, E>...>& inputs) {
    using State = ZipState<E, Ts...>;
    subscribeTupleInput<I>(
        state, inputs,
        [down](State& s, const auto& value) {
            std::get<I>(s.queues).push_back(value);
            // One check is enough: some queue was empty before this push, so at most one tuple can
            // form. take() empties the slots before send() starts, so a re-entrant value finds
            // consistent queues.
            if (s.ready())
                down.send(s.take());
            // Taking a tuple may have used the last buffered value of an input that finished
            // earlier, and that input will send no further event to end the stream.
            if (s.exhausted())
                down.complete(Completion<E>::finished());
        },
        [down](State& s, Completion<E> completion) {
            s.finished[I] = true;
            // A failure ends the stream at once and leaves buffered values undelivered. A normal
            // end with values still queued waits for the value handler to use them up.
            if (!completion.isFinished() || s.exhausted())
                down.complete(std::move(completion));
        });
}

template <class E, class... Ts>
AnyPublisher<std::tuple<Ts...>, E> zipPublisher(std::tuple<AnyPublisher<Ts, E>...> inputs) {
    return tuplePublisher<ZipState<E, Ts...>>(
        std::move(inputs), [](auto index, const auto& state, const auto& down, const auto& all) {
            subscribeZipInput<decltype(index)::value>(state, down, all);
        });
}

// Passes values on as they arrive, with no buffering; the state is needed only for the tokens and
// for counting ends.
template <class T, class E>
AnyPublisher<T, E> mergePublisher(std::vector<AnyPublisher<T, E>> inputs) {
    struct State {
        std::vector<AnyCancellable> tokens;
        std::size_t finished = 0;
    };
    return AnyPublisher<T, E>::create([inputs = std::move(inputs)](Subscriber<T, E> down) {
        auto state = std::make_shared<State>();
        state->tokens.reserve(inputs.size());
        std::weak_ptr<State> weak = state;
        // The total is fixed before the first subscribe(). Comparing with the number subscribed so
        // far would let a first input that finishes immediately complete the downstream before the
        // others had started.
        const std::size_t count = inputs.size();
        for (const auto& input : inputs) {
            auto token = input.subscribe(
                Subscriber<T, E>(forwardValue(down), [weak, down, count](Completion<E> completion) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    // With three inputs, two normal ends are absorbed and the third completes the
                    // downstream; a failure does so immediately.
                    if (!completion.isFinished() || ++s->finished == count)
                        down.complete(std::move(completion));
                }));
            state->tokens.push_back(std::move(token));
        }
        // The tokens leave the state before they are destroyed, so code run by a cancellation
        // finds an empty list instead of one being torn down.
        return AnyCancellable([state] {
            auto tokens = std::move(state->tokens); // destroyed here: cancels every input
            state->tokens.clear();
        });
    });
}

// Runs an inner publisher for each upstream value, all side by side, and finishes once the
// upstream and every inner have finished.
template <class T, class U, class E>
AnyPublisher<U, E> flatMapPublisher(AnyPublisher<T, E> upstream,
                                    std::function<AnyPublisher<U, E>(const T&)> transform) {
    struct State {
        AnyCancellable outer;
        // Holds one entry for each unfinished inner, so an empty map means that none is running.
        std::map<std::uint64_t, AnyCancellable> inners;
        std::uint64_t nextId = 0;
        bool outerFinished = false;
    };
    // Shared, so all subscriptions use one copy of the function and whatever it captured.
    auto fn = std::make_shared<const std::function<AnyPublisher<U, E>(const T&)>>(std::move(transform));
    return AnyPublisher<U, E>::create([upstream = std::move(upstream), fn](Subscriber<U, E> down) {
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        state->outer = upstream.subscribe(Subscriber<T, E>(
            [weak, down, fn](const T& value) {
                auto s = weak.lock();
                if (!s)
                    return;
                const std::uint64_t id = s->nextId++;
                // The placeholder goes in before the transform runs. It marks the inner as
                // running, so an upstream that finishes in the meantime does not complete the
                // downstream too early.
                s->inners.emplace(id, AnyCancellable());
                auto inner = (*fn)(value);
                auto token = inner.subscribe(
                    Subscriber<U, E>(forwardValue(down), [weak, down, id](Completion<E> completion) {
                        auto s = weak.lock();
                        if (!s)
                            return;
                        if (!completion.isFinished()) {
                            down.complete(std::move(completion));
                            return;
                        }
                        // Erased before the check so the last inner leaves the map empty. This
                        // drops the completing inner's own token, but `down` stays usable: a
                        // subscriber releases its handlers only when none of them is running.
                        s->inners.erase(id);
                        if (s->outerFinished && s->inners.empty())
                            down.complete(std::move(completion));
                    }));
                // An inner that finished inside subscribe() has already erased its id, and a
                // cancellation has cleared the map. Inserting the token anyway would leave an
                // entry nobody removes, and the map would never become empty.
                if (auto it = s->inners.find(id); it != s->inners.end())
                    it->second = std::move(token); // still running
            },
            [weak, down](Completion<E> completion) {
                auto s = weak.lock();
                if (!s)
                    return;
                if (!completion.isFinished()) {
                    down.complete(std::move(completion));
                    return;
                }
                // Set before the check, because if inners are still running, the last of them
                // reads this flag and completes the downstream.
                s->outerFinished = true;
                if (s->inners.empty())
                    down.complete(std::move(completion));
            }));
        // The outer subscription goes first so that no new inner starts while the existing ones
        // are cancelled.
        return AnyCancellable([state] {
            state->outer.cancel();
            auto inners = std::move(state->inners);
            state->inners.clear();
        });
    });
}

// Follows one inner publisher at a time and replaces it whenever the upstream sends another. The
// stream finishes when the upstream has finished and the current inner has too.
template <class U, class E>
AnyPublisher<U, E> switchToLatestPublisher(AnyPublisher<AnyPublisher<U, E>, E> upstream) {
    struct State {
        AnyCancellable outer;
        AnyCancellable inner;
        // Numbers the inners, so that a completion can be matched to the one that is current.
        std::uint64_t generation = 0;
        bool innerRunning = false;
        bool outerFinished = false;
    };
    return AnyPublisher<U, E>::create([upstream = std::move(upstream)](Subscriber<U, E> down) {
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        state->outer = upstream.subscribe(Subscriber<AnyPublisher<U, E>, E>(
            [weak, down](const AnyPublisher<U, E>& inner) {
                auto s = weak.lock();
                if (!s)
                    return;
                s->inner.cancel(); // the previous inner publisher stops before the next one starts
                const std::uint64_t generation = ++s->generation;
                // Set before subscribing: an inner that finishes inside subscribe() resets it to
                // false, and a later assignment would undo that.
                s->innerRunning = true;
                auto token = inner.subscribe(
                    Subscriber<U, E>(forwardValue(down), [weak, down, generation](Completion<E> completion) {
                        auto s = weak.lock();
                        // A completion from a replaced inner, even a failure, must not end the
                        // stream or clear `innerRunning` for its successor.
                        if (!s || s->generation != generation)
                            return;
                        if (!completion.isFinished()) {
                            down.complete(std::move(completion));
                            return;
                        }
                        s->innerRunning = false;
                        if (s->outerFinished)
                            down.complete(std::move(completion));
                    }));
                // A value sent during subscribe() can make the upstream send another inner. If
                // generation 1 is still subscribing when 2 starts and stores its token, 1 != 2
                // holds here and the older token is dropped instead of overwriting the newer one.
                if (s->generation == generation && s->innerRunning)
                    s->inner = std::move(token);
            },
            [weak, down](Completion<E> completion) {
                auto s = weak.lock();
                if (!s)
                    return;
                if (!completion.isFinished()) {
                    down.complete(std::move(completion));
                    return;
                }
                s->outerFinished = true;
                // Otherwise the current inner completes the downstream when it ends, as does an
                // upstream that never sent any inner right here.
                if (!s->innerRunning)
                    down.complete(std::move(completion));
            }));
        return AnyCancellable([state] {
            state->outer.cancel();
            state->inner.cancel();
        });
    });
}

} // namespace detail

template <class T, class E>
template <class... Us>
AnyPublisher<std::tuple<T, Us...>, E>
AnyPublisher<T, E>::combineLatest(const AnyPublisher<Us, E>&... others) const {
    // The count covers `others` only; this publisher is the additional input and comes first in
    // the tuple.
    static_assert(sizeof...(Us) >= 1 && sizeof...(Us) <= 3, "combineLatest takes 2 to 4 inputs");
    return detail::combineLatestPublisher<E, T, Us...>(
        std::tuple<AnyPublisher<T, E>, AnyPublisher<Us, E>...>(*this, others...));
}

template <class T, class E>
template <class... Us>
AnyPublisher<std::tuple<T, Us...>, E> AnyPublisher<T, E>::zip(const AnyPublisher<Us, E>&... others) const {
    static_assert(sizeof...(Us) >= 1 && sizeof...(Us) <= 3, "zip takes 2 to 4 inputs");
    return detail::zipPublisher<E, T, Us...>(
        std::tuple<AnyPublisher<T, E>, AnyPublisher<Us, E>...>(*this, others...));
}

template <class T, class E>
template <class... Ps>
AnyPublisher<T, E> AnyPublisher<T, E>::merge(const Ps&... others) const {
    // Checked here so that a wrong argument gives this message rather than an error from inside
    // the vector's construction.
    static_assert((std::is_convertible_v<const Ps&, AnyPublisher<T, E>> && ...),
                  "merge needs publishers of the same types");
    return detail::mergePublisher<T, E>(
        std::vector<AnyPublisher<T, E>>{*this, AnyPublisher<T, E>(others)...});
}

template <class T, class E>
template <class F>
auto AnyPublisher<T, E>::flatMap(F transform) const -> detail::Erased<std::invoke_result_t<F&, const T&>> {
    static_assert(detail::IsAnyPublisher<std::invoke_result_t<F&, const T&>>,
                  "flatMap needs a function returning a publisher");
    using P = detail::Erased<std::invoke_result_t<F&, const T&>>;
    static_assert(std::is_same_v<typename P::Failure, E>, "the inner publishers must fail like the upstream");
    using U = typename P::Output;
    // std::function converts each result to the erased publisher type P, and it requires a
    // copyable `transform`.
    return detail::flatMapPublisher<T, U, E>(*this, std::function<P(const T&)>(std::move(transform)));
}

// The constraint removes this method for publishers whose values are not publishers themselves.
// The return type is deduced, so the definition must be visible before any call.
template <class T, class E>
auto AnyPublisher<T, E>::switchToLatest() const requires detail::IsPlainAnyPublisherT<T>::value {
    static_assert(std::is_same_v<typename T::Failure, E>, "the inner publishers must fail like the upstream");
    return detail::switchToLatestPublisher<typename T::Output, E>(*this);
}

// Free forms: combineLatest(a, b, c) reads better at call sites than a.combineLatest(b, c).
template <class T, class E, class... Us>
AnyPublisher<std::tuple<T, Us...>, E> combineLatest(const AnyPublisher<T, E>& first,
                                                    const AnyPublisher<Us, E>&... others) {
    return first.combineLatest(others...);
}

// E is deduced from every argument, so inputs with different failure types do not compile.
template <class T, class E, class... Us>
AnyPublisher<std::tuple<T, Us...>, E> zip(const AnyPublisher<T, E>& first,
                                          const AnyPublisher<Us, E>&... others) {
    return first.zip(others...);
}

// Accepts no further publishers as well, in which case the result simply mirrors `first`.
template <class T, class E, class... Ps>
AnyPublisher<T, E> merge(const AnyPublisher<T, E>& first, const Ps&... others) {
    return first.merge(others...);
}

} // namespace orvel::rx
