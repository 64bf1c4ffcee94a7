/*
 * Checks the operators that handle failures, retry and catchError, and those that let several
 * subscribers use one upstream, share and startAndReplay. Tests subscribe through Outcome, which
 * records values and endings, and several count how often a Deferred closure runs, which is once
 * per upstream subscription. A PassthroughSubject lets a test choose when values and completions
 * arrive, while Just and Fail answer during the subscription itself.
 */
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace orvel::rx;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Failing = AnyPublisher<int, std::string>;

// Subscribes on construction and records what arrives. The handlers capture this, so an Outcome
// must stay where it was built; the tests that need to end one early construct it in place inside
// an optional.
struct Outcome {
    std::vector<int> values;
    std::vector<std::string> ends; // "finished" or the error
    // Declared last, so it is destroyed first and the subscription ends before the vectors its
    // handlers write to.
    AnyCancellable token;

    explicit Outcome(const Failing& publisher) {
        // A synchronous publisher calls the handlers before token is assigned, which works because
        // both vectors are already constructed.
        token = publisher.sink(
            [this](Completion<std::string> c) { ends.push_back(c.isFinished() ? "finished" : c.error()); },
            [this](int v) { values.push_back(v); });
    }
};

TEST(Retry, resubscribesExactlyNTimesThenDeliversTheLastFailure) {
    struct Case {
        int retries;
        int failuresBeforeSuccess;
        int expectedAttempts;
        std::vector<int> expectedValues;
        std::vector<std::string> expectedEnds;
    };
    // Attempts are the first try plus the retries used. Three retries against lasting failure make
    // 1 + 3 = 4 attempts and deliver the fourth error; with only two failures the third attempt
    // succeeds and one retry stays unused.
    const Case cases[] = {
        {0, 100, 1, {}, {"failure 1"}},
        {1, 100, 2, {}, {"failure 2"}},
        {3, 100, 4, {}, {"failure 4"}},
        {3, 2, 3, {3}, {"finished"}},
    };
    for (const auto& c : cases) {
        int attempts = 0;
        auto request = Deferred([&] {
            ++attempts;
            // Both the error text and the value carry the attempt number, so the outcome shows
            // which attempt got through.
            return attempts <= c.failuresBeforeSuccess ? Fail<int>("failure " + std::to_string(attempts))
                                                       : Just<std::string>(attempts);
        });
        Outcome outcome(request.retry(c.retries));
        EXPECT_EQ(attempts, c.expectedAttempts) << "retry(" << c.retries << ")";
        EXPECT_EQ(outcome.values, c.expectedValues);
        EXPECT_EQ(outcome.ends, c.expectedEnds);
    }
}

TEST(Retry, resubscribesAfterAnAsynchronousFailure) {
    int attempts = 0;
    std::vector<PassthroughSubject<int, std::string>> runs;
    // The retry runs the closure from inside runs[0].complete(). Without reserved room,
    // emplace_back could move the vector's elements while that subject is still executing.
    runs.reserve(4);
    auto request = Deferred([&] {
        ++attempts;
        runs.emplace_back();
        // Returns a copy, which must share its subscribers with the element in runs, because the
        // test sends through that element.
        return runs.back(); // a subject is a publisher too
    });
    Outcome outcome(request.retry(1));
    runs[0].send(1);
    runs[0].complete(Completion<std::string>::failed("reset"));
    ASSERT_EQ(attempts, 2);
    runs[1].send(2);
    runs[1].complete(Completion<std::string>::failed("reset again"));
    EXPECT_EQ(attempts, 2);
    // Value 1 was delivered before the first failure and is kept. That failure itself is absorbed
    // by the single retry, so only the second one reaches the subscriber.
    EXPECT_THAT(outcome.values, ElementsAre(1, 2));
    EXPECT_THAT(outcome.ends, ElementsAre("reset again"));
}

TEST(CatchError, replacesTheFailureWithTheFallbackPublisher) {
    PassthroughSubject<int, std::string> source;
    // The error is turned into a new publisher: "four" has 4 characters, so the fallback emits 4,
    // and its normal finish replaces the failure as the ending.
    auto recovered = source.catchError(
        [](const std::string& error) { return Just<std::string>(static_cast<int>(error.size())); });
    Outcome outcome(recovered);
    source.send(1);
    source.complete(Completion<std::string>::failed("four"));
    EXPECT_THAT(outcome.values, ElementsAre(1, 4));
    EXPECT_THAT(outcome.ends, ElementsAre("finished"));
}

