/*
 * Pins capitalization, trimming and grapheme handling on text outside plain ASCII, where working
 * on single bytes or UTF-16 units would give wrong results.
 */
#include "platform/foundation/Text.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The first character of a word is raised and the rest lowered. Hyphens and underscores do not
// start a word, and a leading '[' counts as the first character, so "[LOC_ERR]" becomes
// "[loc_err]". The whitespace itself is kept as it was.
TEST(TextTest, CapitalizedSplitsAtWhitespaceOnly) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"night-bus STOP", "Night-bus Stop"},
        {"shared_now", "Shared_now"},
        {"  two\tWORDS\nhere ", "  Two\tWords\nHere "},
        {"\xc3\xa9" "cole", "\xc3\x89" "cole"}, // école
        {"[LOC_ERR] some_key", "[loc_err] Some_key"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capitalized(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(TextTest, TrimmedUsesTheUnicodeWhitespaceAndNewlineSet) {
    const QString text = QStringLiteral("\u00a0\u2003\t\n\u0085\u2028 Home \u202f\r\u000b");
    EXPECT_EQ(text.trimmed(), QStringLiteral("Home"));
}

TEST(TextTest, GraphemeCountAndPrefix) {
    const QString combining = QStringLiteral("e\u0301");        // é as two code points
    const QString flag = QStringLiteral("\U0001F1E6\U0001F1FA"); // a regional-indicator pair
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString text = QStringLiteral("ab") + combining + flag + family;
    // The 16 UTF-16 units form five visible characters: a, b, the accented e, the flag and the
    // family. A prefix is cut between these, never inside one, and a length past the end gives the
    // whole text.
    EXPECT_EQ(graphemeCount(text), 5);
    EXPECT_EQ(graphemePrefix(text, 3), QStringLiteral("ab") + combining);
    EXPECT_EQ(graphemePrefix(text, 4), QStringLiteral("ab") + combining + flag);
    EXPECT_EQ(graphemePrefix(text, 25), text);
    EXPECT_EQ(graphemePrefix(text, 0), QString());
    EXPECT_EQ(graphemeCount(u""), 0);
}

} // namespace
} // namespace orvel
