#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

namespace net {
class HttpClient;
}

// Where the allowed public-key digests of the backend come from: base64 SHA-256 digests of the
// server's SubjectPublicKeyInfo.
class PublicKeyHashProvider {
public:
    virtual ~PublicKeyHashProvider() = default;
    virtual QStringList allowedKeys() = 0;
};

// Reads the pins file ({"keys": ["sha256/<base64>", ...]}) on first use and keeps the list. A
// missing or malformed file, or an entry without the "sha256/" prefix, stops the process through
// the fatal hook: a build with a broken pins file must not talk to anything.
class BundlePinnedKeyProvider final : public PublicKeyHashProvider {
public:
    explicit BundlePinnedKeyProvider(QString resourcePath = QStringLiteral(":/pins/keys.json"));
    QStringList allowedKeys() override;

private:
    QString m_path;
    std::optional<QStringList> m_keys;
};

// Pins `pinnedHost` to the provider's keys on `client`: a connection whose key matches none fails
// (an empty list refuses every connection to the host). Other hosts are not affected.
void installCertificatePinning(net::HttpClient& client, const QString& pinnedHost,
                               PublicKeyHashProvider& keys);

// Sets up a client for the backend and the identity service: the backend host pinned to the
// bundled keys, and the bundled certificate of the sample backend trusted for that host (it is
// self-signed).
void configureBackendHttpClient(net::HttpClient& client);
// The same for the shared client, once per process.
void configureSharedBackendHttpClient();

} // namespace orvel
