#include "platform/foundation/FatalError.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FatalErrorTest, InstalledHandlerSeesMessageAndPlace) {
    ScopedThrowingFatalErrorHandler throwing;
    try {
        fatalError(QStringLiteral("cannot go on"));
        FAIL() << "fatalError returned";
    } catch (const FatalErrorForTesting& error) {
        EXPECT_EQ(error.message, QStringLiteral("cannot go on"));
        EXPECT_STREQ(error.what(), "cannot go on");
        EXPECT_NE(std::string(error.file).find("FatalErrorTest.cpp"), std::string::npos);
        EXPECT_GT(error.line, 0);
    }
}

TEST(FatalErrorTest, ScopedHandlerRestoresThePreviousOne) {
    const FatalErrorHandler before = setFatalErrorHandler(nullptr);
    {
        ScopedThrowingFatalErrorHandler throwing;
        EXPECT_EQ(setFatalErrorHandler(&throwingFatalErrorHandler), &throwingFatalErrorHandler);
    }
    EXPECT_EQ(setFatalErrorHandler(before), nullptr);
}

TEST(FatalErrorDeathTest, DefaultHandlerAbortsWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(fatalError(QStringLiteral("no way back")), "Fatal error: no way back");
}

TEST(FatalErrorDeathTest, HandlerThatReturnsStillAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            setFatalErrorHandler([](const QString&, const char*, int) {});
            fatalError(QStringLiteral("ignored"));
        },
        "");
}

} // namespace
} // namespace orvel
