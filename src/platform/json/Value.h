#pragma once

#include "platform/json/DecodeError.h"
#include "platform/json/FunctionRef.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvel::json {

class Document;

// The JSON kinds a value can have. Numbers are one kind; `Value::isIntegerText` tells whether the
// document wrote one without a fraction or exponent.
enum class Kind { Null, Bool, Number, String, Array, Object };

const char* kindName(Kind kind); // "null", "boolean", "number", "string", "array", "object"

// A view of one value inside a parsed Document, with the path that leads to it.
//
// A Value is valid while its Document lives. A child (member or element) refers to its parent's
// path, so it must not outlive the Value it came from: decode children inside the call that hands
// them out, which is how every reader here works.
class Value {
public:
    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isString() const { return kind() == Kind::String; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isBool() const { return kind() == Kind::Bool; }
    // A number written without fraction or exponent ("45", not "45.0" or "4.5e1").
    bool isIntegerText() const;

    // The path of this value ("features[3].properties"), empty for the document's root.
    QString path() const;
    // An error located at this value.
    DecodeError error(DecodeError::Code code, QString message) const;
    // "expected <expected>, found <kind>", with the right code for null and for kinds.
    DecodeError typeMismatch(const char* expected) const;

    // The member `key` of an object; none when this is not an object or has no such member.
    std::optional<Value> member(std::string_view key) const;
    // Several members in one pass over an object, for readers that take most of a large object:
    // found[i] becomes what member(keys[i]) gives (the first member of that name; none when absent
    // or when this is not an object). `found` has the size of `keys`.
    void members(std::span<const std::string_view> keys, std::span<std::optional<Value>> found) const;
    // Number of elements of an array or members of an object; 0 for any other kind.
    std::size_t size() const;
    // Calls `f` for each element of an array, in order, while it returns true. Nothing for other kinds.
    void forEachElement(FunctionRef<bool(const Value&)> f) const;
    // Calls `f` for each member of an object, in document order, while it returns true.
    void forEachMember(FunctionRef<bool(std::string_view key, const Value&)> f) const;

    // Strict readers: each accepts only its own JSON kind (see read<T> below for the rules).
    Decoded<bool> toBool() const;
    Decoded<qint64> toInt64() const;
    Decoded<int> toInt() const;
    Decoded<double> toDouble() const;
    Decoded<float> toFloat() const;
    Decoded<QString> toString() const;
    // The string's UTF-8 bytes inside the document, without a copy; none when not a string.
    std::optional<std::string_view> stringView() const;

    // This value written back as compact JSON text.
    QByteArray toJson() const;

private:
    friend class Document;
    struct PathLink {
        const PathLink* parent = nullptr;
        const char* key = nullptr; // into the document; null for an element or the root
        std::uint32_t keyLength = 0;
        std::int64_t index = -1; // element index, -1 for a member or the root
    };
    Value() = default;
    // Inline: every member and element read makes one.
    Value child(const void* element, std::string_view key) const {
        Value value;
        std::memcpy(value.m_element, element, sizeof value.m_element);
        value.m_link = PathLink{&m_link, key.data(), static_cast<std::uint32_t>(key.size()), -1};
        return value;
    }
    Value child(const void* element, std::int64_t index) const {
        Value value;
        std::memcpy(value.m_element, element, sizeof value.m_element);
        value.m_link = PathLink{&m_link, nullptr, 0, index};
        return value;
    }

    // The parser's element, held opaquely so that this header does not pull in the parser's.
    alignas(8) unsigned char m_element[16] = {};
    PathLink m_link;
};

// Reads a value of type T strictly:
// - bool: JSON true or false only (never 0 or 1, never a string);
// - qint64 / int: a number without fraction; 45.0 is accepted, 45.5 is not; a number outside the
//   type's range is an error (never a wrapped or undefined conversion); strings are never numbers;
// - double: any number, integers included; float: any number within float's finite range;
// - QString: a JSON string only (a number is not a string).
// null is always a type mismatch here: optional members are handled by Decoder.
template <class T>
Decoded<T> read(const Value& value);
template <>
inline Decoded<bool> read<bool>(const Value& value) {
    return value.toBool();
}
template <>
inline Decoded<qint64> read<qint64>(const Value& value) {
    return value.toInt64();
}
template <>
inline Decoded<int> read<int>(const Value& value) {
    return value.toInt();
}
template <>
inline Decoded<double> read<double>(const Value& value) {
    return value.toDouble();
}
template <>
inline Decoded<float> read<float>(const Value& value) {
    return value.toFloat();
}
template <>
inline Decoded<QString> read<QString>(const Value& value) {
    return value.toString();
}

// The text of UTF-8 bytes the parser has already checked (a document's string).
QString textFromUtf8(std::string_view utf8);
// `prefix` followed by such bytes, made with a single allocation.
QString textFromUtf8(QStringView prefix, std::string_view utf8);

// Shares one QString among the equal strings of a document, for members whose few values recur
// across many elements (kinds, times of day, suburbs): each distinct text is converted and
// allocated once. The keys are views into the document, so a pool must not outlive the Document
// its strings came from. It keeps at most kCapacity texts; further ones are converted as usual.
class StringPool {
public:
    static constexpr std::size_t kCapacity = 32;

    // As Value::toString, with the text shared.
    Decoded<QString> toString(const Value& value);
    // The shared text of a string of the document (from Value::stringView).
    QString text(std::string_view utf8);

private:
    struct Entry {
        std::uint64_t head; // the first bytes, to tell most texts apart without a full compare
        std::string_view utf8;
        QString text;
    };
    std::vector<Entry> m_entries;
};

} // namespace orvel::json
