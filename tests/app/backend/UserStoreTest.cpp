// The session store over a stand-in identity service, in virtual time.
#include "FakeIdentity.h"

#include "app/backend/UserStore.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
// Runs the session store against a fake identity service on a virtual clock and watches what it
// changes, prints and asks of the rest of the app. Tests report a user through the fake, let the
// scheduler deliver the pending answers, then read the store's flags. Sign-in requests and alerts
// come from static publishers that belong to no single store, so the fixture subscribes in its
// constructor and gathers them in vectors. Members are declared in order of need: the directory
// before the defaults file inside it, the scheduler before the identity, and the vectors before
// the subscriptions that write into them, which are therefore destroyed first.
struct UserStoreTest : ::testing::Test {
    UserStoreTest() {
        signInRequests =
            UserStore::requiresSignInPublisher().sink([this](bool v) { requiresSignIn.push_back(v); });
        alerts = OrvelAlert::presentAlertPublisher().sink(
            [this](const OrvelAlert::Alert& a) { shownAlerts.push_back(a); });
    }
    // Stores made in one test share the identity, defaults and notification center, so a second
    // call acts like another launch on the same device. The store is held by the test and is gone
    // before the fixture's members are.
    std::unique_ptr<UserStore> makeStore() {
        return std::make_unique<UserStore>(identity, defaults, scheduler, center);
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.json")};
    rx::VirtualScheduler scheduler;
    NotificationCenter center;
    test::FakeIdentity identity{scheduler};
    std::vector<bool> requiresSignIn;
    std::vector<OrvelAlert::Alert> shownAlerts;
    rx::AnyCancellable signInRequests;
    rx::AnyCancellable alerts;
    ScopedPrintCapture capture;
};
} // namespace

TEST_F(UserStoreTest, FirstLaunchNobodySignedIn) {
    auto store = makeStore();
    EXPECT_FALSE(store->hasInitialised());
    // Reporting that nobody is signed in also counts as an answer: it completes initialisation at
    // once, without a turn of the scheduler.
    identity.report(std::nullopt);
    EXPECT_TRUE(store->hasInitialised());
    EXPECT_FALSE(store->isGuestUser());
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_TRUE(requiresSignIn.empty());
    ASSERT_TRUE(store->sessionId);
    // The length of a UUID written with hyphens and without braces; the next line requires lower
    // case.
    EXPECT_EQ(store->sessionId->size(), 36);
    EXPECT_EQ(*store->sessionId, store->sessionId->toLower());
    EXPECT_NE(*makeStore()->sessionId, *store->sessionId) << "one id per launch";
}

TEST_F(UserStoreTest, ReportedUserIsLoggedWithoutPersonalValues) {
    auto store = makeStore();
    identity.report(test::userWithDetails());
    scheduler.runUntilIdle();
    ASSERT_TRUE(capture.lines().contains(QStringLiteral("UPDATED USER")));
    // The fragments are chosen to miss the masked forms expected below: the full digits do not
    // match a number that keeps its last three, and "ada@" does not match an address that keeps
    // one letter before the domain.
    for (const char* personal : {"15550142", "ada@", "Ada"})
        EXPECT_FALSE(capture.text().contains(QLatin1String(personal))) << personal << "\n"
                                                                       << capture.text().toStdString();
    EXPECT_TRUE(capture.text().contains(QStringLiteral("Phone Number    : ******142")));
    EXPECT_TRUE(capture.text().contains(QStringLiteral("Email Address   : a***@example.org")));
    EXPECT_TRUE(capture.text().contains(QStringLiteral("Display Name    : A***")));
}

TEST_F(UserStoreTest, UserWithoutDetailsOpensTheSheetAndWaits) {
    auto store = makeStore();
    identity.report(test::userWithoutDetails());
    scheduler.runUntilIdle();
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_FALSE(store->hasRequiredUserDetails());
    // Being signed in is not enough: until the details are there the store stays uninitialised,
    // asks for the sheet once and does not force a token.
    EXPECT_FALSE(store->hasInitialised());
    EXPECT_EQ(requiresSignIn, std::vector<bool>{true});
    EXPECT_EQ(identity.forcedTokenRequests, 0);
}

TEST_F(UserStoreTest, UserWithDetailsIsReadyAfterTheForcedTokenCheckEvenWhenItFails) {
    for (bool tokenFails : {false, true}) {
        SCOPED_TRACE(tokenFails);
        // The flag has to be saved before the store is constructed, because the store is expected
        // to be a guest before any user is reported.
        defaults.setValue(QLatin1String(UserStore::guestUserKey), true);
        // The alert subscription belongs to the fixture and spans both rounds, so what an earlier
        // round left is dropped.
        shownAlerts.clear();
        // A separate service for each round keeps the first round's user from reaching the second
        // store.
        test::FakeIdentity service{scheduler};
        service.tokenOutcome = tokenFails ? Result<QString, AnyError>::failure(IdentityError::noCurrentUser)
                                          : Result<QString, AnyError>::success(QStringLiteral("t"));
        UserStore store(service, defaults, scheduler, center);
        EXPECT_TRUE(store.isGuestUser()) << "restored from the defaults";
        service.report(test::userWithDetails());
        // The token answer comes through the scheduler, so the report alone must not make the
        // store ready.
        EXPECT_FALSE(store.hasInitialised()) << "waits for the token";
        scheduler.runUntilIdle();
        EXPECT_TRUE(store.hasInitialised());
        EXPECT_FALSE(store.isGuestUser());
        // The saved flag has to go as well, or the next launch would start as a guest again.
        EXPECT_FALSE(defaults.boolValue(QLatin1String(UserStore::guestUserKey)));
        // A failed token still leaves the store ready; the difference is one sign-in alert.
        ASSERT_EQ(shownAlerts.size(), tokenFails ? 1u : 0u);
        if (tokenFails) {
            EXPECT_EQ(shownAlerts[0].id, OrvelAlert::OrvelAlertId::signIn);
        }
    }
}

