#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"

#include <gmock/gmock.h>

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

} // namespace
