/*
 * Checks how feedback on a trip is gathered and sent: which raw scores count, when the text box
 * and submitting are enabled, what reaches the backend and what is shown after a failure. The
 * tests drive FeedbackReasonSubmissionViewStore through its update and submit methods and read its
 * observable values. FakeFeedback records each call and leaves it open until the test completes
 * its subject, so the state while sending can be checked apart from the outcome.
 */
#include "GuidanceFixtures.h"

#include "app/common/LocalizedString.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;

namespace {

// OTHER comes last and is the reason for which the tests expect a text box. The case with the
// single reason ONLY expects the same, so the code's spelling is not what decides.
const std::vector<FeedbackReasonCode> kReasons{
    {"UNSAFE", "Felt unsafe"}, {"SLOW", "Too slow"}, {"OTHER", "Other"}};

} // namespace

TEST(FeedbackScore, OnlyZeroFiveAndTenAreScores) {
    EXPECT_EQ(feedbackScoreFromRaw(0), FeedbackScore::bad);
    EXPECT_EQ(feedbackScoreFromRaw(5), FeedbackScore::fine);
    EXPECT_EQ(feedbackScoreFromRaw(10), FeedbackScore::perfect);
    // A number between two valid scores gives no value; it is not rounded to the nearest one.
    EXPECT_EQ(feedbackScoreFromRaw(3), std::nullopt);
}

TEST(FeedbackStore, ChoosingReasonsAndTypingDecideTheBoxAndSubmit) {
    struct Step {
        const char* action; // "reason:<code>" or "text:<text>"
        bool box;
        bool able;
    };
    struct Case {
        const char* name;
        std::vector<FeedbackReasonCode> reasons;
        std::vector<Step> steps;
    };
    // Submitting needs a reason and, for the catch-all, a text that is not empty. A single space
    // counts as text, while clearing the box disables submitting again. Moving from OTHER to SLOW
    // closes the box and stays submittable, and with no reasons configured an id that is in no
    // list is accepted.
    const std::vector<Case> cases{
        {"ordinary reason", kReasons, {{"reason:UNSAFE", false, true}}},
        {"catch-all needs text",
         kReasons,
         {{"reason:OTHER", true, false},
          {"text:no", true, true},
          {"text:", true, false},
          {"text: ", true, true}}},
        {"leaving the catch-all",
         kReasons,
         {{"reason:OTHER", true, false}, {"text:dark", true, true}, {"reason:SLOW", false, true}}},
        {"a single reason is the catch-all", {{"ONLY", "Only"}}, {{"reason:ONLY", true, false}}},
        {"no reasons configured", {}, {{"reason:ANY", false, true}}},
    };
    for (const Case& c : cases) {
        // Each case has its own store, on which its steps build up in order. No step submits, so a
        // null backend will do.
        FeedbackReasonSubmissionViewStore store(c.reasons, nullptr);
        EXPECT_EQ(store.feedbackScore.get(), FeedbackScore::perfect);
        EXPECT_FALSE(store.ableToSubmit.get());
        for (const Step& s : c.steps) {
            const QString action = QString::fromUtf8(s.action);
            // The prefixes are 7 and 5 characters long, so "reason:SLOW" passes on "SLOW" and a
            // bare "text:" passes on an empty string, which is how a step clears the box.
            if (action.startsWith("reason:"))
                store.updateFocusReasonId(action.mid(7));
            else
                store.updateOrderReasonText(action.mid(5));
            EXPECT_EQ(store.showOtherReasonInput.get(), s.box) << c.name << " " << s.action;
            EXPECT_EQ(store.ableToSubmit.get(), s.able) << c.name << " " << s.action;
        }
    }
}

TEST(FeedbackStore, TextTypedForTheCatchAllIsNotSentWithAnotherReason) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store(kReasons, &backend);
    store.feedbackScore = FeedbackScore::bad;
    store.updateFocusReasonId("OTHER");
    store.updateOrderReasonText("dark underpass");
    // Changing the reason keeps the typed text in the store, so leaving it out has to happen when
    // submitting.
    store.updateFocusReasonId("SLOW");
    EXPECT_EQ(store.otherText.get(), QStringLiteral("dark underpass")); // kept on screen
    store.submit();
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 0);
    EXPECT_EQ(backend.calls[0].code, QStringLiteral("SLOW"));
    // Null and empty QStrings compare equal, so this holds for either form of no comment.
    EXPECT_EQ(backend.calls[0].comment, QString());
}

