#include "platform/json/Value.h"

#include "platform/json/ValueAccess.h"

#include <QLocale>

#include <cmath>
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
    int count = 0;
    for (const PathLink* link = &m_link; link && count < 256; link = link->parent)
        links[count++] = link;
    QString text;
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

DecodeError Value::error(DecodeError::Code code, QString message) const {
    return DecodeError{code, path(), std::move(message)};
}

DecodeError Value::typeMismatch(const char* expected) const {
    const Kind found = kind();
    return error(
        found == Kind::Null ? DecodeError::Code::NullValue : DecodeError::Code::TypeMismatch,
        QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), QLatin1String(kindName(found))));
}

Value Value::child(const void* element, std::string_view key) const {
    Value value;
    std::memcpy(value.m_element, element, sizeof value.m_element);
    value.m_link = PathLink{&m_link, key.data(), static_cast<std::uint32_t>(key.size()), -1};
    return value;
}

Value Value::child(const void* element, std::int64_t index) const {
    Value value;
    std::memcpy(value.m_element, element, sizeof value.m_element);
    value.m_link = PathLink{&m_link, nullptr, 0, index};
    return value;
}

std::optional<Value> Value::member(std::string_view key) const {
    simdjson::dom::object object;
    if (detail::elementOf(m_element).get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    for (auto it = object.begin(), end = object.end(); it != end; ++it) {
        if (it.key_equals(key)) {
            const simdjson::dom::element element = it.value();
            return child(&element, std::string_view(it.key_c_str(), key.size()));
        }
    }
    return std::nullopt;
}

std::size_t Value::size() const {
    const auto element = detail::elementOf(m_element);
    simdjson::dom::array array;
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
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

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
        if (!std::isfinite(value) || std::trunc(value) != value)
            return Decoded<qint64>::failure(
                error(DecodeError::Code::TypeMismatch,
                      QStringLiteral("expected integer, found %1").arg(numberText(value))));
        // 2^63 is exactly representable; every double below it and at or above -2^63 converts exactly.
        if (value >= 9223372036854775808.0 || value < -9223372036854775808.0)
            return Decoded<qint64>::failure(
                error(DecodeError::Code::OutOfRange,
                      QStringLiteral("integer %1 out of range").arg(numberText(value))));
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
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return Decoded<int>::failure(
            error(DecodeError::Code::OutOfRange, QStringLiteral("integer %1 out of range").arg(value)));
    return Decoded<int>::success(static_cast<int>(value));
}

Decoded<double> Value::toDouble() const {
    const auto element = detail::elementOf(m_element);
    switch (element.type()) {
    case element_type::INT64:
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

Decoded<QString> Value::toString() const {
    const auto text = stringView();
    if (!text)
        return Decoded<QString>::failure(typeMismatch("string"));
    return Decoded<QString>::success(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
}

QByteArray Value::toJson() const {
    const std::string text = simdjson::minify(detail::elementOf(m_element));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace orvel::json
