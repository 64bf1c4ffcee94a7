#pragma once

#include "AnyCancellable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvel::rx {

// Failure type of publishers that cannot fail.
struct Never {
    friend bool operator==(const Never&, const Never&) = default;
};

// How a stream ended: finished normally, or failed with an error.
template <class E>
struct Completion {
    std::optional<E> failure;

    static Completion finished() { return Completion{}; }
    static Completion failed(E error) {
        Completion completion;
        completion.failure.emplace(std::move(error));
        return completion;
    }
    bool isFinished() const { return !failure.has_value(); }
    // Precondition: !isFinished().
    const E& error() const { return *failure; }
};

template <class T, class E>
class AnyPublisher;

namespace detail {

template <class T, class E>
struct SubscriberState {
    std::function<void(const T&)> receiveValue;
    std::function<void(Completion<E>)> receiveCompletion;
    AnyCancellable upstream;
    int depth = 0; // handler calls in progress (re-entrant deliveries nest)
    bool active = true;

    // Handlers are dropped once the subscription ends, so whatever they captured is released;
    // never while one of them is still running.
    void releaseIfIdle() {
        if (depth == 0 && !active) {
            auto value = std::exchange(receiveValue, nullptr);
            auto completion = std::exchange(receiveCompletion, nullptr);
        }
    }
};

template <class State>
struct DeliveryScope {
    explicit DeliveryScope(State& state)
        : state(state) {
        ++state.depth;
    }
    ~DeliveryScope() {
        --state.depth;
        state.releaseIfIdle();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
    State& state;
};

} // namespace detail

// The receiving end of one subscription: a copyable handle to shared state.
// - send() delivers a value synchronously to the handler; complete() delivers the completion once.
// - Sends and completions after completion or after cancellation are ignored, so work that was
//   already queued when the pipeline was cancelled delivers nothing.
// - A handler may send to, complete or cancel its own subscriber re-entrantly.
// - Completing or cancelling releases the handlers and the upstream work (its token is cancelled,
//   a no-op for work that has finished).
template <class T, class E = Never>
class Subscriber {
public:
    using Input = T;
    using Failure = E;

    explicit Subscriber(std::function<void(const T&)> receiveValue,
                        std::function<void(Completion<E>)> receiveCompletion = {})
        : m_state(std::make_shared<detail::SubscriberState<T, E>>()) {
        m_state->receiveValue = std::move(receiveValue);
        m_state->receiveCompletion = std::move(receiveCompletion);
    }

    void send(const T& value) const {
        auto state = m_state; // the handler may drop every other reference to this subscriber
        if (!state->active || !state->receiveValue)
            return;
        detail::DeliveryScope scope(*state);
        state->receiveValue(value);
    }
    void send(T&& value) const { send(static_cast<const T&>(value)); }

    void complete(Completion<E> completion) const {
        auto state = m_state;
        if (!state->active)
            return;
        state->active = false;
        // Released after the handler ran; cancelling finished upstream work does nothing.
        AnyCancellable upstream = std::move(state->upstream);
        detail::DeliveryScope scope(*state);
        if (state->receiveCompletion)
            state->receiveCompletion(std::move(completion));
    }

    // Stops all further deliveries and cancels the upstream work. Delivers no completion.
    void cancel() const {
        auto state = m_state;
        if (!state->active)
            return;
        state->active = false;
        AnyCancellable upstream = std::move(state->upstream);
        state->releaseIfIdle();
        upstream.cancel();
    }

    // False once completed or cancelled.
    bool isActive() const { return m_state->active; }

    friend bool operator==(const Subscriber& a, const Subscriber& b) { return a.m_state == b.m_state; }

private:
    template <class, class>
    friend class AnyPublisher;

    // Ties the upstream work to this subscriber: cancelled with it, released on completion.
    void attach(AnyCancellable upstream) const {
        if (!m_state->active)
            return; // `upstream` goes out of scope and is cancelled
        if (!m_state->upstream) {
            m_state->upstream = std::move(upstream);
            return;
        }
        // Attached twice (a create() body that forwarded this subscriber to another publisher):
        // keep both pieces of work.
        auto first = std::make_shared<AnyCancellable>(std::move(m_state->upstream));
        auto second = std::make_shared<AnyCancellable>(std::move(upstream));
        m_state->upstream = AnyCancellable([first, second] {
            first->cancel();
            second->cancel();
        });
    }

    std::shared_ptr<detail::SubscriberState<T, E>> m_state;
};

namespace detail {

// The subscribers of a subject, a shared publisher or a published property, in subscription
// order. Safe against re-entrancy: subscribers added during a delivery do not receive that
// delivery, subscribers removed during it are skipped, and nested deliveries are allowed.
template <class T, class E>
class SubscriberList {
public:
    std::uint64_t add(Subscriber<T, E> subscriber) {
        m_entries.push_back(Entry{m_nextId, std::move(subscriber)});
        return m_nextId++;
    }

    void remove(std::uint64_t id) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id != id || !m_entries[i].subscriber)
                continue;
            if (m_iterating > 0) {
                m_entries[i].subscriber.reset();
                m_dirty = true;
            } else {
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }

    bool empty() const {
        for (const auto& entry : m_entries)
            if (entry.subscriber)
                return false;
        return true;
    }

    void send(const T& value) {
        Iteration iteration(*this);
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) {
            if (!m_entries[i].subscriber)
                continue;
            const Subscriber<T, E> subscriber = *m_entries[i].subscriber;
            subscriber.send(value);
        }
    }

    // Removes every subscriber and completes each, in subscription order.
    void complete(const Completion<E>& completion) {
        std::vector<Entry> entries = std::exchange(m_entries, {});
        for (auto& entry : entries)
            if (entry.subscriber)
                entry.subscriber->complete(completion);
    }

private:
    struct Entry {
        std::uint64_t id;
        std::optional<Subscriber<T, E>> subscriber;
    };
    struct Iteration {
        explicit Iteration(SubscriberList& list)
            : list(list) {
            ++list.m_iterating;
        }
        ~Iteration() {
            if (--list.m_iterating == 0 && list.m_dirty) {
                list.m_dirty = false;
                std::erase_if(list.m_entries, [](const Entry& entry) { return !entry.subscriber; });
            }
        }
        Iteration(const Iteration&) = delete;
        Iteration& operator=(const Iteration&) = delete;
        SubscriberList& list;
    };

    std::vector<Entry> m_entries;
    std::uint64_t m_nextId = 1;
    int m_iterating = 0;
    bool m_dirty = false;
};

} // namespace detail

} // namespace orvel::rx
