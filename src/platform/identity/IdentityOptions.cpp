/*
 * Reads the identity options from a JSON file. Both public functions go through readObject, so an
 * unreadable file, text that does not parse and a document of another kind all end as the same
 * empty result. The file never supplies apiKey: it is still empty in the options returned here,
 * and the caller has to fill it.
 */
#include "platform/identity/IdentityOptions.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvel::identity {

namespace {
std::optional<QJsonObject> readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file is already a parse error; "[]" parses, and isObject() turns it away.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
} // namespace

std::optional<IdentityOptions> IdentityOptions::fromFile(const QString& path) {
    const auto object = readObject(path);
    if (!object)
        return std::nullopt;
    const QJsonValue project = object->value(QLatin1String("PROJECT_ID"));
    const QJsonValue servicePath = object->value(QLatin1String("SERVICE_PATH"));
    // "/identity/v1" passes and "identity/v1" does not; an empty path fails the same startsWith
    // test.
    if (!project.isString() || project.toString().isEmpty() || !servicePath.isString() ||
        !servicePath.toString().startsWith(QLatin1Char('/')))
        return std::nullopt;
    IdentityOptions options;
    options.projectId = project.toString();
    options.servicePath = servicePath.toString();
    return options;
}

std::optional<QStringList> IdentityOptions::keysInFile(const QString& path) {
    const auto object = readObject(path);
    if (!object)
        return std::nullopt;
    return object->keys();
}

} // namespace orvel::identity
