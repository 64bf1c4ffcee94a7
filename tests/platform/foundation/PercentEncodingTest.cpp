/*
 * Pins how text is escaped for the different parts of a URL and how it is read back. Encoding
 * turns the text into UTF-8 and writes each byte outside the allowed set as a percent sign and two
 * uppercase hex digits. Text that has no valid UTF-8 form makes percentEncoded return no value,
 * while percentEncodedComponent puts a replacement character in its place. Decoding returns no
 * value for bad escapes or bad UTF-8.
 */
#include "platform/foundation/PercentEncoding.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using Set = UrlAllowedCharacters;

TEST(PercentEncodingTest, StandardSetsEncodeWhatTheyDoNotAllow) {
    // Holds the space and all ASCII punctuation, so a row shows exactly what its set lets through.
    // For example, '/' survives in a query and a path but not in a host, ';' is escaped in the
    // path though not in the query, and square brackets survive in the host.
    const QString ascii = QStringLiteral(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    const struct {
        const char* name;
        Set set;
        const char* expected;
    } cases[] = {
        {"query", Set::urlQueryAllowed(), "%20!%22%23$%25&'()*+,-./:;%3C=%3E?@%5B%5C%5D%5E_%60%7B%7C%7D~"},
        {"path", Set::urlPathAllowed(), "%20!%22%23$%25&'()*+,-./:%3B%3C=%3E%3F@%5B%5C%5D%5E_%60%7B%7C%7D~"},
        {"host", Set::urlHostAllowed(), "%20!%22%23$%25&'()*+,-.%2F:;%3C=%3E%3F%40[%5C]%5E_%60%7B%7C%7D~"},
        {"fragment", Set::urlFragmentAllowed(),
         "%20!%22%23$%25&'()*+,-./:;%3C=%3E?@%5B%5C%5D%5E_%60%7B%7C%7D~"},
        {"alphanumerics", Set::asciiAlphanumerics(),
         "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2D%2E%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%5F%60%7B%7C%7D%"
         "7E"},
        {"component", Set::urlComponentSafe(),
         "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E_%60%7B%7C%7D~"},
        {"query minus +", Set::urlQueryAllowed().removing(u"+"),
         "%20!%22%23$%25&'()*%2B,-./:;%3C=%3E?@%5B%5C%5D%5E_%60%7B%7C%7D~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncoded(ascii, c.set), QString::fromLatin1(c.expected)) << c.name;
}

TEST(PercentEncodingTest, NonAsciiIsEncodedAsUtf8) {
    // The bus symbol is a surrogate pair in a QString and has to be joined before encoding: it
    // becomes the four bytes F0 9F 9A 8C, not two escaped halves.
    EXPECT_EQ(percentEncoded(QStringLiteral("Caf\u00e9 \U0001F68C Az09"), Set::urlQueryAllowed()),
              QStringLiteral("Caf%C3%A9%20%F0%9F%9A%8C%20Az09"));
    // Many servers read a plain '+' in a query as a space, which would damage the time zone
    // offset, so it is taken out of the set here.
    EXPECT_EQ(
        percentEncoded(QStringLiteral("2023-05-01T08:15:00+10:00"), Set::urlQueryAllowed().removing(u"+")),
        QStringLiteral("2023-05-01T08:15:00%2B10:00"));
}

TEST(PercentEncodingTest, ComponentsCannotChangeTheUrlAroundThem) {
    const QString hostile = QStringLiteral("a&b=c+d?e#f/g h%");
    const QString encoded = percentEncodedComponent(hostile);
    // '%' is left out of this list because the escapes themselves begin with it; the round trip
    // below covers the literal one.
    for (const QChar c : QStringLiteral("&=+?#/ "))
        EXPECT_FALSE(encoded.contains(c)) << encoded.toStdString();
    EXPECT_EQ(percentDecoded(encoded), hostile);
}

TEST(PercentEncodingTest, LoneSurrogatesFailOrAreReplaced) {
    // U+D800 is the first half of a pair with no second half, so it has no UTF-8 form. The
    // replacement character U+FFFD is EF BF BD in UTF-8.
    const QString broken = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_FALSE(percentEncoded(broken, Set::urlQueryAllowed()));
    EXPECT_EQ(percentEncodedComponent(broken), QStringLiteral("a%EF%BF%BDb"));
}

// An escape needs two hex digits, in either case, and the resulting bytes must form valid UTF-8.
// The empty text decodes to an empty string, which is a success and differs from no value.
TEST(PercentEncodingTest, DecodingRejectsBrokenEscapes) {
    const struct {
        const char* text;
        std::optional<QString> decoded;
    } cases[] = {
        {"a%20b", QStringLiteral("a b")},
        {"%e2%82%ac", QStringLiteral("\u20ac")},
        {"plain", QStringLiteral("plain")},
        {"", QString()},
        {"%", std::nullopt},
        {"%2", std::nullopt},
        {"%zz", std::nullopt},
        {"%FF", std::nullopt}, // not UTF-8
        {"%C3", std::nullopt}, // cut-off sequence
    };
    for (const auto& c : cases) {
        const auto decoded = percentDecoded(QString::fromLatin1(c.text));
        // Presence is compared first, so a wrong failure or success shows up even though the
        // values are compared only when both exist.
        EXPECT_EQ(decoded.has_value(), c.decoded.has_value()) << c.text;
        if (decoded && c.decoded) {
            EXPECT_EQ(*decoded, *c.decoded) << c.text;
        }
    }
}

} // namespace
} // namespace orvel
