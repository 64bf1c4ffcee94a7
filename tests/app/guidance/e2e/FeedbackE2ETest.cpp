// End-of-trip feedback sent by the app's own backend client to a sample backend started in-process:
// every rating, with or without a reason, reaches the backend and brings up the thank-you.
#include "SampleBackendClient.h"

#include "app/common/Bundle.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// An upper limit only: the wait returns as soon as the submission has ended.
constexpr int kDeadlineMs = 30000;

struct FeedbackE2E : ::testing::Test {
    // Installs a main bundle with fixed flavour and version values before a test body creates its
    // client; TearDown takes it away again so it does not carry over into other tests.
    void SetUp() override {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    }
    void TearDown() override { Bundle::setMainForTesting(nullptr); }
};

} // namespace

// One backend serves all the cases, so each uses its own trip id to find its feedback again.
TEST_F(FeedbackE2E, EveryRatingReachesTheBackendAndThanks) {
    backend::test::RunningBackend backend(test::sampleBackendOptions());
    test::SampleBackendClient app(backend);
    struct Case {
        const char* trip;
        int rating; // -1: the top rating's own button
        const char* reason;
        std::string sent; // the stored body
    };
    const Case cases[] = {
        {"T-perfect", -1, "", R"({"code":"","comments":"","score":10})"},
        {"T-bad-no-reason", 0, "", R"({"code":"","comments":"","score":0})"},
        {"T-fine-reason", 5, "TOO_SLOW", R"({"code":"TOO_SLOW","comments":"","score":5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trip);
        app.userStore->mainRouteId = QString::fromLatin1(c.trip);
        // A new store for each case keeps a score or reason from leaking into the next.
        FeedbackReasonSubmissionViewStore store({{"TOO_SLOW", "Slow"}, {"OTHER", "Something else"}},
                                                app.manager.get());
        if (c.rating < 0) {
            store.submitPerfect();
        } else {
            store.setFeedbackScoreValue(c.rating);
            if (*c.reason)
                store.updateFocusReasonId(QString::fromLatin1(c.reason));
            store.submit();
        }
        // Waiting this way keeps the event loop running, which the reply needs in order to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isSubmitting.get(); }, kDeadlineMs));
        EXPECT_EQ(store.submitError.get(), QString());
        EXPECT_TRUE(store.showThankyou.get());
        const auto stored = backend.get(std::string("/test/feedback?routeId=") + c.trip).document["feedback"];
        // Stops before the index below if nothing was stored, and also catches a rating sent
        // twice.
        ASSERT_EQ(stored.size(), 1u);
        // Compares serialised text, so key order and spacing in the expected strings matter.
        EXPECT_EQ(stored[0]["body"].dump(), c.sent);
    }
}
