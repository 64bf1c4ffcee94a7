/*
 * Holds the parts of Decoder that need no template. Once m_error is set, by a non-object in the
 * constructor or by a failed read, lookups give none and later failures are dropped.
 */
#include "platform/json/Decoder.h"

namespace orvel::json {

Decoder::Decoder(const Value& object)
    : m_object(object) {
    if (!object.isObject())
        m_error = object.typeMismatch("object");
}

void Decoder::fail(std::string_view key, DecodeError::Code code, QString message, QVariant detail) {
    if (m_error)
        return;
    QString path = m_object.path();
    // Key "name" in an object at "features[3]" gives "features[3].name"; in the document itself,
    // just "name".
    if (!key.empty()) {
        if (!path.isEmpty())
            path += QLatin1Char('.');
        path += QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    }
    m_error = DecodeError{code, std::move(path), std::move(message), std::move(detail)};
}

std::optional<Value> Decoder::member(std::string_view key) const {
    if (m_error)
        return std::nullopt;
    return m_object.member(key);
}

std::optional<Value> Decoder::presentMember(std::string_view key) {
    if (m_error)
        return std::nullopt;
    // A member holding null counts as found; the calling read decides what null means.
    auto found = m_object.member(key);
    if (!found)
        fail(key, DecodeError::Code::MissingMember, QStringLiteral("missing"));
    return found;
}

} // namespace orvel::json
