// The phone sign-in as the sheet drives it, against a sample backend started in-process over
// pinned HTTPS: the typed number normalised and a code sent, a wrong and an expired code refused,
// the account completed with name and e-mail, and a sign-up left as a signed-out guest.
#include "SampleBackendClient.h"
#include "SignInTestSupport.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "platform/foundation/Clock.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "signin/SignInViewState.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::backend::test::RunningBackend;
using Step = SignInViewState::Step;

namespace {

// This bounds a wait and is not a delay: a wait ends as soon as its condition holds and fails only
// after 30 seconds.
constexpr int kDeadlineMs = 30000;

backend::BackendOptions options() { return orvel::test::sampleBackendOptions(); }

// The session objects wired as the app wires them, with a fresh sheet state over them.
struct Session : orvel::test::SampleBackendClient {
    // The three subscriptions are in place before the sheet opens, so whatever it sends while
    // appearing is recorded too.
    explicit Session(RunningBackend& backend) : SampleBackendClient(backend) {
        requests = UserStore::requiresSignInPublisher().sink(
            [this](bool value) { signInRequests.push_back(value); });
        alerts = OrvelAlert::presentAlertPublisher().sink(
            [this](const OrvelAlert::Alert& a) { raised.push_back(a); });
        failures = center.addObserver(QString(NotificationName::signInFailorCancelNotification),
                                      [this](const Notification&) { ++failedOrCancelled; });
        openSheet();
    }
    // The sheet goes before any member is destroyed, so the subscriptions and the vectors they
    // fill are still whole if it sends something on its way out.
    ~Session() { sheet.reset(); }

    void openSheet() {
        // The new sheet is built before the assignment drops the old one. Both use the same store
        // and provider, so a sign-in state outlives the sheet, while typed fields do not.
        sheet =
            std::make_unique<SignInViewState>(*userStore, *provider, center, rx::MainLoopScheduler::shared(),
                                              analytics, QStringLiteral("orvel"));
        sheet->sheetAppeared();
    }
    // Waiting this way keeps the event loop running, so replies and main-loop work are delivered
    // meanwhile. The result is false at the deadline, so callers must check it.
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kDeadlineMs); }

    // Types the number, asks for a code and waits for the answer.
    void requestCode(const QString& typed) {
        sheet->phoneNumber = typed;
        ASSERT_TRUE(sheet->canContinue()) << typed.toStdString();
        sheet->continueWithPhoneNumber();
        // The flag has to be up as soon as the call returns. Otherwise the wait below would pass
        // at once, before any answer. A failed ASSERT here leaves only this helper, so the test
        // goes on and has to check the outcome itself.
        ASSERT_TRUE(sheet->isVerifyingPhoneNumber.get());
        ASSERT_TRUE(waitFor([&] { return !sheet->isVerifyingPhoneNumber.get(); }));
    }
    // Types the code, verifies it and waits for the answer.
    void verify(const QString& code) {
        sheet->verificationCode = code;
        sheet->verifyCode();
        ASSERT_TRUE(sheet->isSigningIn.get());
        // The wait ends on success and on refusal alike. It says nothing about the user's details,
        // so tests that need the next step wait for it separately.
        ASSERT_TRUE(waitFor([&] { return !sheet->isSigningIn.get(); }));
    }

    test::CountingAnalytics analytics;
    std::unique_ptr<SignInViewState> sheet;
    std::vector<bool> signInRequests;
    std::vector<OrvelAlert::Alert> raised;
    int failedOrCancelled = 0;
    // Declared last and so destroyed first, which ends the handlers before the vectors and the
    // counter they write to through the captured pointer.
    rx::AnyCancellable requests, alerts, failures;
};

struct SignInFlowE2E : ::testing::Test {
    void SetUp() override {
        // The main bundle is shared by the whole process, so it is set before a test body builds
        // its session and cleared after that session has gone.
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    }
    void TearDown() override { Bundle::setMainForTesting(nullptr); }
    ScopedPrintCapture capture;
};

