/*
 * Reads a parsed JSON document through small views that copy no text until a string is asked for.
 * Stepping into an object or array copies the parser's element into a new Value and links it to
 * its parent, so a read stays cheap and path() walks the links when an error needs a location. The
 * readers check the type the parser stored and return a located DecodeError on a mismatch. The int
 * and float readers narrow the results of the wider ones, and strings become QString through
 * textFromUtf8, either directly or through a StringPool that shares repeated texts.
 */
#include "platform/json/Value.h"

#include "platform/json/ValueAccess.h"

#include <QLocale>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orvel::json {

using simdjson::dom::element_type;

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "boolean";
    case Kind::Number:
        return "number";
    case Kind::String:
        return "string";
    case Kind::Array:
        return "array";
    case Kind::Object:
        return "object";
    }
    // Reached when the value matches no enumerator, so that callers building a message still get
    // printable text.
    return "value";
}

Kind Value::kind() const {
    switch (detail::elementOf(m_element).type()) {
    case element_type::ARRAY:
        return Kind::Array;
    case element_type::OBJECT:
        return Kind::Object;
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
        return Kind::Number;
    case element_type::STRING:
        return Kind::String;
    case element_type::BOOL:
        return Kind::Bool;
    case element_type::NULL_VALUE:
        return Kind::Null;
    }
    return Kind::Null;
}

bool Value::isIntegerText() const {
    const auto type = detail::elementOf(m_element).type();
    return type == element_type::INT64 || type == element_type::UINT64;
}

QString Value::path() const {
    // Collect the links root-first, then write them out.
    const PathLink* links[256];
    // The walk starts at this value and ends at the root, or after 256 links. In a deeper chain
    // the outermost links are dropped and the text begins partway down.
    int count = 0;
    for (const PathLink* link = &m_link; link && count < 256; link = link->parent)
        links[count++] = link;
    QString text;
    // Backwards, because the links were gathered from the leaf up. The root's link has neither key
    // nor index and adds nothing, so member "features", element 3, member "properties" give
    // "features[3].properties".
    for (int i = count - 1; i >= 0; --i) {
        const PathLink* link = links[i];
        if (link->key) {
            if (!text.isEmpty())
                text += QLatin1Char('.');
            text += QString::fromUtf8(link->key, link->keyLength);
        } else if (link->index >= 0) {
            text += QLatin1Char('[') + QString::number(link->index) + QLatin1Char(']');
        }
    }
    return text;
}

// Building the path here keeps its cost out of successful reads, which merely store links. The
// parents of this Value must still be alive, since path() follows pointers to them.
DecodeError Value::error(DecodeError::Code code, QString message) const {
    return DecodeError{code, path(), std::move(message)};
}

// Null gets its own code, so a caller can tell a null member from one of the wrong kind without
// looking at the message.
DecodeError Value::typeMismatch(const char* expected) const {
    const Kind found = kind();
    return error(
        found == Kind::Null ? DecodeError::Code::NullValue : DecodeError::Code::TypeMismatch,
        QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), QLatin1String(kindName(found))));
}

