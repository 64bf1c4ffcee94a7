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

// Shared state whose last owner may let go of it while one of its own calls is running (a handler
// that drops every handle to what is delivering to it). Made by makeHeldWhileBusy(), such a state
// is not freed then: the call in progress frees it on its way out. This keeps a delivery safe
// without a reference copy per call, which costs two atomic operations on every send.
struct HeldWhileBusy {
    // Bits of `pending`, what the end of the outermost call has to do. One byte, so the end of
    // every call tests them at once.
    static constexpr std::uint8_t orphaned = 1; // the last owner let go: free the state
    static constexpr std::uint8_t idleWork = 2; // set by the state when its onIdle() has work
    int busy = 0; // calls in progress (re-entrant calls nest)
    std::uint8_t pending = 0;
};

template <class State, class... Args>
std::shared_ptr<State> makeHeldWhileBusy(Args&&... args) {
    return std::shared_ptr<State>(new State(std::forward<Args>(args)...), [](State* state) {
        if (state->busy > 0)
            state->pending |= HeldWhileBusy::orphaned;
        else
            delete state;
    });
}

// Out of line, so the delivery path around a handler call stays short.
template <class State>
[[gnu::noinline]] void finishBusy(State& state) {
    if (state.pending & HeldWhileBusy::orphaned) {
        delete &state;
        return;
    }
    state.pending = 0;
    if constexpr (requires { state.onIdle(); })
        state.onIdle();
}

// Marks a call in progress on a HeldWhileBusy state; the state is freed here if its last owner
// let go of it during the call. The state's `onIdle()`, if it has one and has set `idleWork` in
// `pending`, runs when the outermost call ends on a state still owned.
template <class State>
class BusyScope {
public:
    explicit BusyScope(State& state)
        : m_state(state) {
        ++m_state.busy;
    }
    ~BusyScope() {
        if (--m_state.busy == 0 && m_state.pending != 0)
            finishBusy(m_state);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    State& m_state;
};

template <class T, class E>
struct SubscriberState : HeldWhileBusy {
    std::function<void(const T&)> receiveValue;
    std::function<void(Completion<E>)> receiveCompletion;
    AnyCancellable upstream;
    bool active = true;

    // Handlers are dropped once the subscription ends, so whatever they captured is released;
    // never while one of them is still running.
    void releaseIfIdle() {
        if (busy == 0 && !active) {
            auto value = std::exchange(receiveValue, nullptr);
            auto completion = std::exchange(receiveCompletion, nullptr);
        }
    }
    void onIdle() { releaseIfIdle(); }
    void end() {
        active = false;
        pending |= idleWork;
    }

    // Reads nothing but the state after the handler started: a handler may destroy the handle
    // this was called through (a list entry or the capture holding it); the state outlives the call.
    void send(const T& value) {
        if (!active)
            return;
        BusyScope scope(*this);
        receiveValue(value);
    }
};

template <class T, class E>
class SubscriberList;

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
        : m_state(detail::makeHeldWhileBusy<detail::SubscriberState<T, E>>()) {
        if (!receiveValue)
            receiveValue = [](const T&) {}; // so a delivery needs no emptiness check
        m_state->receiveValue = std::move(receiveValue);
        m_state->receiveCompletion = std::move(receiveCompletion);
    }

    void send(const T& value) const { m_state->send(value); }
    void send(T&& value) const { send(static_cast<const T&>(value)); }

    void complete(Completion<E> completion) const {
        auto state = m_state;
        if (!state->active)
            return;
        state->end();
        // Released after the handler ran; cancelling finished upstream work does nothing.
        AnyCancellable upstream = std::move(state->upstream);
        detail::BusyScope scope(*state);
        if (state->receiveCompletion)
            state->receiveCompletion(std::move(completion));
    }

    // Stops all further deliveries and cancels the upstream work. Delivers no completion.
    void cancel() const {
        auto state = m_state;
        if (!state->active)
            return;
        state->end();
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
    friend class detail::SubscriberList<T, E>;

    struct FromState {};
    Subscriber(FromState, std::shared_ptr<detail::SubscriberState<T, E>> state)
        : m_state(std::move(state)) {}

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
// The list belongs to a HeldWhileBusy state and sends only inside a BusyScope on it: that one count
// both keeps the state alive and tells the list a delivery is running, so removals leave an empty
// entry behind until the state's onIdle() calls compact().
template <class T, class E>
class SubscriberList {
public:
    explicit SubscriberList(HeldWhileBusy& owner)
        : m_owner(owner) {}
    SubscriberList(const SubscriberList&) = delete;
    SubscriberList& operator=(const SubscriberList&) = delete;

    std::uint64_t add(Subscriber<T, E> subscriber) {
        m_entries.push_back(Entry{m_nextId, std::move(subscriber.m_state)});
        return m_nextId++;
    }

    void remove(std::uint64_t id) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id != id || !m_entries[i].state)
                continue;
            if (m_owner.busy > 0) {
                m_entries[i].state.reset();
                m_dirty = true;
                m_owner.pending |= HeldWhileBusy::idleWork;
            } else {
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }

    bool empty() const {
        for (const auto& entry : m_entries)
            if (entry.state)
                return false;
        return true;
    }

    // Precondition: a BusyScope on the owner is open.
    void send(const T& value) {
        // While the owner is busy the entries only grow (removals and completions leave empty
        // entries), so the first `count` stay in place; those added by a handler wait for the
        // next send.
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // No copy of the subscriber: a handler that removes this entry, or adds one and so
            // moves the entries, leaves the subscriber's state alive until its delivery returns.
            if (auto* state = m_entries[i].state.get())
                state->send(value);
        }
    }

    // Removes every subscriber and completes each, in subscription order.
    void complete(const Completion<E>& completion) {
        std::vector<Entry> entries;
        if (m_owner.busy > 0) {
            for (auto& entry : m_entries)
                if (entry.state)
                    entries.push_back(Entry{entry.id, std::move(entry.state)});
            m_dirty = true;
            m_owner.pending |= HeldWhileBusy::idleWork;
        } else {
            entries = std::exchange(m_entries, {});
        }
        for (auto& entry : entries)
            if (entry.state)
                Subscriber<T, E>(typename Subscriber<T, E>::FromState{}, std::move(entry.state))
                    .complete(completion);
    }

    // Drops the entries left by removals during deliveries; the owner calls it once idle.
    void compact() {
        if (std::exchange(m_dirty, false))
            std::erase_if(m_entries, [](const Entry& entry) { return !entry.state; });
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<SubscriberState<T, E>> state; // empty once removed during a delivery
    };

    HeldWhileBusy& m_owner;
    std::vector<Entry> m_entries;
    std::uint64_t m_nextId = 1;
    bool m_dirty = false;
};

} // namespace detail

} // namespace orvel::rx
