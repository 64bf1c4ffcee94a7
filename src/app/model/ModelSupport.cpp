#include "app/model/ModelSupport.h"

#include <QDebug>
#include <QLoggingCategory>

namespace orvel {

Q_LOGGING_CATEGORY(lcModel, "orvel.model")

namespace {

const QString kBadData = QStringLiteral("bad data");
const QString kBadResponse = QStringLiteral("bad response");

LocalizedStringTable& table() {
    static LocalizedStringTable instance;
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

void debugPrint(const QString& line) {
    qCDebug(lcModel).noquote() << line;
}

QString localizedString(const QString& key) {
    if (table()) {
        if (auto text = table()(key))
            return *text;
    }
    return QStringLiteral("[LOC_ERR] ") + key;
}

void setLocalizedStringTable(LocalizedStringTable newTable) {
    table() = std::move(newTable);
}

QString capitalizedWords(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            wordStart = true;
            result += c;
        } else {
            result += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return result;
}

QTimeZone deviceTimeZone() {
    return QTimeZone::systemTimeZone();
}

} // namespace orvel

#include <cmath>

namespace orvel {

namespace {
NamedColourTable& colourTable() {
    static NamedColourTable instance;
    return instance;
}
} // namespace

std::optional<QColor> namedColour(const QString& name) {
    return colourTable() ? colourTable()(name) : std::nullopt;
}

void setNamedColourTable(NamedColourTable table) {
    colourTable() = std::move(table);
}

QString hexValue(const QColor& colour) {
    auto component = [](float value) {
        const double scaled = std::round(static_cast<double>(value) * 255.0);
        const int clamped = scaled < 0 ? 0 : scaled > 255 ? 255 : static_cast<int>(scaled);
        return QStringLiteral("%1").arg(clamped, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QLatin1Char('#') + component(colour.redF()) + component(colour.greenF()) +
           component(colour.blueF());
}

} // namespace orvel
