#pragma once

// Member-wise hashing of the model's values, consistent with their ==: each type's qHash folds its
// members in declaration order, and its std::hash (for the standard containers) goes through that
// qHash. Optional and list members fold their presence and their length, so an absent value, an
// empty text and an empty list stay apart.
#include <QHashFunctions>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvel::hashing {

// The order-dependent combiner Qt's qHashMulti uses.
constexpr std::size_t combine(std::size_t seed, std::size_t hash) noexcept {
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <class T>
std::size_t value(const T& v) noexcept;
template <class T>
std::size_t value(const std::optional<T>& v) noexcept;
template <class T>
std::size_t value(const std::vector<T>& v) noexcept;

// One member's hash: its own qHash (Qt's hashes zero and negative zero alike, as == does).
template <class T>
std::size_t value(const T& v) noexcept {
    using ::qHash;
    return qHash(v);
}

template <class T>
std::size_t value(const std::optional<T>& v) noexcept {
    return v ? combine(1, value(*v)) : 0;
}

template <class T>
std::size_t value(const std::vector<T>& v) noexcept {
    std::size_t seed = v.size();
    for (const T& element : v)
        seed = combine(seed, value(element));
    return seed;
}

// An enumeration that hashes by its case.
template <class E>
requires std::is_enum_v<E>
constexpr std::size_t byCase(E e, std::size_t seed) noexcept {
    return ::qHash(static_cast<std::underlying_type_t<E>>(e), seed);
}

// The members of one value, in declaration order, folded into `seed`.
template <class... T>
std::size_t members(std::size_t seed, const T&... fields) noexcept {
    ((seed = combine(seed, value(fields))), ...);
    return seed;
}

} // namespace orvel::hashing
