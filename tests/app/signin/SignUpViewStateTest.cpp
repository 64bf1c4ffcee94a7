// The create-account form's state: prefill, trimming, the name and e-mail checks, the Create
// switch, the store's busy flag one turn late, and Create and Cancel on the user store.
#include "SignInTestSupport.h"

#include "app/backend/APIError.h"
#include "app/common/Bundle.h"
#include "app/common/ChatService.h"
#include "app/common/LocalizedString.h"
#include "app/common/UrlOpener.h"
#include "app/common/WebPages.h"
#include "signin/SignInViewState.h"
#include "signin/SignUpViewState.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace orvel;
using namespace orvel::test;

namespace {

// Covers the create-account form in two parts. The plain tests call the static name, e-mail and
// trimming checks with tables of texts, and the fixture tests run a whole SignUpViewState over a
// SignInWorld. In the state, typed text is trimmed into a formatted copy, the copy is checked, and
// Create opens only when both checks pass and the consent is ticked. Create then sends the
// formatted texts through the user store, while Cancel first raises an alert and acts only when
// its Yes handler runs.
struct SignUpViewStateTest : ::testing::Test {
    SignInWorld world;
    // The flavour decides the text of the Cancel alert and where the privacy link leads, so tests
    // of those two pass their own.
    std::unique_ptr<SignUpViewState> make(const QString& flavour = QStringLiteral("orvel")) {
        return std::make_unique<SignUpViewState>(world.userStore, world.identity, world.analytics,
                                                 world.scheduler, flavour);
    }
};

TEST(SignUpChecks, NamesNeedTwoWordsOfAsciiLettersAndHyphens) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A name is two or more runs of ASCII letters and hyphens with exactly one white-space
    // character between them. "Ada  Lovelace" fails because the second space would need a word in
    // front of it, and "Mary-Jane" fails because a hyphen joins a word instead of separating two.
    const Case cases[] = {
        {"Ada Lovelace", true},
        {"Ada\tLovelace", true},     // one white-space character of any kind
        {"Ada\u00A0Lovelace", true}, // no-break space is white space too
        {"Mary-Jane Watson", true},
        {"Ada Byron Lovelace", true},
        {"Ada  Lovelace", false},      // two spaces
        {"Ada", false},                // one word
        {"Mary-Jane", false},          // one hyphenated word
        {"Ada O'Brien", false},        // apostrophe
        {"Ada Lovelace2", false},      // digit
        {"Zoë Smith", false},          // accented letter
        {"Ada Lovelace\u0301", false}, // combining mark after the last letter
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignUpViewState::isValidName(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(SignUpChecks, EmailsNeedAnAtAndADottedDomain) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The part before the at sign may hold full stops, a plus and an underscore, while the domain
    // takes hyphens but no underscore. At least one character must stand between the at sign and
    // the first full stop, which is why "ada@.org" fails.
    const Case cases[] = {
        {"ada@example.org", true},
        {"ada.l+news_1@mail.example.co.uk", true}, // several full stops after the first label
        {"a-b@ex-ample.o-rg", true},
        {"ada.example.org", false}, // no at sign
        {"ada@.org", false},        // nothing between @ and the full stop
        {"ada@example", false},     // no full stop after @
        {"ada@exa_mple.org", false},
        {"ada @example.org", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignUpViewState::isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(SignUpChecks, TrimmingTakesUnicodeWhiteSpaceAndLineBreaksFromBothEnds) {
    // Only the ends are trimmed: the two inner spaces survive, so such a name would still be
    // refused by isValidName().
    EXPECT_EQ(SignUpViewState::trimmed(QString::fromUtf8(" \t\n\u00A0\u2028Ada  Lovelace\r\u0085 ")),
              QStringLiteral("Ada  Lovelace"));
    // Text made of nothing but white space becomes empty, which both checks refuse.
    EXPECT_EQ(SignUpViewState::trimmed(QStringLiteral("   ")), QString());
}

TEST_F(SignUpViewStateTest, AUserWithoutDetailsStartsRefused) {
    // The user is signed in but has no name or e-mail; the absent values arrive in the form as
    // empty strings.
    world.identity.report(userWith(std::nullopt, std::nullopt));
    auto state = make();
    EXPECT_EQ(state->displayName.get(), QString());
    EXPECT_EQ(state->email.get(), QString());
    EXPECT_FALSE(state->isDisplayNameValid.get());
    EXPECT_FALSE(state->isEmailValid.get());
    EXPECT_FALSE(state->canContinue.get());
}

TEST_F(SignUpViewStateTest, PrefillIsCheckedAtOnceAndNotFollowedLater) {
    world.identity.report(userWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org")));
    auto state = make();
    EXPECT_EQ(state->displayName.get(), QStringLiteral("Ada"));
    EXPECT_FALSE(state->isDisplayNameValid.get()) << "a single word is refused from the start";
    EXPECT_TRUE(state->isEmailValid.get());
    // A later report must not overwrite the fields, because by then they may hold what the person
    // has typed.
    world.identity.report(userWith(QStringLiteral("Grace Hopper"), QStringLiteral("grace@example.org")));
    EXPECT_EQ(state->displayName.get(), QStringLiteral("Ada"));
    EXPECT_EQ(state->email.get(), QStringLiteral("ada@example.org"));
}

TEST_F(SignUpViewStateTest, CreateNeedsValidTextsAndTheTick) {
    // No user has been reported, so the form must also work when there is nothing to prefill it
    // with.
    auto state = make();
    state->displayName = QStringLiteral("  Ada Lovelace ");
    state->email = QStringLiteral("\tada@example.org\n");
    // The checks run on the trimmed copies. Without that, the spaces, the tab and the line break
    // around these texts would make both invalid.
    EXPECT_EQ(state->formattedDisplayName.get(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(state->formattedEmail.get(), QStringLiteral("ada@example.org"));
    EXPECT_FALSE(state->canContinue.get());
    state->toggleConsent();
    EXPECT_TRUE(state->canContinue.get());
    // Spoils one condition at a time. The tick survives the bad e-mail, so mending the e-mail is
    // enough to enable Create again without a second toggle.
    state->email = QStringLiteral("ada@example");
    EXPECT_FALSE(state->canContinue.get());
    state->email = QStringLiteral("ada@example.org");
    EXPECT_TRUE(state->canContinue.get());
    state->toggleConsent();
    EXPECT_FALSE(state->canContinue.get());
}

TEST_F(SignUpViewStateTest, CreateSendsTrimmedTextsAndTheBusyFlagFollowsOneTurnLate) {
    world.identity.report(userWith(std::nullopt, std::nullopt));
    auto state = make();
    // Called while both texts are empty and the box is unticked, so the action itself must refuse
    // and not rely on a disabled button.
    state->createAccount();
    EXPECT_TRUE(world.identity.profiles.isEmpty()) << "nothing is sent while Create is off";

    state->displayName = QStringLiteral(" Ada Lovelace ");
    state->email = QStringLiteral(" ada@example.org ");
    // Assigning the property enables Create just as toggleConsent() does in the test above.
    state->marketingConsent = true;
    state->createAccount();
    // The world records a profile as name, bar, e-mail, so this one string shows that both texts
    // were sent trimmed.
    EXPECT_EQ(world.identity.profiles, QStringList{QStringLiteral("Ada Lovelace|ada@example.org")});
    EXPECT_EQ(world.analytics.appEvents, QStringList{QStringLiteral("create_account_tapped")});
    EXPECT_TRUE(world.userStore.isUpdatingProfile());
    EXPECT_FALSE(state->isUpdatingProfile.get()) << "the mirror follows on a later turn";
    // A single turn, not a run until idle, so the mirror may lag behind the store by one turn and
    // no more.
    world.scheduler.runTurn();
    EXPECT_TRUE(state->isUpdatingProfile.get());

    HandIdentity::fail(world.identity.profile, AnyError(APIError::badResponse()));
    world.scheduler.runUntilIdle();
    EXPECT_FALSE(state->isUpdatingProfile.get());
    // The field keeps the text as typed, outer spaces included; the trimmed copy that was sent is
    // not written back.
    EXPECT_EQ(state->displayName.get(), QStringLiteral(" Ada Lovelace ")) << "texts are kept after a failure";
    EXPECT_TRUE(state->marketingConsent.get());
}

TEST_F(SignUpViewStateTest, CancelAsksAndYesLeavesAsASignedOutGuestWithoutNotification) {
    world.identity.report(userWith(std::nullopt, std::nullopt));
    world.requests.clear();
    auto state = make();
    state->cancel();
    ASSERT_EQ(world.alerts.size(), 1u);
    // Taken by value, so the alert and its handler stay alive even if world.alerts changes while
    // the handler runs.
    const OrvelAlert::Alert alert = world.alerts[0];
    EXPECT_EQ(alert.id, OrvelAlert::OrvelAlertId::signIn);
    EXPECT_EQ(alert.title, QStringLiteral("Stop creating your account?"));
    EXPECT_EQ(alert.message, std::optional<QString>(QStringLiteral(
                                 "You'll need to sign in again to finish setting up your account.")));
    // Both actions are optional and are dereferenced below, so the test has to stop here if either
    // is absent.
    ASSERT_TRUE(alert.primaryAction && alert.cancelAction);
    EXPECT_EQ(alert.primaryAction->title, QStringLiteral("Yes"));
    EXPECT_EQ(alert.primaryAction->style, std::optional<AlertActionStyle>(AlertActionStyle::Destructive));
    EXPECT_EQ(alert.cancelAction->title, QStringLiteral("No"));
    EXPECT_FALSE(alert.cancelAction->handler) << "No only closes the alert";
    EXPECT_TRUE(world.requests.empty()) << "nothing happens before the answer";

    // Stands for a tap on Yes. Everything checked after it must come from this one call, as the
    // request list was still empty just before.
    alert.primaryAction->handler();
    EXPECT_EQ(world.requests, std::vector<bool>{false});
    EXPECT_TRUE(world.userStore.isGuestUser());
    EXPECT_EQ(world.identity.logouts, 1);
    EXPECT_FALSE(world.userStore.user.get());
    EXPECT_FALSE(world.userStore.isSignedIn());
    // Differs from closing the sign-in sheet with SignInViewState::close(), which leaves the same
    // signed-out guest but posts one cancellation.
    EXPECT_EQ(world.cancelNotifications, 0);
}

TEST_F(SignUpViewStateTest, OtherFlavoursAskWithAnEmptyMessage) {
    for (const char* flavour : {"zelvi", "pell"}) {
        // Both flavours share one world, so the first one's alert has to go for the second one's
        // to be the only entry.
        world.alerts.clear();
        auto state = make(QString::fromLatin1(flavour));
        state->cancel();
        ASSERT_EQ(world.alerts.size(), 1u);
        EXPECT_EQ(world.alerts[0].message, std::optional<QString>(QString())) << flavour;
    }
}

} // namespace

// The consent text's privacy link stays in the app: orvel shows the privacy page in the web
// sheet, the other flavours ask the chat for its privacy article; nothing goes to the browser.
TEST_F(SignUpViewStateTest, ThePrivacyLinkOpensInTheAppNeverInTheBrowser) {
    // Supplies both destinations at once, so the flavour alone decides which is used: the page
    // address for orvel, the article id for zelvi.
    Bundle::setMainForTesting(std::make_shared<Bundle>(
        QJsonObject{{"PRIVACY_URL", "https://example.org/privacy"}, {"CHAT_PRIVACY_ARTICLE_ID", "privacy"}}));
    std::vector<WebPageRequest> pages;
    auto token = WebPages::requests().sink([&](const WebPageRequest& r) { pages.push_back(r); });
    int browserOpens = 0;
    // Replaces the browser with a counter that reports success, and keeps the earlier opener so
    // that it can be put back.
    const auto previous = UrlOpener::setOpenerForTesting([&](const QUrl&) {
        ++browserOpens;
        return true;
    });

    // The temporary state is gone at the end of this statement and no turn is run, so the page
    // request has to be sent within the call.
    make(QStringLiteral("orvel"))->openPrivacyNotice();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].url, QUrl(QStringLiteral("https://example.org/privacy")));
    EXPECT_EQ(pages[0].title, LocalizedString::UserOnboarding::privacy_notice());

    // Empties the list of recorded calls, which is compared as a whole below.
    ChatService::sharedInstance().resetForTesting();
    make(QStringLiteral("zelvi"))->openPrivacyNotice();
    EXPECT_EQ(ChatService::sharedInstance().calls(), QStringList{QStringLiteral("presentArticle privacy")});
    EXPECT_EQ(browserOpens, 0);

    // The counting opener refers to a local variable and must be replaced before the function
    // returns. The chat service and the main bundle are shared by the whole process, so they are
    // reset for the tests that follow.
    UrlOpener::setOpenerForTesting(previous);
    ChatService::sharedInstance().resetForTesting();
    Bundle::setMainForTesting(nullptr);
}
