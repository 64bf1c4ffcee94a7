#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QSslCertificate;

namespace orvel::net {

// Public-key pins per host: SHA-256 digests of the server's SubjectPublicKeyInfo (the standard
// "sha256/<base64>" pin, valid for every key type and size). A host with at least one pin accepts
// only a leaf certificate whose key matches one of them; a host without pins is not pinned.
// Host names are compared without regard to letter case, as DNS compares them, so a case variant
// of a pinned host cannot slip past its pins.
class PinSet {
public:
    // Adds a pin written as "sha256/<base64 of 32 bytes>". Returns false, and adds nothing, for any
    // other text (missing or differently cased prefix, bad base64, wrong digest length).
    bool addPin(const QString& host, const QString& pin);
    // Adds a raw 32-byte digest.
    bool addDigest(const QString& host, const QByteArray& sha256);
    // Pins the host with no allowed key at all: every connection to it is refused.
    void pinWithNoKeys(const QString& host);

    bool isPinned(const QString& host) const;
    bool isEmpty() const { return m_pins.isEmpty(); }
    // True when the host is not pinned, or the certificate's key matches one of its pins.
    bool accepts(const QString& host, const QSslCertificate& leaf) const;

    // The 32-byte digest of a "sha256/<base64>" pin, if it is one.
    static std::optional<QByteArray> parsePin(const QString& pin);
    // SHA-256 of the certificate's SubjectPublicKeyInfo (DER); empty when the key cannot be read.
    static QByteArray spkiDigest(const QSslCertificate& certificate);
    // "sha256/" + base64 of spkiDigest.
    static QString pinFor(const QSslCertificate& certificate);

private:
    QHash<QString, QList<QByteArray>> m_pins; // lower-cased host -> digests
};

} // namespace orvel::net
