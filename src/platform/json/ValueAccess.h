#pragma once

// Private to platform/json: the bridge between Value's opaque storage and the parser's element.
#include <simdjson.h>

#include <cstring>
#include <type_traits>

namespace orvel::json::detail {

static_assert(sizeof(simdjson::dom::element) == 16, "Value::m_element must hold one parser element");
static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);

inline simdjson::dom::element elementOf(const unsigned char (&storage)[16]) {
    simdjson::dom::element element;
    std::memcpy(static_cast<void*>(&element), storage, sizeof element);
    return element;
}

inline void storeElement(unsigned char (&storage)[16], const simdjson::dom::element& element) {
    std::memcpy(storage, static_cast<const void*>(&element), sizeof element);
}

} // namespace orvel::json::detail
