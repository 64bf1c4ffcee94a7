#pragma once

#include "AnyPublisher.h"
#include "detail/SubjectSubscription.h"

namespace orvel::rx {

// An observable property of a store (the C++ side of a Q_PROPERTY).
//
// Timing of one assignment `set(v)`, every time, also when v equals the current value:
//   1. will-set: the subscribers of publisher() receive v, synchronously, in subscription order,
//      while get() still returns the OLD value;
//   2. v is stored;
//   3. the notify callback runs (the Qt NOTIFY signal, for QML bindings);
//   4. the did-set observer runs with the old value.
// An assignment made inside a subscriber (to this or to another property) runs its own four steps
// at once, nested; the outer assignment then carries on and stores its value last. Removing
// duplicates downstream compares with the last value that passed, so nested rules settle.
// publisher() delivers the current value to each new subscriber at once, then every assignment.
// If the property is destroyed during step 1 (a handler released its owner), steps 2-4 are
// skipped.
template <class T>
class Published {
public:
    explicit Published(T initial = T{}, std::function<void()> notify = {})
        : m_state(detail::makeHeldWhileBusy<State>(std::move(initial))) {
        m_state->notify = std::move(notify);
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    ~Published() { m_state->alive = false; }

    const T& get() const { return m_state->value; }

    void set(T value) { setState(m_state.get(), std::move(value)); }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // An assignment of the value as `change` leaves it, for a large value changed a little at a
    // time (a list that grows): while nothing subscribes and no did-set observer is set, the value
    // is changed where it lies and only the notify callback runs; otherwise a changed copy is
    // assigned, with the four steps above.
    template <class F>
    void modify(F&& change) {
        if (m_state->subscribers.empty() && !m_state->didSet) {
            change(m_state->value);
            if (m_state->notify) {
                auto notify = m_state->notify;
                notify();
            }
            return;
        }
        T copy = m_state->value;
        change(copy);
        set(std::move(copy));
    }

    void setNotify(std::function<void()> notify) { m_state->notify = std::move(notify); }
    // Runs after every assignment, equal values included, with the value it replaced.
    void setDidSet(std::function<void(const T& oldValue)> didSet) { m_state->didSet = std::move(didSet); }

    AnyPublisher<T, Never> publisher() const {
        if (!m_state->publisher) {
            // Registered first, so an assignment made by the first handler reaches it too.
            m_state->publisher = AnyPublisher<T, Never>::create(
                detail::subjectOnSubscribe<detail::OnJoin::sendCurrentValue>(m_state));
        }
        return *m_state->publisher;
    }

private:
    template <class, class>
    friend class AnyPublisher;

    struct State : detail::HeldWhileBusy {
        explicit State(T initial)
            : value(std::move(initial)) {}
        T value;
        detail::SubscriberList<T, Never> subscribers{*this};
        std::function<void()> notify;
        std::function<void(const T&)> didSet;
        std::optional<AnyPublisher<T, Never>> publisher;
        bool alive = true;
        void onIdle() { subscribers.compact(); }
    };

    static void setState(State* state, T value) {
        // The property itself may be destroyed by a handler: its state outlives this call.
        detail::BusyScope scope(*state);
        state->subscribers.send(value);
        if (!state->alive)
            return;
        T old = std::exchange(state->value, std::move(value));
        if (state->notify) {
            auto notify = state->notify;
            notify();
        }
        if (state->alive && state->didSet) {
            auto didSet = state->didSet;
            didSet(old);
        }
    }

    std::shared_ptr<State> m_state;
};

template <class T, class E>
AnyCancellable AnyPublisher<T, E>::assign(Published<T>& target) const requires std::same_as<E, Never> {
    std::weak_ptr<typename Published<T>::State> weak = target.m_state;
    return sink([weak](const T& value) {
        if (auto s = weak.lock(); s && s->alive)
            Published<T>::setState(s.get(), value);
    });
}

} // namespace orvel::rx
