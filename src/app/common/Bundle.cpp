/*
 * Loads the settings from a JSON resource and answers lookups on them. main() hands out the
 * installed test bundle or the resource's bundle, string() is the one typed lookup, and the
 * version methods and getValue build on it with their own fallbacks. The mutex guards only the
 * test bundle pointer, because a loaded bundle is constant.
 */
#include "app/common/Bundle.h"

#include "app/common/DebugLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>

namespace orvel {
namespace {

const QString bundleResource = QStringLiteral(":/bundle/BundleSettings.json");

QMutex g_bundleMutex;
std::shared_ptr<const Bundle> g_testBundle;

std::shared_ptr<const Bundle> loadResourceBundle() {
    QFile file(bundleResource);
    // An empty bundle rather than a null pointer, so that callers of main() can dereference the
    // result unchecked.
    if (!file.open(QIODevice::ReadOnly))
        return std::make_shared<const Bundle>();
    return std::make_shared<const Bundle>(Bundle::fromJson(file.readAll()));
}

} // namespace

Bundle::Bundle(QJsonObject info)
    : m_info(std::move(info)) {}

Bundle Bundle::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A top-level array parses without an error, so it needs the separate object check and is
    // logged as "not an object".
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        print(QStringLiteral("Bundle: unreadable bundle settings:"), error.error != QJsonParseError::NoError
                                                                         ? error.errorString()
                                                                         : QStringLiteral("not an object"));
        return Bundle();
    }
    return Bundle(document.object());
}

std::shared_ptr<const Bundle> Bundle::main() {
    {
        // The lock ends with this block, so the resource is read without holding it; the static
        // below is initialised once even when threads race for it.
        QMutexLocker lock(&g_bundleMutex);
        if (g_testBundle)
            return g_testBundle;
    }
    static const std::shared_ptr<const Bundle> resource = loadResourceBundle();
    return resource;
}

void Bundle::setMainForTesting(std::shared_ptr<const Bundle> bundle) {
    QMutexLocker lock(&g_bundleMutex);
    g_testBundle = std::move(bundle);
}

std::optional<QString> Bundle::string(const QString& key) const {
    // Nothing is converted: a JSON number 12 reads as absent, just like a missing key.
    const QJsonValue value = m_info.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString Bundle::versionNumberString() const {
    return string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
}

std::optional<QString> Bundle::ciBuildNumber() const {
    auto build = string(QStringLiteral("CFBundleVersion"));
    // Only the exact text "0" counts as no build number; "00" and an empty text are returned as
    // they are.
    if (build && *build == QLatin1String("0"))
        return std::nullopt;
    return build;
}

QString Bundle::gitBranchNumber() const {
    return string(QStringLiteral("GitBranchNumber")).value_or(QStringLiteral("0"));
}

QString Bundle::buildNumberString() const {
    // CFBundleVersion "0" with GitBranchNumber "57" gives "57"; with neither setting present the
    // result is "0".
    return ciBuildNumber().value_or(gitBranchNumber());
}

QString getValue(const QString& key) {
    return Bundle::main()->string(key).value_or(QString());
}

} // namespace orvel
