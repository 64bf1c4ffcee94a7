#pragma once

#include "platform/json/Value.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel::json {

namespace detail {
template <class F>
using DecodedBy = typename std::invoke_result_t<F&, const Value&>::Value;
} // namespace detail

// Decodes every element of an array with `decodeElement` (const Value& -> Decoded<T>). The first
// element that fails fails the whole list, with that element's error. Not an array: a type mismatch.
template <class F>
Decoded<std::vector<detail::DecodedBy<F>>> decodeList(const Value& array, F&& decodeElement) {
    using T = detail::DecodedBy<F>;
    if (!array.isArray())
        return Decoded<std::vector<T>>::failure(array.typeMismatch("array"));
    std::vector<T> values;
    values.reserve(array.size());
    std::optional<DecodeError> failure;
    array.forEachElement([&](const Value& element) {
        auto decoded = decodeElement(element);
        if (!decoded.ok()) {
            failure = std::move(decoded).error();
            return false;
        }
        values.push_back(std::move(decoded).value());
        return true;
    });
    if (failure)
        return Decoded<std::vector<T>>::failure(std::move(*failure));
    return Decoded<std::vector<T>>::success(std::move(values));
}

// Decodes the elements of an array that decode and drops the others, calling `onSkip` (when
// given) with each dropped element and its error. Not an array: none.
template <class F>
std::optional<std::vector<detail::DecodedBy<F>>>
decodeLenientList(const Value& array, F&& decodeElement,
                  FunctionRef<void(const Value& element, const DecodeError& why)> onSkip = {}) {
    using T = detail::DecodedBy<F>;
    if (!array.isArray())
        return std::nullopt;
    std::vector<T> values;
    values.reserve(array.size());
    array.forEachElement([&](const Value& element) {
        auto decoded = decodeElement(element);
        if (decoded.ok())
            values.push_back(std::move(decoded).value());
        else if (onSkip)
            onSkip(element, decoded.error());
        return true;
    });
    return values;
}

// Reads the members of one JSON object, in the order the reader asks for them, and keeps the
// first failure. After a failure every further read returns a default value without looking at
// the document, so a reader can be written as a straight sequence of reads and end with finish():
//
//     Decoder d(value);
//     Route route{d.required<QString>("id"), d.required<QString>("name"),
//                 d.required<QString>("color"), d.required<bool>("nightService")};
//     return d.finish(std::move(route));
//
// The member rules:
//   required   the member must be present and not null, and must read;
//   optional   missing or null gives none; present with a value that does not read fails;
//   nullable   the member must be present; null gives none; a value that does not read fails;
//   lenient    anything that does not read (missing, null, wrong kind) gives none; never fails;
//   list       a required array whose every element must read;
//   lenientList  elements that do not read are dropped (and reported to onSkip); a member that is
//              not an array gives none; never fails.
// Each takes either a type (bool, int, qint64, double, float, QString) read by read<T>, or a
// function const Value& -> Decoded<T> for nested records.
class Decoder {
public:
    // A value that is not an object fails at once ("expected object, found array").
    explicit Decoder(const Value& object);

    bool ok() const { return !m_error.has_value(); }
    const DecodeError& error() const { return *m_error; }
    const Value& value() const { return m_object; }

    // Records a failure of the reader's own (the first one is kept).
    void fail(DecodeError error) {
        if (!m_error)
            m_error = std::move(error);
    }
    // A failure located at member `key` (or at the object when `key` is empty), with the reader's
    // typed error as its detail when it has one.
    void fail(std::string_view key, DecodeError::Code code, QString message, QVariant detail = {});

    // The member, when the object has it (null included) and no failure happened yet.
    std::optional<Value> member(std::string_view key) const;

    template <class T>
    T required(std::string_view key) {
        return required(key, &read<T>);
    }
    template <class F>
    detail::DecodedBy<F> required(std::string_view key, F&& decode) {
        using T = detail::DecodedBy<F>;
        auto found = presentMember(key);
        if (!found)
            return T{};
        if (found->isNull()) {
            // The element reader names what it expected; a reader that accepts null still fails here.
            auto decoded = decode(*found);
            fail(decoded.ok() ? found->typeMismatch("a value") : std::move(decoded).error());
            return T{};
        }
        return take(decode(*found));
    }

    template <class T>
    std::optional<T> optional(std::string_view key) {
        return optional(key, &read<T>);
    }
    template <class F>
    std::optional<detail::DecodedBy<F>> optional(std::string_view key, F&& decode) {
        auto found = member(key);
        if (!found || found->isNull())
            return std::nullopt;
        return takeOptional(decode(*found));
    }

    template <class T>
    std::optional<T> nullable(std::string_view key) {
        return nullable(key, &read<T>);
    }
    template <class F>
    std::optional<detail::DecodedBy<F>> nullable(std::string_view key, F&& decode) {
        auto found = presentMember(key);
        if (!found || found->isNull())
            return std::nullopt;
        return takeOptional(decode(*found));
    }

    template <class T>
    std::optional<T> lenient(std::string_view key) {
        return lenient(key, &read<T>);
    }
    template <class F>
    std::optional<detail::DecodedBy<F>> lenient(std::string_view key, F&& decode) {
        auto found = member(key);
        if (!found || found->isNull())
            return std::nullopt;
        auto decoded = decode(*found);
        if (!decoded.ok())
            return std::nullopt;
        return std::move(decoded).value();
    }

    template <class T>
    std::vector<T> list(std::string_view key) {
        return list(key, &read<T>);
    }
    template <class F>
    std::vector<detail::DecodedBy<F>> list(std::string_view key, F&& decodeElement) {
        auto found = presentMember(key);
        if (!found)
            return {};
        if (found->isNull()) {
            fail(found->typeMismatch("array"));
            return {};
        }
        return take(decodeList(*found, decodeElement));
    }

    template <class F>
    std::optional<std::vector<detail::DecodedBy<F>>>
    lenientList(std::string_view key, F&& decodeElement,
                FunctionRef<void(const Value& element, const DecodeError& why)> onSkip = {}) {
        auto found = member(key);
        if (!found)
            return std::nullopt;
        return decodeLenientList(*found, decodeElement, onSkip);
    }

    // The reader's result: `value` when every read succeeded, else the first failure.
    template <class T>
    Decoded<std::decay_t<T>> finish(T&& value) {
        if (m_error)
            return Decoded<std::decay_t<T>>::failure(*m_error);
        return Decoded<std::decay_t<T>>::success(std::forward<T>(value));
    }

private:
    // The member; a missing member fails (MissingMember). None after an earlier failure too.
    std::optional<Value> presentMember(std::string_view key);

    template <class T>
    T take(Decoded<T>&& decoded) {
        if (!decoded.ok()) {
            fail(std::move(decoded).error());
            return T{};
        }
        return std::move(decoded).value();
    }
    template <class T>
    std::optional<T> takeOptional(Decoded<T>&& decoded) {
        if (!decoded.ok()) {
            fail(std::move(decoded).error());
            return std::nullopt;
        }
        return std::move(decoded).value();
    }

    Value m_object;
    std::optional<DecodeError> m_error;
};

} // namespace orvel::json
