/*
 * Keeps the allowed key digests per host and checks a leaf certificate against them. The presence
 * of a map entry is what makes a host pinned, even when its digest list is empty. Each lookup and
 * insertion lower-cases the host first, so the two meet on the same key.
 */
#include "PinSet.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslKey>

namespace orvel::net {

namespace {
constexpr QLatin1StringView kPrefix("sha256/");
constexpr qsizetype kDigestLength = 32;
} // namespace

std::optional<QByteArray> PinSet::parsePin(const QString& pin) {
    if (!pin.startsWith(kPrefix, Qt::CaseSensitive))
        return std::nullopt;
    // Without the abort option Qt skips invalid characters, and a mistyped pin could decode to
    // other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(pin.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kDigestLength)
        return std::nullopt;
    return decoded.decoded;
}

bool PinSet::addPin(const QString& host, const QString& pin) {
    const auto digest = parsePin(pin);
    return digest && addDigest(host, *digest);
}

bool PinSet::addDigest(const QString& host, const QByteArray& sha256) {
    if (sha256.size() != kDigestLength || host.isEmpty())
        return false;
    // operator[] creates the entry, so the checks come first: a rejected digest must not leave the
    // host pinned to nothing.
    auto& digests = m_pins[host.toLower()];
    if (!digests.contains(sha256))
        digests.append(sha256);
    return true;
}

void PinSet::pinWithNoKeys(const QString& host) {
    // The bare lookup does the work: for a new host it inserts an empty list, which accepts() can
    // never match.
    if (!host.isEmpty())
        m_pins[host.toLower()];
}

bool PinSet::isPinned(const QString& host) const {
    return m_pins.contains(host.toLower());
}

bool PinSet::accepts(const QString& host, const QSslCertificate& leaf) const {
    const auto it = m_pins.constFind(host.toLower());
    if (it == m_pins.constEnd())
        return true;
    if (leaf.isNull())
        return false;
    const QByteArray digest = spkiDigest(leaf);
    return !digest.isEmpty() && it->contains(digest);
}

QByteArray PinSet::spkiDigest(const QSslCertificate& certificate) {
    // QSslKey::toDer() of a public key is its SubjectPublicKeyInfo, whatever the algorithm.
    const QByteArray spki = certificate.publicKey().toDer();
    // Hashing empty input would still give a well-formed digest, the same for every unreadable
    // key.
    if (spki.isEmpty())
        return {};
    return QCryptographicHash::hash(spki, QCryptographicHash::Sha256);
}

QString PinSet::pinFor(const QSslCertificate& certificate) {
    const QByteArray digest = spkiDigest(certificate);
    return digest.isEmpty() ? QString() : kPrefix + QString::fromLatin1(digest.toBase64());
}

} // namespace orvel::net
