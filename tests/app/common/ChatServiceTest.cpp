/*
 * Checks that the chat service records the names of calls without their arguments and keeps a
 * limited number of them.
 */
#include "app/common/ChatService.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ChatService, KeepsNoUserDetailsAndOnlyTheRecentCalls) {
    ChatService& chat = ChatService::sharedInstance();
    chat.resetForTesting();
    chat.registerIdentifiedUser(QStringLiteral("user-7"), QStringLiteral("al@example.org"));
    EXPECT_EQ(chat.calls(), QStringList{QStringLiteral("registerIdentifiedUser")});

    // With the calls around it this makes 102, so a record shorter than 100 has dropped its
    // oldest.
    for (int i = 0; i < 100; ++i)
        chat.hideWindow();
    chat.registerUnidentifiedUser();
    ASSERT_LT(chat.calls().size(), 100);
    EXPECT_FALSE(chat.calls().contains(QStringLiteral("registerIdentifiedUser")));
    EXPECT_EQ(chat.calls().last(), QStringLiteral("registerUnidentifiedUser"));
    EXPECT_EQ(chat.calls().first(), QStringLiteral("hideWindow"));
    chat.resetForTesting();
}
