// The sign-in sheet's state: the typed number normalised and checked, the session's flags
// mirrored, the step the sheet shows, and the sheet's actions on the user store.
#include "SignInTestSupport.h"

#include "app/backend/APIError.h"
#include "signin/SignInViewState.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using Step = SignInViewState::Step;

namespace {

// Each test drives a SignInViewState over the hand-operated services of a SignInWorld: it sets the
// typed text or the session flags, calls one of the sheet's actions, then reads the state's
// properties and what the world recorded. Requests to the identity stay open until the test
// answers or fails them through HandIdentity, which lets the busy flags be read in between. After
// such an answer the scheduler is drained before the outcome is checked. The tables at the start
// pin the number format and the choice of step that the later tests rely on.
struct SignInViewStateTest : ::testing::Test {
    SignInWorld world;
    // Called by each test rather than in the fixture, so that a session can be set up first for
    // the new state to start from. The result is a local of the test body, so it is destroyed
    // before the world whose services it was given.
    std::unique_ptr<SignInViewState> make() {
        return std::make_unique<SignInViewState>(world.userStore, world.identity, world.notifications,
                                                 world.scheduler, world.analytics, QStringLiteral("orvel"));
    }
};

TEST_F(SignInViewStateTest, FreshStateHasTheBarePrefixAndNothingValid) {
    auto state = make();
    EXPECT_EQ(state->phoneNumber.get(), QString());
    // The prefix goes in front of whatever is left of the typed text, even nothing, so the
    // formatted number is not empty here and cannot itself tell whether something was typed.
    EXPECT_EQ(state->formattedPhoneNumber.get(), QStringLiteral("+61"));
    EXPECT_FALSE(state->isPhoneNumberValid.get());
    EXPECT_EQ(state->verificationCode.get(), QString());
    EXPECT_FALSE(state->hasValidVerificationCode.get());
    EXPECT_FALSE(state->canContinue());
    EXPECT_EQ(state->step(), Step::PhoneNumber);
}

TEST_F(SignInViewStateTest, TypedNumbersAreNormalisedAndChecked) {
    struct Case {
        const char* typed;
        const char* formatted;
        bool valid;
    };
    // White space and hyphens go first, then one leading +61 or one leading 0, and +61 is put in
    // front: "0412 345 678" becomes 0412345678, then 412345678, then +61412345678. Only one of the
    // two prefixes is taken, so "+610412345678" loses its +61, keeps the 0 and comes out as it
    // went in. The valid rows all end as +61 and nine digits that start with 4 or 5.
    const Case cases[] = {
        {"0412 345 678", "+61412345678", true},
        {"0412-345-678", "+61412345678", true},
        {"+61412345678", "+61412345678", true},
        {"+61 412 345 678", "+61412345678", true},
        {"412345678", "+61412345678", true},
        {"412 345 678", "+61412345678", true},
        {"0512345678", "+61512345678", true},
        {"\t0412 345\t678", "+61412345678", true},    // tabs go as spaces do
        {"0312345678", "+61312345678", false},        // not a mobile prefix
        {"04123456789", "+614123456789", false},      // eleven digits
        {"041234567", "+6141234567", false},          // nine digits
        {"61412345678", "+6161412345678", false},     // country code without its plus
        {"00412345678", "+610412345678", false},      // only one leading 0 goes
        {"+610412345678", "+610412345678", false},    // only one leading +61 goes
        {"(04) 1234 5678", "+61(04)12345678", false}, // brackets stay
        {"0412.345.678", "+61412.345.678", false},    // dots stay
        {"04123456ab", "+614123456ab", false},
        {"", "+61", false},
    };
    // One state takes all the rows in turn, so each assignment has to replace the result of the
    // row before, including a fall from valid back to invalid.
    auto state = make();
    for (const Case& c : cases) {
        state->phoneNumber = QString::fromUtf8(c.typed);
        EXPECT_EQ(state->formattedPhoneNumber.get(), QString::fromUtf8(c.formatted)) << c.typed;
        EXPECT_EQ(state->isPhoneNumberValid.get(), c.valid) << c.typed;
        // With no request running, the number's validity alone decides canContinue(); a running
        // request also turns it off, as the Continue test shows.
        EXPECT_EQ(state->canContinue(), c.valid) << c.typed;
    }
}

TEST_F(SignInViewStateTest, AnyTypedCodeCountsEvenASpace) {
    auto state = make();
    // The code is neither trimmed nor measured here. One space is enough to enable Verify, and
    // whether a code is right is left to the identity's answer.
    state->verificationCode = QStringLiteral(" ");
    EXPECT_TRUE(state->hasValidVerificationCode.get());
    EXPECT_TRUE(state->canVerify());
    state->verificationCode = QString();
    EXPECT_FALSE(state->hasValidVerificationCode.get());
    EXPECT_FALSE(state->canVerify());
}

TEST_F(SignInViewStateTest, MirrorsAreCurrentAtCreationAndDropRepeats) {
    // The session is set before the state exists and no scheduler turn is run, so the mirrors must
    // take their values during construction. The user has neither name nor e-mail, which makes
    // sign-up required and puts CreateAccount ahead of the verified flag.
    world.identity.report(userWith(std::nullopt, std::nullopt));
    world.userStore.setHasVerifiedPhoneNumber(true);
    auto state = make();
    EXPECT_TRUE(state->isSignedIn.get());
    EXPECT_TRUE(state->requiresSignUp.get());
    EXPECT_TRUE(state->hasVerifiedPhoneNumber.get());
    EXPECT_EQ(state->step(), Step::CreateAccount);

    // The spy starts after construction and so counts later changes only. No turn is run between
    // the setter and the count, so the mirror must signal within the setter's own call.
    QSignalSpy changes(state.get(), &SignInViewState::hasVerifiedPhoneNumberChanged);
    world.userStore.setHasVerifiedPhoneNumber(true);
    EXPECT_EQ(changes.count(), 0) << "a repeated value is no change";
    world.userStore.setHasVerifiedPhoneNumber(false);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(SignInViewStateTest, StepFollowsTheSessionFlags) {
    struct Case {
        std::optional<User> user;
        bool verified;
        Step step;
    };
    // While signed out, the verified flag chooses between the number and the code. A user with
    // both name and e-mail gives Loading if verified and PhoneNumber if not. A user lacking either
    // one gives CreateAccount, shown once with the flag off and once with it on.
    const Case cases[] = {
        {std::nullopt, false, Step::PhoneNumber},
        {std::nullopt, true, Step::VerificationCode},
        {userWith(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.org")), true, Step::Loading},
        {userWith(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.org")), false,
         Step::PhoneNumber},
        {userWith(std::nullopt, QStringLiteral("ada@example.org")), false, Step::CreateAccount},
        {userWith(QStringLiteral("Ada Lovelace"), std::nullopt), true, Step::CreateAccount},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps the user and the verified flag of the row before from
        // leaking in. The state is declared after it and so is destroyed first.
        SignInWorld fresh;
        fresh.identity.report(c.user);
        fresh.userStore.setHasVerifiedPhoneNumber(c.verified);
        SignInViewState state(fresh.userStore, fresh.identity, fresh.notifications, fresh.scheduler,
                              fresh.analytics, QStringLiteral("orvel"));
        EXPECT_EQ(state.step(), c.step) << "signed in " << c.user.has_value() << ", verified " << c.verified;
    }
}

TEST_F(SignInViewStateTest, ContinueSendsTheNormalisedNumberAndTheCodeStepFollows) {
    auto state = make();
    QSignalSpy steps(state.get(), &SignInViewState::stepChanged);
    state->phoneNumber = QStringLiteral("0491 570 156");
    state->continueWithPhoneNumber();
    EXPECT_EQ(world.identity.verifiedNumbers, QStringList{QStringLiteral("+61491570156")});
    EXPECT_TRUE(state->isVerifyingPhoneNumber.get());
    EXPECT_FALSE(state->canContinue()) << "no second request while one runs";
    // Called again although canContinue() is false: the action itself must refuse, not just the
    // button bound to it, so the list of sent numbers stays at one.
    state->continueWithPhoneNumber();
    EXPECT_EQ(world.identity.verifiedNumbers.size(), 1);

    // The identity accepts the number, and draining the scheduler lets any work queued by that
    // answer finish before the flags are read.
    HandIdentity::answer(world.identity.verification, true);
    world.scheduler.runUntilIdle();
    EXPECT_FALSE(state->isVerifyingPhoneNumber.get());
    EXPECT_EQ(state->step(), Step::VerificationCode);
    // A lower bound only: the views must be told of the new step, but how many signals that takes
    // is not fixed.
    EXPECT_GE(steps.count(), 1);
    EXPECT_EQ(state->codeHeading(), QStringLiteral("We've sent a code to +61491570156"));
}

TEST_F(SignInViewStateTest, AnInvalidNumberIsNeverSent) {
    auto state = make();
    // Nine digits follow the 0, so the length is right and only the leading 3 makes the number
    // invalid.
    state->phoneNumber = QStringLiteral("0312345678");
    state->continueWithPhoneNumber();
    EXPECT_TRUE(world.identity.verifiedNumbers.isEmpty());
}

TEST_F(SignInViewStateTest, AFailedRequestRaisesOneSignInAlertAndKeepsTheNumber) {
    auto state = make();
    // The sheet has to be showing for a failure to raise an alert; the test of a closed sheet
    // below has the same failure and expects none.
    state->sheetAppeared();
    state->phoneNumber = QStringLiteral("0491 570 156");
    state->continueWithPhoneNumber();
    HandIdentity::fail(world.identity.verification, AnyError(APIError::badResponse()));
    world.scheduler.runUntilIdle();

    // Asserted rather than expected, because front() on an empty list would be undefined.
    ASSERT_EQ(world.alerts.size(), 1u);
    const OrvelAlert::Alert& alert = world.alerts.front();
    EXPECT_EQ(alert.id, OrvelAlert::OrvelAlertId::signIn);
    EXPECT_EQ(alert.title, QStringLiteral("Sign-in failed"));
    // The message is present but empty, which does not compare equal to an absent one.
    EXPECT_EQ(alert.message, std::optional<QString>(QString()));
    EXPECT_FALSE(alert.primaryAction);
    ASSERT_TRUE(alert.cancelAction);
    EXPECT_EQ(alert.cancelAction->title, QStringLiteral("Ok"));
    // After the failure everything needed for another try is in place: the busy flag is down, the
    // typed text is untouched and Continue is enabled again.
    EXPECT_FALSE(state->isVerifyingPhoneNumber.get());
    EXPECT_EQ(state->step(), Step::PhoneNumber);
    EXPECT_EQ(state->phoneNumber.get(), QStringLiteral("0491 570 156"));
    EXPECT_TRUE(state->canContinue());
}

TEST_F(SignInViewStateTest, AWrongCodeIsRefusedWithAnAlertAndTheCodeStepStays) {
    auto state = make();
    state->sheetAppeared();
    // Raising the flag on the store goes straight to the code step without a number request.
    world.userStore.setHasVerifiedPhoneNumber(true);
    state->verificationCode = QStringLiteral("000000");
    state->verifyCode();
    EXPECT_TRUE(state->isSigningIn.get());
    EXPECT_FALSE(state->canVerify());
    HandIdentity::fail(world.identity.signIn, AnyError(APIError::badData()));
    world.scheduler.runUntilIdle();
    EXPECT_EQ(world.identity.codes, QStringList{QStringLiteral("000000")});
    EXPECT_EQ(world.alerts.size(), 1u);
    // A refused code leaves the verified flag alone, so the step does not fall back to the number,
    // and the typed code stays to be corrected.
    EXPECT_EQ(state->step(), Step::VerificationCode);
    EXPECT_EQ(state->verificationCode.get(), QStringLiteral("000000"));
    EXPECT_TRUE(state->canVerify());
}

TEST_F(SignInViewStateTest, NoAlertOnceTheSheetHasGone) {
    auto state = make();
    state->sheetAppeared();
    state->sheetDisappeared();
    // The request is made on the store itself, so it fails while no sheet is showing. The empty
    // alert list then depends on sheetDisappeared() having ended what sheetAppeared() began.
    world.userStore.verifyPhoneNumber(QStringLiteral("+61491570156"));
    HandIdentity::fail(world.identity.verification, AnyError(APIError::badResponse()));
    world.scheduler.runUntilIdle();
    EXPECT_TRUE(world.alerts.empty());
}

// Going back to change the number keeps the sign-in going: nobody waiting for it is told it
// was cancelled. The typed code stays until a new code is sent, which it cannot match.
TEST_F(SignInViewStateTest, ReEnterMobileKeepsNumberAndCodeUntilANewCodeIsSent) {
    auto state = make();
    state->phoneNumber = QStringLiteral("0491 570 156");
    world.userStore.setHasVerifiedPhoneNumber(true);
    state->verificationCode = QStringLiteral("12");
    // Lowers the store's verified flag, and the step follows from that. The two checks on the
    // world below show that it neither posts a cancellation nor asks for the sheet to open or
    // close.
    state->reEnterMobile();
    EXPECT_FALSE(world.userStore.hasVerifiedPhoneNumber());
    EXPECT_EQ(state->step(), Step::PhoneNumber);
    EXPECT_EQ(state->phoneNumber.get(), QStringLiteral("0491 570 156"));
    EXPECT_EQ(state->verificationCode.get(), QStringLiteral("12"));
    EXPECT_EQ(world.cancelNotifications, 0);
    EXPECT_TRUE(world.requests.empty());

    // The flag rising again stands for a newly sent code. The "12" was typed for the earlier one,
    // so it must be gone once the scheduler is idle.
    world.userStore.setHasVerifiedPhoneNumber(true);
    world.scheduler.runUntilIdle();
    EXPECT_EQ(state->step(), Step::VerificationCode);
    EXPECT_EQ(state->verificationCode.get(), QString());
}

TEST_F(SignInViewStateTest, CancelWhileSignedOutOnlyClosesTheSheet) {
    world.userStore.setHasVerifiedPhoneNumber(true);
    auto state = make();
    state->close();
    // Compares the whole list, so close() must make exactly one request, and its value must be
    // false.
    EXPECT_EQ(world.requests, std::vector<bool>{false});
    EXPECT_FALSE(world.userStore.hasVerifiedPhoneNumber());
    EXPECT_EQ(world.cancelNotifications, 1);
    EXPECT_FALSE(world.userStore.isGuestUser());
    EXPECT_EQ(world.identity.logouts, 0);
}

TEST_F(SignInViewStateTest, CancelWhileSignedInLeavesAsASignedOutGuest) {
    world.identity.report(userWith(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.org")));
    // Reporting the user may already have recorded requests; emptying the list leaves only those
    // that close() makes.
    world.requests.clear();
    auto state = make();
    state->close();
    EXPECT_TRUE(world.userStore.isGuestUser());
    EXPECT_EQ(world.identity.logouts, 1);
    EXPECT_FALSE(world.userStore.user.get());
    EXPECT_FALSE(world.userStore.isSignedIn());
    EXPECT_EQ(world.requests, std::vector<bool>{false});
    EXPECT_EQ(world.cancelNotifications, 1);
}

TEST_F(SignInViewStateTest, InfoButtonQueuesOneSignInAlertWithAnOkButton) {
    auto state = make();
    // No sheetAppeared() is needed here: this alert is queued directly by the action, unlike those
    // raised for failed requests.
    state->showPhoneNumberInfo();
    ASSERT_EQ(world.alerts.size(), 1u);
    EXPECT_EQ(world.alerts[0].id, OrvelAlert::OrvelAlertId::signIn);
    EXPECT_EQ(world.alerts[0].title, QStringLiteral("Why do we need your number?"));
    EXPECT_FALSE(world.alerts[0].primaryAction);
    ASSERT_TRUE(world.alerts[0].cancelAction);
    EXPECT_EQ(world.alerts[0].cancelAction->title, QStringLiteral("Ok"));
}

TEST_F(SignInViewStateTest, SheetRecordsItsScreenAndSignUpStateIsKept) {
    auto state = make();
    state->sheetAppeared();
    // The screen name is the flavour given to make(), a colon and "signin".
    EXPECT_EQ(world.analytics.states, QStringList{QStringLiteral("orvel:signin")});
    // Both calls must return the same object, since a form built anew would lose what had been
    // typed into it.
    SignUpViewState* first = state->signUpViewState();
    EXPECT_EQ(first, state->signUpViewState());
}

} // namespace
