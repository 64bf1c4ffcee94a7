/*
 * Prepares an HTTP client so that it talks to the backend host only when the server's key matches
 * a bundled digest. The bundled certificate is added for that host first, then the digests are
 * read from a resource and put into the client's pin set. The shared client goes through the same
 * steps, once per process.
 */
#include "app/backend/CertificatePinning.h"

#include "app/backend/OrvelApi.h"
#include "platform/foundation/FatalError.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PinSet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>


namespace orvel {

BundlePinnedKeyProvider::BundlePinnedKeyProvider(QString resourcePath)
    : m_path(std::move(resourcePath)) {}

QStringList BundlePinnedKeyProvider::allowedKeys() {
    if (m_keys)
        return *m_keys;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        fatalError(QStringLiteral("Error loading/deserialising keys.json file"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        fatalError(QStringLiteral("Error loading/deserialising keys.json file"));
    const QJsonValue keys =
        document.isObject() ? document.object().value(QLatin1String("keys")) : QJsonValue();
    if (!keys.isArray())
        fatalError(QStringLiteral("Unexpected JSON Structure"));
    QStringList list;
    for (const QJsonValue& entry : keys.toArray()) {
        if (!entry.isString())
            fatalError(QStringLiteral("Unexpected JSON Structure"));
        const QString text = entry.toString();
        if (!text.startsWith(QLatin1String("sha256/")))
            fatalError(
                QStringLiteral("Invalidly formatted key entry. Expecting 'sha256/<PublicKeyInfoHash>'"));
        // Drops the 7 characters of "sha256/", so "sha256/AbC=" is kept as "AbC=";
        // installCertificatePinning() puts the prefix back.
        list.append(text.mid(7));
    }
    m_keys = list;
    return list;
}

void installCertificatePinning(net::HttpClient& client, const QString& pinnedHost,
                               PublicKeyHashProvider& keys) {
    // The client's pins are taken, extended and set back whole, so entries for other hosts are
    // carried over.
    net::PinSet pins = client.pinSet();
    bool any = false;
    // addPin() stands left of || so that it runs for every key; the other way round, no key after
    // the first accepted one would be added.
    for (const QString& key : keys.allowedKeys())
        any = pins.addPin(pinnedHost, QStringLiteral("sha256/") + key) || any;
    // A key that is not a digest can never match; with no usable key the host stays pinned and
    // refuses every connection rather than falling back to no pinning at all.
    if (!any)
        pins.pinWithNoKeys(pinnedHost);
    client.setPinSet(std::move(pins));
}

void configureBackendHttpClient(net::HttpClient& client) {
    const QString host = OrvelApi::host();
    QFile certificate(QStringLiteral(":/pins/cert.pem"));
    // A certificate file that does not open is passed over, whereas a keys file that does not open
    // stops the process.
    if (certificate.open(QIODevice::ReadOnly)) {
        for (const QSslCertificate& c : QSslCertificate::fromData(certificate.readAll(), QSsl::Pem))
            client.addTrustedCertificate(host, c);
    }
    BundlePinnedKeyProvider keys;
    installCertificatePinning(client, host, keys);
}

} // namespace orvel

namespace orvel {

void configureSharedBackendHttpClient() {
    // The initialiser of a function-local static runs on the first call only, and C++ makes other
    // threads wait until it has finished.
    static const bool configured = [] {
        configureBackendHttpClient(net::HttpClient::sharedInstance());
        return true;
    }();
    (void)configured;
}

} // namespace orvel
