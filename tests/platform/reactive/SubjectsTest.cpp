#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace orvel::rx;
using ::testing::ElementsAre;

namespace {

TEST(PassthroughSubject, deliversSynchronouslyInSubscriptionOrderWithoutReplay) {
    PassthroughSubject<int> subject;
    subject.send(0); // nobody listens: lost
    std::vector<std::string> log;
    auto a = subject.sink([&](int v) { log.push_back("a" + std::to_string(v)); });
    auto b = subject.sink([&](int v) { log.push_back("b" + std::to_string(v)); });
    subject.send(1);
    EXPECT_THAT(log, ElementsAre("a1", "b1"));
    a.cancel();
    subject.send(2);
    EXPECT_THAT(log, ElementsAre("a1", "b1", "b2"));
}

TEST(PassthroughSubject, reEntrantSendIsDeliveredNestedAndSubscribersChangingDuringASendAreSafe) {
    PassthroughSubject<int> subject;
    std::vector<std::string> log;
    AnyCancellable late;
    AnyCancellable third;
    auto first = subject.sink([&](int v) {
        log.push_back("first" + std::to_string(v));
        if (v == 1) {
            subject.send(10); // nested: every subscriber gets 10 before the outer 1 carries on
            late = subject.sink([&](int w) { log.push_back("late" + std::to_string(w)); });
            third.cancel(); // cancelled mid-send: skipped for the rest of this send
        }
    });
    auto second = subject.sink([&](int v) { log.push_back("second" + std::to_string(v)); });
    third = subject.sink([&](int v) { log.push_back("third" + std::to_string(v)); });

    subject.send(1);
    EXPECT_THAT(log, ElementsAre("first1", "first10", "second10", "third10", "second1"));
    log.clear();
    subject.send(2);
    EXPECT_THAT(log, ElementsAre("first2", "second2", "late2"));
}

TEST(PassthroughSubject, aHandlerMayCancelItselfOrDropTheSubject) {
    std::optional<PassthroughSubject<int>> subject(std::in_place);
    std::vector<int> seen;
    AnyCancellable self;
    self = subject->sink([&](int v) {
        seen.push_back(v);
        self.cancel();
        subject.reset(); // the last handle goes away during its own send
    });
    subject->send(1);
    EXPECT_THAT(seen, ElementsAre(1));
}

TEST(PassthroughSubject, completionEndsTheSubjectAndReachesLateSubscribers) {
    PassthroughSubject<int, std::string> subject;
    std::vector<std::string> log;
    auto early = subject.sink([&](Completion<std::string> c) { log.push_back("early:" + c.error()); },
                              [&](int v) { log.push_back(std::to_string(v)); });
    subject.complete(Completion<std::string>::failed("boom"));
    subject.send(3);
    auto late = subject.sink([&](Completion<std::string> c) { log.push_back("late:" + c.error()); },
                             [&](int v) { log.push_back(std::to_string(v)); });
    EXPECT_THAT(log, ElementsAre("early:boom", "late:boom"));
}

TEST(PassthroughSubject, unitSubjectSendsWithoutAValue) {
    PassthroughSubject<orvel::Unit> dismiss;
    int count = 0;
    auto token = dismiss.sink([&](orvel::Unit) { ++count; });
    dismiss.send();
    dismiss.send();
    EXPECT_EQ(count, 2);
}

TEST(CurrentValueSubject, replaysTheCurrentValueToEachNewSubscriber) {
    CurrentValueSubject<std::optional<std::string>> error(std::nullopt);
    error.send("stale");
    std::vector<std::optional<std::string>> seen;
    auto first = error.sink([&](const auto& v) { seen.push_back(v); });
    auto second = error.sink([&](const auto& v) { seen.push_back(v); });
    EXPECT_THAT(seen, ElementsAre("stale", "stale"));
    EXPECT_EQ(error.value(), "stale");
}

TEST(CurrentValueSubject, storesBeforeDeliveringAndAllowsAReEntrantReset) {
    // A counter whose own subscriber resets it to 0 when the attempt cannot start.
    CurrentValueSubject<int> reRoute(0);
    std::vector<int> owner;
    std::vector<int> observer;
    std::vector<int> valueSeenByOwner;
    auto ownerToken = reRoute.sink([&](int v) {
        owner.push_back(v);
        valueSeenByOwner.push_back(reRoute.value());
        if (v > 0)
            reRoute.send(0);
    });
    auto observerToken = reRoute.sink([&](int v) { observer.push_back(v); });

    reRoute.send(reRoute.value() + 1);

    EXPECT_EQ(reRoute.value(), 0);
    EXPECT_THAT(owner, ElementsAre(0, 1, 0));
    EXPECT_THAT(valueSeenByOwner, ElementsAre(0, 1, 0)) << "the value is stored before delivery";
    // The nested reset reaches the later subscriber first; the outer value follows.
    EXPECT_THAT(observer, ElementsAre(0, 0, 1));
}

TEST(CurrentValueSubject, aSubscriberAddedInsideAHandlerGetsTheNewValueOnce) {
    CurrentValueSubject<int> subject(0);
    std::vector<int> late;
    AnyCancellable lateToken;
    auto first = subject.sink([&](int v) {
        if (v == 1 && !lateToken)
            lateToken = subject.sink([&](int w) { late.push_back(w); });
    });
    subject.send(1);
    subject.send(2);
    EXPECT_THAT(late, ElementsAre(1, 2));
}

TEST(CurrentValueSubject, aSendMadeByTheFirstHandlerReachesTheNewSubscriber) {
    // The subscriber is registered before its first value goes out, so a reset made while
    // handling that value reaches it too.
    CurrentValueSubject<int> attempts(3);
    std::vector<int> seen;
    auto token = attempts.sink([&](int v) {
        seen.push_back(v);
        if (v > 0)
            attempts.send(0);
    });
    EXPECT_THAT(seen, ElementsAre(3, 0));
    EXPECT_EQ(attempts.value(), 0);
}

TEST(CurrentValueSubject, completionReachesLateSubscribersWithoutTheValue) {
    CurrentValueSubject<int, std::string> subject(1);
    std::vector<std::string> log;
    auto sinkInto = [&](const std::string& name) {
        return subject.sink(
            [&log, name](Completion<std::string> c) { log.push_back(name + ":" + c.error()); },
            [&log, name](int v) { log.push_back(name + std::to_string(v)); });
    };
    auto early = sinkInto("early");
    subject.complete(Completion<std::string>::failed("boom"));
    subject.send(2);
    subject.complete(Completion<std::string>::failed("again"));
    auto late = sinkInto("late");
    EXPECT_THAT(log, ElementsAre("early1", "early:boom", "late:boom"));
    EXPECT_EQ(subject.value(), 1);
}

TEST(Subjects, subscriptionsDoNotKeepTheSubjectAliveAndOutliveItSafely) {
    std::vector<int> seen;
    std::optional<PassthroughSubject<int>> passthrough(std::in_place);
    std::optional<CurrentValueSubject<int>> current(std::in_place, 5);
    AnyPublisher<int, Never> passthroughPublisher = *passthrough;
    AnyPublisher<int, Never> currentPublisher = *current;
    auto a = passthroughPublisher.sink([&](int v) { seen.push_back(v); });
    auto b = currentPublisher.sink([&](int v) { seen.push_back(v); });
    passthrough->send(1);
    current->send(2);
    passthrough.reset();
    current.reset();

    // Subscribing to a subject that is gone gives nothing; cancelling afterwards is harmless.
    auto c = passthroughPublisher.sink([&](int v) { seen.push_back(v); });
    auto d = currentPublisher.sink([&](int v) { seen.push_back(v); });
    a.cancel();
    b.cancel();
    EXPECT_THAT(seen, ElementsAre(5, 1, 2));
}

// Removals made in a nested send wait for the outermost send to end: the outer round still reaches
// every later subscriber once, in order.
TEST(PassthroughSubject, removalsInANestedSendLeaveTheOuterRoundInOrder) {
    PassthroughSubject<int> subject;
    std::vector<std::string> log;
    AnyCancellable a, b, c, d;
    a = subject.sink([&](int v) {
        log.push_back("a" + std::to_string(v));
        if (v == 1)
            subject.send(2);
    });
    b = subject.sink([&](int v) {
        log.push_back("b" + std::to_string(v));
        if (v == 2) {
            a.cancel();
            c.cancel();
        }
    });
    c = subject.sink([&](int v) { log.push_back("c" + std::to_string(v)); });
    d = subject.sink([&](int v) { log.push_back("d" + std::to_string(v)); });

    subject.send(1);
    EXPECT_THAT(log, ElementsAre("a1", "a2", "b2", "d2", "b1", "d1"));
    log.clear();
    subject.send(3);
    EXPECT_THAT(log, ElementsAre("b3", "d3"));
}

// Subscribing many times from a handler moves the list's storage while it is being delivered.
TEST(PassthroughSubject, subscribersAddedInBulkDuringASendWaitForTheNextOne) {
    PassthroughSubject<int> subject;
    std::vector<std::string> log;
    std::vector<AnyCancellable> added;
    auto first = subject.sink([&](int v) {
        log.push_back("first" + std::to_string(v));
        if (v == 1)
            for (int i = 0; i < 40; ++i)
                added.push_back(subject.sink([&, i](int w) {
                    if (i == 0 || i == 39)
                        log.push_back("added" + std::to_string(i) + "-" + std::to_string(w));
                }));
    });
    auto second = subject.sink([&](int v) { log.push_back("second" + std::to_string(v)); });
    subject.send(1);
    EXPECT_THAT(log, ElementsAre("first1", "second1"));
    log.clear();
    subject.send(2);
    EXPECT_THAT(log, ElementsAre("first2", "second2", "added0-2", "added39-2"));
}

// A handler that completes the subject ends the round it runs in: every subscriber, those after it
// included, receives the completion at once and no value after it.
TEST(PassthroughSubject, aCompletionDuringASendEndsTheRoundForEveryLaterSubscriber) {
    PassthroughSubject<int, std::string> subject;
    std::vector<std::string> log;
    auto sinkNamed = [&](const std::string& name) {
        return subject.sink([&, name](Completion<std::string> c) { log.push_back(name + ":" + c.error()); },
                            [&, name](int v) {
                                log.push_back(name + std::to_string(v));
                                if (name == "b")
                                    subject.complete(Completion<std::string>::failed("stop"));
                            });
    };
    auto a = sinkNamed("a");
    auto b = sinkNamed("b");
    auto c = sinkNamed("c");
    auto d = sinkNamed("d");
    subject.send(1);
    EXPECT_THAT(log, ElementsAre("a1", "b1", "a:stop", "b:stop", "c:stop", "d:stop"));
    log.clear();
    subject.send(2);
    auto late = sinkNamed("late");
    EXPECT_THAT(log, ElementsAre("late:stop"));
}

// Sets a flag when destroyed: shows when a handler's captures are released.
struct ReleaseFlag {
    explicit ReleaseFlag(bool& released)
        : released(released) {}
    ReleaseFlag(const ReleaseFlag&) = delete;
    ReleaseFlag& operator=(const ReleaseFlag&) = delete;
    ~ReleaseFlag() { released = true; }
    bool& released;
};

// A handler that drops every handle of what delivers to it (its token, the subject, the function
// holding its subscriber) keeps its captures until it returns; they are released right after.
TEST(Subjects, aHandlerDroppingEveryHandleRunsToItsEndAndIsReleasedAfter) {
    bool subjectCaseReleased = false;
    bool duringSubjectCase = true;
    {
        std::optional<PassthroughSubject<int>> subject(std::in_place);
        std::vector<int> later;
        AnyCancellable token;
        token = subject->sink([&, flag = std::make_shared<ReleaseFlag>(subjectCaseReleased)](int) {
            token.cancel();
            subject.reset();
            duringSubjectCase = subjectCaseReleased;
        });
        auto next = subject->sink([&](int v) { later.push_back(v); });
        subject->send(7);
        EXPECT_FALSE(duringSubjectCase);
        EXPECT_TRUE(subjectCaseReleased);
        EXPECT_THAT(later, ElementsAre(7)); // the rest of the round is still delivered
    }

    bool pipelineCaseReleased = false;
    bool duringPipelineCase = true;
    std::function<void(int)> push; // after the token, the only holder of the source's subscriber
    auto source = AnyPublisher<int, Never>::create([&](Subscriber<int, Never> subscriber) {
        push = [subscriber](int v) { subscriber.send(v); };
        return AnyCancellable();
    });
    AnyCancellable token;
    token = source.map([](int v) { return v + 1; })
                .sink([&, flag = std::make_shared<ReleaseFlag>(pipelineCaseReleased)](int) {
                    token.cancel();
                    push = nullptr; // destroys the function running this very delivery
                    duringPipelineCase = pipelineCaseReleased;
                });
    push(1);
    EXPECT_FALSE(duringPipelineCase);
    EXPECT_TRUE(pipelineCaseReleased);
}

} // namespace
