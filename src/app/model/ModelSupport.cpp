#include "app/model/ModelSupport.h"

#include <cmath>

namespace orvel {

namespace {

const QString kBadData = QStringLiteral("bad data");
const QString kBadResponse = QStringLiteral("bad response");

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
    return error.message.startsWith(kBadData);
}

bool isBadResponse(const json::DecodeError& error) {
    return error.message.startsWith(kBadResponse);
}

std::optional<QColor> namedColour(const QString& name) {
    return colourTable() ? colourTable()(name) : std::nullopt;
}

void setNamedColourTable(NamedColourTable table) {
    colourTable() = std::move(table);
}

} // namespace orvel