// Scans the members in document order and returns at the first match, so a repeated name yields
// its first member. Each call starts from the beginning; members() does several lookups in one
// scan.
std::optional<Value> Value::member(std::string_view key) const {
    simdjson::dom::object object;
    if (detail::elementOf(m_element).get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    for (auto it = object.begin(), end = object.end(); it != end; ++it) {
        // Most keys of an object differ from the one sought in length or first byte.
        if (it.key_length() == key.size() && (key.empty() || *it.key_c_str() == key.front()) &&
            std::memcmp(it.key_c_str(), key.data(), key.size()) == 0) {
            const simdjson::dom::element element = it.value();
            // The child's key view points at the document's bytes, not at the caller's `key`,
            // because the path link keeps the pointer and the argument may be gone by the time
            // path() runs.
            return child(&element, std::string_view(it.key_c_str(), key.size()));
        }
    }
    return std::nullopt;
}

void Value::members(std::span<const std::string_view> keys, std::span<std::optional<Value>> found) const {
    // Cleared before the early returns, so a caller reusing the array sees no results from an
    // earlier object.
    for (auto& member : found)
        member.reset();
    simdjson::dom::object object;
    if (keys.size() != found.size() ||
        detail::elementOf(m_element).get_object().get(object) != simdjson::SUCCESS)
        return;
    // Each key as its length and first byte, so that a member's name is compared in full only with
    // keys that agree on both. Larger lists than this are looked up in slices.
    constexpr std::size_t kMaxKeys = 32;
    const std::size_t count = keys.size();
    // Seventy keys are handled as slices of 32, 32 and 6, each with its own scan of the object.
    // This bounds the signature array on the stack.
    if (count > kMaxKeys) {
        members(keys.first(kMaxKeys), found.first(kMaxKeys));
        members(keys.subspan(kMaxKeys), found.subspan(kMaxKeys));
        return;
    }
    // The length sits above the low byte, which holds the first character: "id" gives 2 * 256 +
    // 105 = 617. Equal signatures do not prove equal names, hence the full compare that follows.
    auto signature = [](std::string_view text) -> std::uint64_t {
        return static_cast<std::uint64_t>(text.size()) << 8 |
               (text.empty() ? 0u : static_cast<unsigned char>(text[0]));
    };
    std::uint64_t signatures[kMaxKeys];
    for (std::size_t i = 0; i < count; ++i)
        signatures[i] = signature(keys[i]);
    // Lets the scan stop as soon as every key has its member. With a duplicate or absent key it
    // never reaches zero, and the scan runs to the end of the object.
    std::size_t missing = count;
    for (auto it = object.begin(), end = object.end(); missing > 0 && it != end; ++it) {
        const std::string_view name(it.key_c_str(), it.key_length());
        const std::uint64_t nameSignature = signature(name);
        for (std::size_t i = 0; i < count; ++i) {
            if (signatures[i] != nameSignature || keys[i] != name)
                continue;
            if (!found[i]) { // else a later member of a name already found: the first one counts
                const simdjson::dom::element element = it.value();
                found[i] = child(&element, name);
                --missing;
            }
            break; // a key listed twice gets its member below
        }
    }
    // A key listed more than once gets the member its first listing got.
    for (std::size_t i = 0; i < count; ++i) {
        if (found[i])
            continue;
        // For keys a, b, a the scan fills the first two, and the third is copied from the first
        // here. A key absent from the object finds an empty earlier listing, if there is one, and
        // stays empty.
        for (std::size_t j = 0; j < i; ++j) {
            if (signatures[j] == signatures[i] && keys[j] == keys[i]) {
                found[i] = found[j];
                break;
            }
        }
    }
}

std::size_t Value::size() const {
    const auto element = detail::elementOf(m_element);
    simdjson::dom::array array;
    // The parser's stored count saturates at 16777215, so a larger array or object reports that
    // number.
    if (element.get_array().get(array) == simdjson::SUCCESS)
        return array.size();
    simdjson::dom::object object;
    if (element.get_object().get(object) == simdjson::SUCCESS)
        return object.size();
    return 0;
}

void Value::forEachElement(FunctionRef<bool(const Value&)> f) const {
    simdjson::dom::array array;
    if (detail::elementOf(m_element).get_array().get(array) != simdjson::SUCCESS)
        return;
    std::int64_t index = 0;
    for (simdjson::dom::element element : array) {
        // The child is a temporary that lives for this one call. Its link points into this Value,
        // so a callback must not keep it beyond this Value's lifetime.
        if (!f(child(&element, index++)))
            return;
    }
}

void Value::forEachMember(FunctionRef<bool(std::string_view, const Value&)> f) const {
    simdjson::dom::object object;
    if (detail::elementOf(m_element).get_object().get(object) != simdjson::SUCCESS)
        return;
    for (auto field : object) {
        if (!f(field.key, child(&field.value, field.key)))
            return;
    }
}

Decoded<bool> Value::toBool() const {
    bool value = false;
    if (detail::elementOf(m_element).get_bool().get(value) != simdjson::SUCCESS)
        return Decoded<bool>::failure(typeMismatch("boolean"));
    return Decoded<bool>::success(value);
}

namespace {

QString numberText(double value) {
    // The fewest digits that read back as the same double, so a message shows 0.1 rather than a
    // long expansion.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// The switch has settled the stored type before value_unsafe() is used, which does no check of its
// own.
Decoded<qint64> Value::toInt64() const {
    const auto element = detail::elementOf(m_element);
    switch (element.type()) {
    case element_type::INT64:
        return Decoded<qint64>::success(element.get_int64().value_unsafe());
    case element_type::UINT64:
        // Only values above the signed range are stored as unsigned.
        return Decoded<qint64>::failure(
            error(DecodeError::Code::OutOfRange,
                  QStringLiteral("integer %1 out of range").arg(element.get_uint64().value_unsafe())));
    case element_type::DOUBLE: {
        const double value = element.get_double().value_unsafe();
        // A fraction is a type mismatch, not a range error: 45.5 truncates to 45 and is refused,
        // while 45.0 and 1e3 pass.
        if (!std::isfinite(value) || std::trunc(value) != value)
            return Decoded<qint64>::failure(
                error(DecodeError::Code::TypeMismatch,
                      QStringLiteral("expected integer, found %1").arg(numberText(value))));
        // 2^63 is exactly representable; every double below it and at or above -2^63 converts exactly.
        if (value >= 9223372036854775808.0 || value < -9223372036854775808.0)
            return Decoded<qint64>::failure(
                error(DecodeError::Code::OutOfRange,
                      QStringLiteral("integer %1 out of range").arg(numberText(value))));
        // The range test must come before this cast, because converting a double outside the range
        // of qint64 is undefined behaviour.
        return Decoded<qint64>::success(static_cast<qint64>(value));
    }
    default:
        return Decoded<qint64>::failure(typeMismatch("integer"));
    }
}

Decoded<int> Value::toInt() const {
    auto wide = toInt64();
    if (!wide.ok())
        return Decoded<int>::failure(std::move(wide).error());
    const qint64 value = wide.value();
    // Compared while still 64 bits wide. 3000000000 passes toInt64 and is refused here, where a
    // plain cast would have changed its value.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return Decoded<int>::failure(
            error(DecodeError::Code::OutOfRange, QStringLiteral("integer %1 out of range").arg(value)));
    return Decoded<int>::success(static_cast<int>(value));
}

Decoded<double> Value::toDouble() const {
    const auto element = detail::elementOf(m_element);
    switch (element.type()) {
    case element_type::INT64:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        return Decoded<double>::success(static_cast<double>(element.get_int64().value_unsafe()));
    case element_type::UINT64:
        return Decoded<double>::success(static_cast<double>(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return Decoded<double>::success(element.get_double().value_unsafe());
    default:
        return Decoded<double>::failure(typeMismatch("number"));
    }
}

Decoded<float> Value::toFloat() const {
    auto wide = toDouble();
    if (!wide.ok())
        return Decoded<float>::failure(std::move(wide).error());
    const double value = wide.value();
    // Tested as a double, before the narrowing. 1e39 is refused; a value within range is rounded
    // to a nearby float, and a tiny one may become 0.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return Decoded<float>::failure(
            error(DecodeError::Code::OutOfRange,
                  QStringLiteral("number %1 does not fit a float").arg(numberText(value))));
    return Decoded<float>::success(static_cast<float>(value));
}

std::optional<std::string_view> Value::stringView() const {
    std::string_view text;
    if (detail::elementOf(m_element).get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

namespace {

// Most strings of an answer are ASCII, and ASCII text is also Latin-1, whose conversion is far
// cheaper than the general UTF-8 decoder's on short texts. Checked a word at a time.
bool isAscii(std::string_view utf8) {
    const char* p = utf8.data();
    const std::size_t n = utf8.size();
    std::uint64_t any = 0;
    std::size_t i = 0;
    // An 11-byte text takes one 8-byte word here and three single bytes below. memcpy allows the
    // word to start at an unaligned address.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    // A non-ASCII UTF-8 byte has its top bit set. OR-ing keeps such a bit wherever it occurred, so
    // one test at the end covers the whole text; an empty text counts as ASCII.
    return (any & 0x8080808080808080ull) == 0;
}

} // namespace

QString textFromUtf8(std::string_view utf8) {
    const auto size = static_cast<qsizetype>(utf8.size());
    if (utf8.empty() || !isAscii(utf8)) // the empty text keeps fromUtf8's form
        return QString::fromUtf8(utf8.data(), size);
    return QString::fromLatin1(utf8.data(), size);
}

QString textFromUtf8(QStringView prefix, std::string_view utf8) {
    const auto size = static_cast<qsizetype>(utf8.size());
    // The builder expression works out the combined length before it allocates, and it turns into
    // a QString on return, while both parts are still alive.
    if (isAscii(utf8))
        return prefix % QLatin1StringView(utf8.data(), size);
    return prefix % QString::fromUtf8(utf8.data(), size);
}

Decoded<QString> Value::toString() const {
    const auto text = stringView();
    if (!text)
        return Decoded<QString>::failure(typeMismatch("string"));
    return Decoded<QString>::success(textFromUtf8(*text));
}

Decoded<QString> StringPool::toString(const Value& value) {
    const auto utf8 = value.stringView();
    if (!utf8)
        return Decoded<QString>::failure(value.typeMismatch("string"));
    return Decoded<QString>::success(text(*utf8));
}

// Looks the text up by linear search, cheap because the pool is capped at kCapacity entries. On a
// miss it converts the text and remembers it if there is room.
QString StringPool::text(std::string_view utf8) {
    std::uint64_t head = 0;
    std::memcpy(&head, utf8.data(), std::min<std::size_t>(utf8.size(), sizeof head));
    for (const Entry& entry : m_entries) {
        // Texts shorter than 8 bytes leave zeros in the rest of `head`, so the length is compared
        // too. Up to 8 bytes, head and length settle equality; longer texts need the full compare.
        if (entry.head == head && entry.utf8.size() == utf8.size() &&
            (utf8.size() <= sizeof head || std::memcmp(entry.utf8.data(), utf8.data(), utf8.size()) == 0))
            return entry.text;
    }
    QString text = textFromUtf8(utf8);
    if (m_entries.size() < kCapacity) {
        if (m_entries.empty())
            m_entries.reserve(kCapacity);
        // The entry and the returned QString share one buffer through Qt's implicit sharing. Its
        // key stays a view into the document.
        m_entries.push_back(Entry{head, utf8, text});
    }
    return text;
}

QByteArray Value::toJson() const {
    const std::string text = simdjson::minify(detail::elementOf(m_element));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace orvel::json
