/*
 * Makes short-lived server certificates with OpenSSL and hands them out in the forms the tests
 * need. generate() creates a key, fills in a certificate around it and signs it with that same
 * key; the resulting object owns both until it is destroyed. qt() and opensslPin() each encode one
 * of the two as DER and build a Qt certificate or a pin string from the bytes.
 */
#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace orvel::net::testing {

namespace {
void require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject, as it is self-signed.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    require(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}
} // namespace

std::shared_ptr<const TestCertificate> TestCertificate::generate(KeyType type, Validity validity) {
    // Owned from the start, so if require() throws, the destructor frees whatever exists by then;
    // both OpenSSL free functions accept null.
    std::shared_ptr<TestCertificate> out(new TestCertificate);
    switch (type) {
    case KeyType::rsa2048:
        out->m_key = EVP_RSA_gen(2048);
        break;
    case KeyType::ecP256:
        out->m_key = EVP_EC_gen("P-256");
        break;
    }
    require(out->m_key != nullptr, "key");

    X509* cert = X509_new();
    out->m_cert = cert;
    // Versions are counted from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    const long day = 24 * 3600;
    const bool expired = validity == Validity::expired;
    // Offsets are seconds from now. The expired case covers the seven days from eight days ago to
    // one day ago.
    X509_gmtime_adj(X509_getm_notBefore(cert), expired ? -8 * day : -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), expired ? -day : 7 * day);
    X509_set_pubkey(cert, out->m_key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    addExtension(cert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(cert, NID_ext_key_usage, "serverAuth");
    // Signing comes last because the signature covers the fields and extensions set above;
    // changing one afterwards would invalidate it.
    require(X509_sign(cert, out->m_key, EVP_sha256()) > 0, "sign");
    return out;
}

TestCertificate::~TestCertificate() {
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
}

QSslCertificate TestCertificate::qt() const {
    // Starting from null makes i2d_X509 allocate the buffer. QByteArray copies it, so it can be
    // freed before returning.
    unsigned char* der = nullptr;
    const int length = i2d_X509(m_cert, &der);
    QSslCertificate out(QByteArray(reinterpret_cast<const char*>(der), length), QSsl::Der);
    OPENSSL_free(der);
    return out;
}

QString TestCertificate::opensslPin() const {
    unsigned char* spki = nullptr;
    // Encodes the whole SubjectPublicKeyInfo, algorithm identifier included, not just the bare key
    // bits; a digest of the latter would be a different pin.
    const int length = i2d_PUBKEY(m_key, &spki);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(spki, size_t(length), digest, &digestLength, EVP_sha256(), nullptr);
    OPENSSL_free(spki);
    return QStringLiteral("sha256/") +
           QString::fromLatin1(
               QByteArray(reinterpret_cast<const char*>(digest), int(digestLength)).toBase64());
}

} // namespace orvel::net::testing