TEST(FeedbackStore, ThankYouOnlyAfterTheBackendAcceptedAndAFailureCanBeRetried) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store(kReasons, &backend);
    store.feedbackScore = FeedbackScore::fine;
    store.updateFocusReasonId("OTHER");
    store.updateOrderReasonText("too many lights");
    store.submit();
    store.submit(); // a second tap while sending sends nothing more
    // An assertion that stops the test, because the lines after it index into calls.
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_TRUE(store.isSubmitting.get());
    EXPECT_FALSE(store.showThankyou.get());
    // The call ends in a failure without a value, which must release isSubmitting; otherwise the
    // retry below would be swallowed like the second tap.
    backend.calls[0].answer.complete(
        rx::Completion<AnyError>::failed(AnyError(APIError::statusCodeError({500, {}}))));
    EXPECT_FALSE(store.showThankyou.get());
    EXPECT_FALSE(store.isSubmitting.get());
    EXPECT_FALSE(store.submitError.get().isEmpty());
    // The chosen reason and the open box survive the failure, so the retry sends the same feedback
    // without new input.
    EXPECT_EQ(store.reasonID.get(), QStringLiteral("OTHER"));
    EXPECT_TRUE(store.showOtherReasonInput.get());

    store.submit();
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(backend.calls[1].score, 5);
    EXPECT_EQ(backend.calls[1].code, QStringLiteral("OTHER"));
    EXPECT_EQ(backend.calls[1].comment, QStringLiteral("too many lights"));
    backend.calls[1].answer.send(QByteArray());
    backend.calls[1].answer.complete(rx::Completion<AnyError>::finished());
    // Success swaps the form for the thanks: the box closes and the error left by the first
    // attempt is cleared.
    EXPECT_TRUE(store.showThankyou.get());
    EXPECT_FALSE(store.showOtherReasonInput.get());
    EXPECT_TRUE(store.submitError.get().isEmpty());
}

TEST(FeedbackStore, AFailedSendReadsAsTheAppsOwnTextNotTheTransportsOrTheBackends) {
    struct Case {
        const char* name;
        AnyError failure;
        const char* key;
    };
    // Carries a sentence from the backend, so the checks below can tell whether it leaks into the
    // shown text.
    StatusCodeError refused{400, QStringLiteral("Bad Request"), QStringLiteral("score must be 0, 5 or 10")};
    const Case cases[] = {
        {"offline",
         AnyError(net::UrlError(net::UrlError::Kind::notConnectedToInternet,
                                QStringLiteral("The Internet connection appears to be offline."))),
         "error_no_network_detected_heading"},
        {"400", AnyError(APIError::statusCodeError(refused)), "error_generic_message"},
        {"timeout", AnyError(net::UrlError(net::UrlError::Kind::timedOut, QStringLiteral("timed out"))),
         "error_generic_message"},
    };
    for (const Case& c : cases) {
        FakeFeedback backend;
        FeedbackReasonSubmissionViewStore store(kReasons, &backend);
        // The shortest way to a send, as it needs neither a reason nor a text.
        store.submitPerfect();
        ASSERT_EQ(backend.calls.size(), 1u) << c.name;
        backend.calls[0].answer.complete(rx::Completion<AnyError>::failed(c.failure));
        const QString shown = store.submitError.get();
        EXPECT_EQ(shown, LocalizedString::lookup(QString::fromLatin1(c.key))) << c.name;
        // The comparison above accepts whatever the lookup returns, so the text itself is checked
        // as well.
        EXPECT_FALSE(shown.contains(QStringLiteral("LOC_ERR"))) << c.name;
        EXPECT_FALSE(shown.contains(QStringLiteral("URLError")) ||
                     shown.contains(QStringLiteral("score must")))
            << c.name;
        EXPECT_FALSE(store.showThankyou.get()) << c.name;
    }
}

TEST(FeedbackStore, PerfectSendsTenWithNoReasonOrComment) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store(kReasons, &backend);
    // Reasons are configured but none is chosen, and the send goes out all the same.
    store.submitPerfect();
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 10);
    EXPECT_EQ(backend.calls[0].code, QString());
    EXPECT_EQ(backend.calls[0].comment, QString());
}
