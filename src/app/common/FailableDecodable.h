#pragma once

#include "app/common/DebugLog.h"
#include "platform/json/Decoder.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel {

// A value that may fail to decode without failing the document around it: one malformed element
// of a list must not lose the list.
template <class T>
struct FailableDecodable {
    std::optional<T> base; // none when the value did not decode
};

// Decodes `value` with `decode` (const json::Value& -> json::Decoded<T>); any failure leaves
// `base` empty. Never fails.
template <class F>
FailableDecodable<json::detail::DecodedBy<F>> decodeFailable(const json::Value& value, F&& decode) {
    auto decoded = decode(value);
    if (!decoded.ok())
        return {};
    return {std::move(decoded).value()};
}

template <class T>
FailableDecodable<T> decodeFailable(const json::Value& value) {
    return decodeFailable(value, &json::read<T>);
}

// The elements of the array under `key` that decode, in order; the others are left out and named
// on the debug log. A missing key, null or a value that is not an array gives none. Never fails
// the enclosing object.
template <class F>
std::optional<std::vector<json::detail::DecodedBy<F>>> failableDecodeArray(json::Decoder& decoder,
                                                                           std::string_view key, F&& decode) {
    return decoder.lenientList(
        key, std::forward<F>(decode), [](const json::Value&, const json::DecodeError& why) {
            print(QStringLiteral("Skipped an element that did not decode:"), why.toString());
        });
}

template <class T>
std::optional<std::vector<T>> failableDecodeArray(json::Decoder& decoder, std::string_view key) {
    return failableDecodeArray(decoder, key, &json::read<T>);
}

} // namespace orvel
