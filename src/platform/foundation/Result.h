#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace orvel {

// An expected failure as a value: either a T or an E, never both. g++ 12 has no std::expected.
template <class T, class E>
class [[nodiscard]] Result {
public:
    using Value = T;
    using Error = E;

    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return m_storage.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Precondition: ok(). Reading the wrong side is a programming error, checked by std::get.
    const T& value() const& { return std::get<0>(m_storage); }
    T& value() & { return std::get<0>(m_storage); }
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    const T* operator->() const { return &value(); }
    const T& operator*() const& { return value(); }

    // Precondition: !ok().
    const E& error() const& { return std::get<1>(m_storage); }
    E&& error() && { return std::get<1>(std::move(m_storage)); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    // Transforms the success value; a failure passes through unchanged.
    template <class F>
    auto map(F&& f) const& -> Result<std::invoke_result_t<F, const T&>, E> {
        using U = std::invoke_result_t<F, const T&>;
        if (ok())
            return Result<U, E>::success(f(value()));
        return Result<U, E>::failure(error());
    }
    // Chains an operation that can itself fail with the same error type.
    template <class F>
    auto andThen(F&& f) const& -> std::invoke_result_t<F, const T&> {
        using R = std::invoke_result_t<F, const T&>;
        if (ok())
            return f(value());
        return R::failure(error());
    }
    template <class F>
    auto mapError(F&& f) const& -> Result<T, std::invoke_result_t<F, const E&>> {
        using U = std::invoke_result_t<F, const E&>;
        if (ok())
            return Result<T, U>::success(value());
        return Result<T, U>::failure(f(error()));
    }

    friend bool operator==(const Result& a, const Result& b) = default;

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> tag, V&& v) : m_storage(tag, std::forward<V>(v)) {}
    std::variant<T, E> m_storage;
};

// Result of an operation with no value of its own.
struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

} // namespace orvel
