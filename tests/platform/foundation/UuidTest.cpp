/*
 * Draws a hundred UUIDs from each of the two generators and checks their letter case, their
 * version and variant digits, and that no value repeats.
 */
#include "platform/foundation/Uuid.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(UuidTest, TextsAreVersion4InUpperCase) {
    const QRegularExpression upper(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    const QRegularExpression lower(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString u = uuidString();
        const QString l = lowercaseUuidString();
        EXPECT_TRUE(upper.match(u).hasMatch()) << u.toStdString();
        EXPECT_TRUE(lower.match(l).hasMatch()) << l.toStdString();
        // Lowered so that the same UUID from both generators would collide, which 200 then rules
        // out.
        seen.insert(u.toLower());
        seen.insert(l);
    }
    EXPECT_EQ(seen.size(), 200);
}

} // namespace
} // namespace orvel
