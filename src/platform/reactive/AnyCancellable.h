#pragma once

#include <functional>
#include <utility>

namespace orvel::rx {

// A subscription token: cancels what it stands for when cancelled or destroyed.
// Move-only, so exactly one owner decides when the work stops.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    AnyCancellable(AnyCancellable&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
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

    void cancel() {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    // True while the token still holds work to cancel.
    explicit operator bool() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

} // namespace orvel::rx
