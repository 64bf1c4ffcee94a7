#pragma once

// Small shared pieces of the data model: the backend error forms the readers raise, and the named
// colours the parking features carry.
#include "platform/json/DecodeError.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

// The backend's "bad data" and "bad response" as decoding failures: a document of the wrong
// shape, a wire date that does not parse, a malformed map feature.
json::DecodeError badData(QString path, QString why);
json::DecodeError badResponse(QString path, QString why);
bool isBadData(const json::DecodeError& error);
bool isBadResponse(const json::DecodeError& error);

// Named colours of the app's assets; none when the table has no such colour.
using NamedColourTable = std::function<std::optional<QColor>(const QString& name)>;
std::optional<QColor> namedColour(const QString& name);
void setNamedColourTable(NamedColourTable table);

} // namespace orvel