TEST_F(SignInFlowE2E, WrongCodeRefusedThenAccountCompletedWithNameAndEmail) {
    RunningBackend backend(options());
    Session s(backend);

    // The number is typed in local form with spaces. The heading below shows what it became: 0491
    // 570 156 turns into +61491570156.
    s.requestCode(QStringLiteral("0491 570 156"));
    ASSERT_TRUE(s.sheet->hasVerifiedPhoneNumber.get()) << "the backend sent a code to the normalised number";
    EXPECT_EQ(s.sheet->step(), Step::VerificationCode);
    EXPECT_EQ(s.sheet->codeHeading(), QStringLiteral("We've sent a code to +61491570156"));

    s.verify(QStringLiteral("000000"));
    EXPECT_EQ(s.sheet->step(), Step::VerificationCode) << "a wrong code keeps the code step";
    EXPECT_FALSE(s.userStore->isSignedIn());
    // The size check is fatal because the next line indexes the vector. Exactly one alert also
    // shows that asking for the code raised none.
    ASSERT_EQ(s.raised.size(), 1u);
    EXPECT_EQ(s.raised[0].id, OrvelAlert::OrvelAlertId::signIn);
    EXPECT_EQ(s.failedOrCancelled, 1);

    s.verify(QStringLiteral("123456"));
    ASSERT_TRUE(s.waitFor([&] { return s.sheet->step() == Step::CreateAccount; }))
        << "a new account has neither name nor e-mail";
    EXPECT_TRUE(s.sheet->isSignedIn.get());
    EXPECT_EQ(s.userStore->user.get()->phoneNumber, std::optional<QString>(QStringLiteral("+61491570156")));

    SignUpViewState* form = s.sheet->signUpViewState();
    // The outer spaces are deliberate: the stored name and e-mail are expected without them.
    form->displayName = QStringLiteral(" Ada Lovelace ");
    form->email = QStringLiteral("ada@example.org ");
    form->toggleConsent();
    ASSERT_TRUE(form->canContinue.get());
    // Earlier requests are dropped, so the last one read below was sent after this point.
    s.signInRequests.clear();
    form->createAccount();
    ASSERT_TRUE(s.waitFor([&] { return s.userStore->hasRequiredUserDetails(); }));
    EXPECT_EQ(s.userStore->user.get()->displayName, std::optional<QString>(QStringLiteral("Ada Lovelace")));
    EXPECT_EQ(s.userStore->user.get()->email, std::optional<QString>(QStringLiteral("ada@example.org")));
    // This must be fatal, since reading the last element of an empty vector is undefined.
    ASSERT_FALSE(s.signInRequests.empty());
    EXPECT_FALSE(s.signInRequests.back()) << "a complete account closes the sheet";
    EXPECT_EQ(s.sheet->step(), Step::Loading);
    EXPECT_TRUE(s.waitFor([&] { return !s.userStore->isGuestUser() && s.userStore->hasInitialised(); }));

    // The next sheet of the same traveller, after signing out, starts from empty fields.
    s.provider->logout();
    // The logout reaches the store through the event loop, so the next sheet is opened only once
    // the store shows nobody signed in.
    ASSERT_TRUE(s.waitFor([&] { return !s.userStore->isSignedIn(); }));
    s.openSheet();
    EXPECT_EQ(s.sheet->phoneNumber.get(), QString());
    EXPECT_EQ(s.sheet->step(), Step::PhoneNumber);
}

TEST_F(SignInFlowE2E, ExpiredCodeIsRefusedAndANewCodeSignsIn) {
    RunningBackend backend(options());
    Session s(backend);

    s.requestCode(QStringLiteral("+61 491 579 999"));
    ASSERT_EQ(s.sheet->step(), Step::VerificationCode);
    // The same digits sign in with the other numbers used in these tests, so the refusal here
    // depends on the number and not on a mistyped code.
    s.verify(QStringLiteral("123456"));
    EXPECT_FALSE(s.userStore->isSignedIn()) << "the code had expired";
    ASSERT_EQ(s.raised.size(), 1u);
    EXPECT_EQ(s.raised[0].title, QStringLiteral("Sign-in failed"));
    EXPECT_EQ(s.sheet->step(), Step::VerificationCode);

    s.sheet->reEnterMobile();
    EXPECT_EQ(s.sheet->step(), Step::PhoneNumber);
    // The field keeps the text as it was typed, spaces included, and not the normalised form.
    EXPECT_EQ(s.sheet->phoneNumber.get(), QStringLiteral("+61 491 579 999"));
    s.requestCode(QStringLiteral("0491 579 998"));
    s.verify(QStringLiteral("123456"));
    EXPECT_TRUE(s.waitFor([&] { return s.sheet->isSignedIn.get(); }));
}

TEST_F(SignInFlowE2E, LeavingSignUpKeepsTheTravellerAsASignedOutGuest) {
    RunningBackend backend(options());
    Session s(backend);

    s.requestCode(QStringLiteral("0491570157"));
    s.verify(QStringLiteral("123456"));
    ASSERT_TRUE(s.waitFor([&] { return s.sheet->step() == Step::CreateAccount; }));

    // Both records are emptied and the counter is remembered, so the checks below see only what
    // leaving the form causes.
    s.raised.clear();
    s.signInRequests.clear();
    const int notificationsBefore = s.failedOrCancelled;
    // Cancelling only raises a question. The account is left when the alert's primary action runs,
    // and the test calls that handler itself because no screen shows the alert here.
    s.sheet->signUpViewState()->cancel();
    ASSERT_EQ(s.raised.size(), 1u);
    ASSERT_TRUE(s.raised[0].primaryAction);
    s.raised[0].primaryAction->handler();

    // Comparing the whole vector proves there was a single request, to close the sheet, with no
    // other before or after it.
    EXPECT_EQ(s.signInRequests, std::vector<bool>{false});
    EXPECT_TRUE(s.userStore->isGuestUser());
    // The flag is read from the defaults as well as from the store, which shows that it was
    // written there and not just held in memory.
    EXPECT_TRUE(s.defaults.boolValue(QLatin1String(UserStore::guestUserKey))) << "the guest flag is kept";
    EXPECT_FALSE(s.userStore->isSignedIn());
    EXPECT_FALSE(s.userStore->user.get());
    // Leaving by choice must not count as a failed or cancelled sign-in, so the counter stays
    // where it was.
    EXPECT_EQ(s.failedOrCancelled, notificationsBefore);
}

} // namespace
