#pragma once

// Small shared pieces of the data model: the backend error forms the readers raise, and the named
// colours the parking features carry.
#include "platform/json/DecodeError.h"

#include <QColor>
#include <QString>
#include <QVarLengthArray>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace orvel {

// The backend's "bad data" and "bad response" as decoding failures: a document of the wrong
// shape, a wire date that does not parse, a malformed map feature.
json::DecodeError badData(QString path, QString why);
json::DecodeError badResponse(QString path, QString why);
bool isBadData(const json::DecodeError& error);
bool isBadResponse(const json::DecodeError& error);

// A raw-name lookup (QStringView -> optional kind) applied to a document's UTF-8 string without
// making a QString: raw names are ASCII, so a string with any other byte matches none of them.
template <class FromRaw>
auto fromRawUtf8(std::string_view utf8, FromRaw fromRaw) -> decltype(fromRaw(QStringView())) {
    QVarLengthArray<char16_t, 32> units;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) > 0x7f)
            return std::nullopt;
        units.append(static_cast<char16_t>(c));
    }
    return fromRaw(QStringView(units.constData(), units.size()));
}

// fromRawUtf8 for the elements of one answer, whose few raw texts recur in every element: a text
// seen before is matched by comparing bytes. The texts are views into the answer's document.
template <class Kind>
class RawKinds {
public:
    template <class FromRaw>
    std::optional<Kind> find(std::string_view utf8, FromRaw fromRaw) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_texts[i] == utf8)
                return m_kinds[i];
        }
        const std::optional<Kind> kind = fromRawUtf8(utf8, fromRaw);
        if (kind && m_count < kCapacity) {
            m_texts[m_count] = utf8;
            m_kinds[m_count++] = *kind;
        }
        return kind;
    }

private:
    static constexpr std::size_t kCapacity = 8;
    std::string_view m_texts[kCapacity];
    Kind m_kinds[kCapacity] = {};
    std::size_t m_count = 0;
};

// The whole text as a C-locale number: an optional leading '+' (not followed by another sign),
// then what std::from_chars reads, with nothing left over. None for an empty text, a text with any non-ASCII
// character, or one that does not read. Non-finite decimals ("inf", "nan") read; callers that refuse them say
// so.
std::optional<double> wholeDecimal(QStringView text);
std::optional<qint64> wholeInteger(QStringView text);

// Named colours of the app's assets; none when the table has no such colour.
using NamedColourTable = std::function<std::optional<QColor>(const QString& name)>;
std::optional<QColor> namedColour(const QString& name);
void setNamedColourTable(NamedColourTable table);

} // namespace orvel
