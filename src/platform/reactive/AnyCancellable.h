#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orvel::rx {

class CancellableSet;

// A subscription token: cancels what it stands for when cancelled or destroyed.
// Move-only, so exactly one owner decides when the work stops. Assigning a new token to a held
// one cancels the old work first (the "replace the running request" idiom).
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel)
        : m_cancel(std::move(cancel)) {}
    AnyCancellable(AnyCancellable&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    AnyCancellable& operator=(AnyCancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() { cancel(); }

    // Idempotent. The cancel action is taken out before it runs, so it may re-enter this token
    // (or the container holding it) safely.
    void cancel() {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    // True while the token still holds work to cancel.
    explicit operator bool() const { return static_cast<bool>(m_cancel); }

    // `publisher.sink(...).store(m_cancellables);`
    void store(std::vector<AnyCancellable>& set) && { set.push_back(std::move(*this)); }
    void store(CancellableSet& set) &&;

private:
    std::function<void()> m_cancel;
};

// The owner's bag of subscriptions. Destroying the set cancels everything in it.
// `cancelAll()` cancels every element but keeps the entries (a store's reset keeps its set, and
// "is anything registered" questions keep their answer); `clear()` cancels and removes them.
class CancellableSet {
public:
    CancellableSet() = default;
    CancellableSet(CancellableSet&&) noexcept = default;
    CancellableSet& operator=(CancellableSet&& other) noexcept {
        if (this != &other) {
            clear();
            m_items = std::move(other.m_items);
        }
        return *this;
    }
    ~CancellableSet() { clear(); }

    void store(AnyCancellable token) { m_items.push_back(std::move(token)); }

    // Cancels every element; the entries stay, so size() is unchanged. Tokens stored while this
    // runs (by a cancel action) are kept and also cancelled.
    void cancelAll() {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_items[i].cancel();
    }
    // Cancels and removes every element.
    void clear() {
        auto items = std::move(m_items);
        m_items.clear();
        // `items` is destroyed here, cancelling each token; new tokens go to the fresh vector.
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

private:
    std::vector<AnyCancellable> m_items;
};

inline void AnyCancellable::store(CancellableSet& set) && {
    set.store(std::move(*this));
}

} // namespace orvel::rx