TEST(Share, multicastsOneUpstreamSubscriptionAndDisconnectsWhenTheLastSubscriberLeaves) {
    int subscriptions = 0;
    int cancels = 0;
    PassthroughSubject<int, std::string> upstream;
    auto shared = Deferred([&] {
                      ++subscriptions;
                      // The cancel counter sits between the subject and share(), so it counts
                      // cancellations of the shared connection, not of single subscribers.
                      return upstream.handleEvents({.receiveCancel = [&] { ++cancels; }});
                  }).share();

    std::optional<Outcome> first(std::in_place, shared);
    std::optional<Outcome> second(std::in_place, shared);
    upstream.send(1);
    EXPECT_EQ(subscriptions, 1);
    EXPECT_THAT(first->values, ElementsAre(1));
    EXPECT_THAT(second->values, ElementsAre(1));

    first.reset();
    // One subscriber is left, so the connection must stay open until the second reset.
    EXPECT_EQ(cancels, 0);
    second.reset();
    EXPECT_EQ(cancels, 1);

    Outcome third(shared); // connects again
    upstream.send(2);
    upstream.complete(Completion<std::string>::failed("done"));
    EXPECT_EQ(subscriptions, 2);
    EXPECT_THAT(third.values, ElementsAre(2));
    Outcome late(shared);
    EXPECT_THAT(late.ends, ElementsAre("done")) << "after the upstream ended, only the completion";
}

TEST(Share, keepsWorkingWhenTheSharedPublisherItselfIsDropped) {
    PassthroughSubject<int, std::string> upstream;
    std::optional<Outcome> outcome;
    {
        // The publisher dies at the closing brace, so the subscription held in outcome must keep
        // the upstream connection alive by itself.
        auto shared = upstream.eraseToAnyPublisher().share();
        outcome.emplace(shared);
    }
    upstream.send(5);
    EXPECT_THAT(outcome->values, ElementsAre(5));
}

TEST(StartAndReplay, startsOnceAtCallTimeAndReplaysTheOutcomeToLateSubscribers) {
    int requests = 0;
    PassthroughSubject<int, std::string> answer;
    // startAndReplay subscribes right here, which runs the closure once. Later subscribers get the
    // stored outcome and must not run it again.
    auto post = Deferred([&] {
                    ++requests;
                    return answer.eraseToAnyPublisher();
                }).startAndReplay();
    EXPECT_EQ(requests, 1) << "the request starts even though nobody subscribed";

    Outcome before(post);
    answer.send(201);
    answer.complete(Completion<std::string>::finished());
    // Subscribes after the completion, so its 201 and its finish can come only from the replay.
    Outcome after(post);

    EXPECT_EQ(requests, 1);
    EXPECT_THAT(before.values, ElementsAre(201));
    EXPECT_THAT(before.ends, ElementsAre("finished"));
    EXPECT_THAT(after.values, ElementsAre(201));
    EXPECT_THAT(after.ends, ElementsAre("finished"));
}

TEST(StartAndReplay, replaysAFailureAndAnUnsubscribedSynchronousOutcome) {
    int requests = 0;
    auto post = Deferred([&] {
                    ++requests;
                    // Fails during startAndReplay itself, before either Outcome exists, so both
                    // must read the stored failure.
                    return Fail<int>(std::string("badData"));
                }).startAndReplay();
    Outcome first(post);
    Outcome second(post);
    EXPECT_EQ(requests, 1);
    EXPECT_THAT(first.ends, ElementsAre("badData"));
    EXPECT_THAT(second.ends, ElementsAre("badData"));
}

TEST(StartAndReplay, cancellingOneSubscriberLeavesTheRequestRunning) {
    PassthroughSubject<int, std::string> answer;
    auto post = answer.eraseToAnyPublisher().startAndReplay();
    std::optional<Outcome> leaving(std::in_place, post);
    Outcome staying(post);
    // Drops one subscriber while the answer is still outstanding. The upstream subscription
    // belongs to the replay, not to this subscriber, so the other one still receives 1.
    leaving.reset();
    answer.send(1);
    EXPECT_THAT(staying.values, ElementsAre(1));
}

} // namespace
