/*
 * Checks how certificate pins are parsed, computed and enforced per host. Malformed pin strings
 * must be refused both by the parser and by the pin set, and computed digests are compared with
 * those OpenSSL gives for freshly generated certificates. The host checks cover names with pins, a
 * name pinned without keys and a name that was not listed.
 */
#include "platform/net/PinSet.h"
#include "TestCertificate.h"

#include <gmock/gmock.h>

using namespace orvel::net;
using namespace orvel::net::testing;

namespace {

TEST(PinSet, ParsesOnlyWellFormedSha256Pins) {
    // 32 bytes encode to 44 Base64 characters, the last one padding. The "!!!=" case below keeps
    // that length (40 + 4), so only its characters are wrong.
    const QString digest = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());
    struct Case {
        QString pin;
        bool valid;
    };
    const Case cases[] = {
        {"sha256/" + digest, true},
        {digest, false},                    // no prefix
        {"SHA256/" + digest, false},        // the prefix is lower case
        {"sha256/sha256/" + digest, false}, // a doubled prefix is not stripped twice
        {"sha256/" + QString::fromLatin1(QByteArray(31, 'a').toBase64()), false}, // wrong length
        {"sha256/" + digest.left(40) + "!!!=", false},                            // not base64
        {"sha256/", false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        const auto parsed = PinSet::parsePin(c.pin);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.pin.toStdString();
        // A new set for each case, so a refused pin cannot hide behind one that an earlier case
        // added for the same host.
        PinSet pins;
        EXPECT_EQ(pins.addPin("example.org", c.pin), c.valid) << c.pin.toStdString();
        EXPECT_EQ(pins.isPinned("example.org"), c.valid);
    }
    EXPECT_EQ(PinSet::parsePin("sha256/" + digest), QByteArray(32, '\x5a'));
}

// The pin is the standard SubjectPublicKeyInfo digest for every key type, not only RSA-2048.
TEST(PinSet, DigestIsTheStandardSpkiPinForEveryKeyType) {
    for (auto type : {TestCertificate::KeyType::rsa2048, TestCertificate::KeyType::ecP256}) {
        const auto certificate = TestCertificate::generate(type);
        EXPECT_EQ(PinSet::pinFor(certificate->qt()), certificate->opensslPin());
        PinSet pins;
        ASSERT_TRUE(pins.addPin("localhost", certificate->opensslPin()));
        EXPECT_TRUE(pins.accepts("localhost", certificate->qt()));
    }
    // A null certificate has no key to digest, so the result is empty rather than a digest of
    // nothing.
    EXPECT_TRUE(PinSet::pinFor(QSslCertificate()).isEmpty());
}

TEST(PinSet, OnlyPinnedHostsAreChecked) {
    const auto mine = TestCertificate::generate();
    const auto other = TestCertificate::generate();
    PinSet pins;
    ASSERT_TRUE(pins.addPin("api.example.org", mine->opensslPin()));
    // Listing a host without keys still pins it, so even a well-formed certificate is refused for
    // it below, while the unlisted host accepts one.
    pins.pinWithNoKeys("locked.example.org");

    EXPECT_TRUE(pins.accepts("api.example.org", mine->qt()));
    EXPECT_TRUE(pins.accepts("API.Example.ORG", mine->qt())) << "host names ignore letter case";
    EXPECT_FALSE(pins.accepts("Api.example.org", other->qt())) << "a case variant must not bypass the pins";
    EXPECT_FALSE(pins.accepts("api.example.org", QSslCertificate()));
    EXPECT_FALSE(pins.accepts("locked.example.org", mine->qt()));
    EXPECT_TRUE(pins.accepts("elsewhere.example.org", other->qt()));
    EXPECT_FALSE(pins.isPinned("elsewhere.example.org"));
}

} // namespace
