#include "app/common/DebugLog.h"
#include "app/common/User.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;

TEST(DebugLog, WritesValuesInTheirStandardFormsJoinedByBlanks) {
    ScopedPrintCapture capture;
    print(QStringLiteral("Speed"), 14.0, true);
    print(3, -2.5f, false, std::numeric_limits<double>::infinity());
    EXPECT_EQ(capture.text(), QStringLiteral("Speed 14.0 true\n3 -2.5 false inf\n"));
}

TEST(DebugLog, NoValuesWriteALineFeedAlone) {
    ScopedPrintCapture capture;
    print();
    EXPECT_EQ(capture.text(), QStringLiteral("\n"));
}

TEST(DebugLog, CollectionsOptionalsAndDebugTextsTakeTheLogsForms) {
    EXPECT_EQ(textualRepresentation(QStringList{QStringLiteral("Inter"), QStringLiteral("a \"b\"")}),
              QStringLiteral("[\"Inter\", \"a \\\"b\\\"\"]"));
    EXPECT_EQ(textualRepresentation(std::optional<int>()), QStringLiteral("nil"));
    EXPECT_EQ(textualRepresentation(std::optional<double>(1)), QStringLiteral("Optional(1.0)"));
    const User user{QStringLiteral("u1"), std::nullopt, QStringLiteral("a@b.c"), QStringLiteral("Al")};
    // A user logs as its masked description: never the whole address or name.
    EXPECT_EQ(textualRepresentation(user),
              QStringLiteral("\nUser Id         : u1\nPhone Number    : \nEmail Address   : a***@b.c\n"
                             "Display Name    : A***\n"));
    EXPECT_EQ(textualRepresentation(QDateTime(QDate(2023, 5, 1), QTime(8, 15, 30), Qt::UTC)),
              QStringLiteral("2023-05-01 08:15:30 +0000"));
}
