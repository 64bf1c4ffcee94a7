/*
 * Makes and recognises the two backend failures, reads numbers strictly from text, and keeps the
 * app's one table of named colours. Both failures share one error code, so the start of the
 * message is what tells them apart. The colour lookup answers none until a table has been set.
 */
#include "app/model/ModelSupport.h"

#include <charconv>
#include <cmath>

namespace orvel {

namespace {

const QString kBadData = QStringLiteral("bad data");
const QString kBadResponse = QStringLiteral("bad response");

// No allocation for texts of ordinary length: car park answers read numbers for every element.
template <class Number>
std::optional<Number> wholeNumber(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    QVarLengthArray<char, 32> bytes;
    for (QChar c : text) {
        if (c.unicode() > 0x7f) // never part of a number
            return std::nullopt;
        bytes.append(static_cast<char>(c.unicode()));
    }
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (text.front() == QLatin1Char('+')) {
        // std::from_chars takes a leading '-' but not a '+', so the plus is stepped over here; a
        // lone "+" then leaves nothing to read and gives none.
        ++begin;
        // A sign after the sign ("+-1") is not a number.
        if (begin != end && (*begin == '-' || *begin == '+'))
            return std::nullopt;
    }
    Number value = 0;
    // Out of range is an error too, so "9223372036854775808" gives none as qint64; "12px" stops at
    // the 'p', short of the end, and is refused.
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

NamedColourTable& colourTable() {
    static NamedColourTable instance;
    return instance;
}

} // namespace

json::DecodeError badData(QString path, QString why) {
    return json::DecodeError{json::DecodeError::Code::InvalidValue, std::move(path),
                             why.isEmpty() ? kBadData
                                           : kBadData + QStringLiteral(" (") + why + QLatin1Char(')')};
}

json::DecodeError badResponse(QString path, QString why) {
    return json::DecodeError{json::DecodeError::Code::InvalidValue, std::move(path),
                             why.isEmpty() ? kBadResponse
                                           : kBadResponse + QStringLiteral(" (") + why + QLatin1Char(')')};
}

bool isBadData(const json::DecodeError& error) {
    // The reason comes after the fixed words, so "bad data (not an object)" still matches.
    return error.message.startsWith(kBadData);
}

bool isBadResponse(const json::DecodeError& error) {
    return error.message.startsWith(kBadResponse);
}

std::optional<double> wholeDecimal(QStringView text) {
    return wholeNumber<double>(text);
}

std::optional<qint64> wholeInteger(QStringView text) {
    return wholeNumber<qint64>(text);
}

std::optional<QColor> namedColour(const QString& name) {
    // Calling an empty std::function throws, so an unset table is tested first.
    return colourTable() ? colourTable()(name) : std::nullopt;
}

void setNamedColourTable(NamedColourTable table) {
    colourTable() = std::move(table);
}

} // namespace orvel