TEST_F(UserStoreTest, RepeatedReportsAreHandledOnce) {
    auto store = makeStore();
    identity.report(test::userWithDetails());
    // The second report equals the first and comes while the first is still waiting for its token;
    // it must not force another.
    identity.report(test::userWithDetails());
    scheduler.runUntilIdle();
    EXPECT_EQ(identity.forcedTokenRequests, 1);
    User changed = test::userWithDetails();
    // One changed field makes it a different user, so the token is forced again and the count goes
    // from 1 to 2.
    changed.email = QStringLiteral("other@example.org");
    identity.report(changed);
    scheduler.runUntilIdle();
    EXPECT_EQ(identity.forcedTokenRequests, 2);
}

TEST_F(UserStoreTest, ClearingTheUserFromOutsideEndsTheCodeStepOnly) {
    auto store = makeStore();
    identity.report(test::userWithDetails());
    scheduler.runUntilIdle();
    store->setHasVerifiedPhoneNumber(true);
    // Assigning the user directly skips the identity service. It drops the signed-in state and the
    // verified phone flag, but not the flags checked last.
    store->user = std::nullopt;
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_FALSE(store->hasVerifiedPhoneNumber());
    EXPECT_TRUE(store->hasInitialised());
    EXPECT_TRUE(store->hasRequiredUserDetails());
}

TEST_F(UserStoreTest, PhoneFlowFlagsAndNotifications) {
    auto store = makeStore();
    int successes = 0;
    int failures = 0;
    auto ok = center.addObserver(NotificationName::signInSuccessNotification,
                                 [&](const Notification&) { ++successes; });
    auto ko = center.addObserver(NotificationName::signInFailorCancelNotification,
                                 [&](const Notification&) { ++failures; });
    std::vector<AnyError> errors;
    auto errorSink =
        store->presentErrorAlertPublisher().sink([&](const AnyError& e) { errors.push_back(e); });

    store->verifyPhoneNumber(QStringLiteral("+15550142"));
    // The busy flag rises inside the call and falls when the scheduler delivers the answer, so it
    // is read on both sides of the run.
    EXPECT_TRUE(store->isVerifyingPhoneNumber());
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->isVerifyingPhoneNumber());
    EXPECT_TRUE(store->hasVerifiedPhoneNumber());

    // Has to be set before the sign-in call that is meant to receive it.
    identity.signInOutcome = Result<bool, AnyError>::failure(identity::ServiceError{
        identity::ServiceError::Code::invalidVerificationCode, QStringLiteral("wrong"), 400, {}});
    store->signInWithCredentials(QStringLiteral("000000"));
    EXPECT_TRUE(store->isSigningIn());
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(store->hasVerifiedPhoneNumber()) << "a failed code keeps the code step";

    identity.signInOutcome = Result<bool, AnyError>::success(true);
    store->signInWithCredentials(QStringLiteral("123456"));
    scheduler.runUntilIdle();
    // The observers have counted since the start of the test, so 1 also covers the failed attempt,
    // which posted no success.
    EXPECT_EQ(successes, 1);
}

TEST_F(UserStoreTest, RecentSignInNeededOffersASignInAgain) {
    auto store = makeStore();
    identity.report(test::userWithoutDetails());
    scheduler.runUntilIdle();
    identity.profileOutcome = Result<bool, AnyError>::failure(identity::ServiceError{
        identity::ServiceError::Code::requiresRecentLogin, QStringLiteral("again"), 403, {}});
    store->updateUserProfile(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(store->isUpdatingProfile());
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->isUpdatingProfile());
    ASSERT_EQ(shownAlerts.size(), 1u);
    EXPECT_EQ(shownAlerts[0].title, QStringLiteral("Account Verification Required"));
    // Stops the test if there is no handler, since it is called directly below.
    ASSERT_TRUE(shownAlerts[0].primaryAction && shownAlerts[0].primaryAction->handler);
    // Reporting a user without details has already asked for the sign-in sheet; clearing leaves
    // just the request made by the alert's handler.
    requiresSignIn.clear();
    // The handler acts at once: it logs out, clears the user, makes the store a guest and asks for
    // sign-in, with no run of the scheduler in between.
    shownAlerts[0].primaryAction->handler();
    EXPECT_EQ(requiresSignIn, std::vector<bool>{true});
    EXPECT_TRUE(store->isGuestUser());
    EXPECT_EQ(identity.logouts, 1);
    EXPECT_FALSE(store->user.get());
}
