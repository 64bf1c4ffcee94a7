#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace orvel {

// The settings each flavour executable carries: its flavour, web links, support address, store
// page, help-centre article ids and version numbers. They come from the resource
// ":/bundle/BundleSettings.json" (src/flavours/<flavour>/BundleSettings.json), are read once and
// never change while the app runs. A missing resource or an unreadable file reads as an empty
// dictionary, so every setting reads as absent and nothing stops.
class Bundle {
public:
    explicit Bundle(QJsonObject info = {});

    // Reads a settings file's text (a JSON object). Anything else gives an empty dictionary and a
    // debug line.
    static Bundle fromJson(const QByteArray& json);

    // The main bundle: the installed one (tests), or else the executable's resource, read once.
    // Everything derived from it (OrvelStaticContent, the version numbers) reads it when asked, so
    // installing another bundle in a test takes effect at once.
    static std::shared_ptr<const Bundle> main();
    // Installs `bundle` as the main bundle (nullptr goes back to the executable's resource).
    static void setMainForTesting(std::shared_ptr<const Bundle> bundle);

    const QJsonObject& info() const { return m_info; }
    // The setting when it is a text; none when missing or of another kind.
    std::optional<QString> string(const QString& key) const;

    // "CFBundleShortVersionString" when it is a text, else "0".
    QString versionNumberString() const;
    // "CFBundleVersion" when it is a text other than exactly "0"; none otherwise.
    std::optional<QString> ciBuildNumber() const;
    // "GitBranchNumber" when it is a text, else "0".
    QString gitBranchNumber() const;
    // ciBuildNumber when present, else gitBranchNumber.
    QString buildNumberString() const;

private:
    QJsonObject m_info;
};

// The main bundle's setting `key` when it is a text, else "" (missing settings never fail).
QString getValue(const QString& key);

} // namespace orvel
