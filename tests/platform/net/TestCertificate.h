#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace orvel::net::testing {

// A self-signed server certificate made at run time for 127.0.0.1 and localhost, so no key
// material is stored with the tests.
class TestCertificate {
public:
    enum class KeyType { rsa2048, ecP256 };
    // A certificate valid from an hour ago for a week, or one whose validity ended yesterday.
    enum class Validity { current, expired };

    static std::shared_ptr<const TestCertificate> generate(KeyType type = KeyType::ecP256,
                                                           Validity validity = Validity::current);
    ~TestCertificate();

    X509* x509() const { return m_cert; }
    EVP_PKEY* key() const { return m_key; }
    QSslCertificate qt() const;
    // "sha256/<base64>" of the key's SubjectPublicKeyInfo, computed by OpenSSL itself so the
    // client's own digest is checked against an independent one.
    QString opensslPin() const;

private:
    TestCertificate() = default;
    X509* m_cert = nullptr;
    EVP_PKEY* m_key = nullptr;
};

} // namespace orvel::net::testing
