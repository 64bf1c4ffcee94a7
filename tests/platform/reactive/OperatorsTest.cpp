/*
 * Feeds the reactive operators and ready-made sources by hand and compares what comes out with a
 * written list. A typical test builds a pipeline, subscribes a Recorder, and only then sends
 * values and completions. Delivery is synchronous, so an expectation can stand right after a send,
 * with no event loop or waiting. Passthrough subjects do not replay, so their Recorder has to
 * exist before the first send, while Published and sources such as Just deliver already during the
 * Recorder's construction.
 */
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Sources.h"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace orvel::rx;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct DecodeError {
    std::string reason;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// Records everything a publisher delivers.
template <class T, class E>
struct Recorder {
    std::vector<T> values;
    std::vector<Completion<E>> completions;
    // Holds the subscription. As the last member it is destroyed first, so the subscription ends
    // while the vectors its handlers write to still exist.
    AnyCancellable token;

    // The handlers capture this, so a Recorder must stay where it was built: a copy or move would
    // leave them writing to the old object. A synchronous source calls them before sink returns,
    // which works because all members are already constructed when the body runs.
    explicit Recorder(const AnyPublisher<T, E>& publisher) {
        token = publisher.sink([this](Completion<E> c) { completions.push_back(std::move(c)); },
                               [this](const T& v) { values.push_back(v); });
    }
    // Requires exactly one completion, so a second one fails the check just as a missing one does.
    bool finished() const { return completions.size() == 1 && completions[0].isFinished(); }
    // Looks at isFinished first, so error() is read only from a completion that carries one.
    bool failedWith(const E& error) const {
        return completions.size() == 1 && !completions[0].isFinished() && completions[0].error() == error;
    }
};

TEST(Operators, mapFilterAndCompactMapTransformSynchronously) {
    PassthroughSubject<int> numbers;
    // The filter tests the source value, before doubling: of 4, -1, 9, 2 only 4 and 2 pass, giving
    // 8 and 4.
    Recorder doubledEvens(numbers.filter([](int v) { return v % 2 == 0; }).map([](int v) { return v * 2; }));
    // Returning nullopt drops the value, so -1 leaves no gap in the results: 4, 9 and 2 give 2.0,
    // 3.0 and the root of 2.
    Recorder roots(numbers.compactMap([](int v) -> std::optional<double> {
        return v >= 0 ? std::optional<double>(std::sqrt(v)) : std::nullopt;
    }));
    for (int v : {4, -1, 9, 2})
        numbers.send(v);
    EXPECT_THAT(doubledEvens.values, ElementsAre(8, 4));
    EXPECT_THAT(roots.values, ElementsAre(2.0, 3.0, std::sqrt(2.0)));
}

TEST(Operators, tryMapFailsThePipelineWithTheReturnedError) {
    PassthroughSubject<std::string> raw;
    auto decoded = raw.tryMap([](const std::string& text) {
        using R = orvel::Result<int, DecodeError>;
        return text.empty() ? R::failure(DecodeError{"empty"}) : R::success(static_cast<int>(text.size()));
    });
    // The subject itself cannot fail. The pipeline's failure type comes from the error type of the
    // Result that the function returns.
    static_assert(std::is_same_v<decltype(decoded), AnyPublisher<int, DecodeError>>);
    Recorder rec(decoded);
    raw.send("abc");
    // The failure ends the pipeline, so "later" is never recorded although it would map to 5. Only
    // the 3 from "abc" stays.
    raw.send("");
    raw.send("later");
    EXPECT_THAT(rec.values, ElementsAre(3));
    EXPECT_TRUE(rec.failedWith(DecodeError{"empty"}));
}

TEST(Operators, removeDuplicatesComparesWithTheLastValueThatPassed) {
    PassthroughSubject<int> subject;
    Recorder plain(subject.removeDuplicates());
    // "Close enough" is not transitive: comparing with the last value seen would drop 2 (close to
    // 1); comparing with the last value passed (0) lets it through.
    Recorder close(subject.removeDuplicates([](int last, int v) { return std::abs(last - v) <= 1; }));
    // Trace for the tolerant comparison: 0 passes, the second 0 and 1 are within 1 of it and drop,
    // 2 passes, the next 2 and 3 drop, and 4 passes because it is 2 away from the last passed
    // value.
    for (int v : {0, 0, 1, 2, 2, 3, 4})
        subject.send(v);
    EXPECT_THAT(plain.values, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_THAT(close.values, ElementsAre(0, 2, 4));
}

TEST(Operators, dropFirstSkipsThePublishedValueCurrentAtSubscription) {
    Published<std::string> text("current");
    // Subscribing delivers "current" at once, and dropFirst uses up its one skip on it, so only
    // later assignments are recorded.
    Recorder changes(text.publisher().dropFirst());
    text = "typed";
    EXPECT_THAT(changes.values, ElementsAre("typed"));
    // The property holds "typed" by now. The two skips are spent on that replay and on "a", so "b"
    // is the first value through.
    Recorder skipTwo(text.publisher().dropFirst(2));
    text = "a";
    text = "b";
    EXPECT_THAT(skipTwo.values, ElementsAre("b"));
}

TEST(Operators, scanAndPairingStartFreshForEachSubscription) {
    Published<int> value(5);
    // The seed is not emitted by itself: the first output is 100 + 5 = 105, then 111 and 117.
    Recorder sums(value.publisher().scan(100, [](int acc, int v) { return acc + v; }));
    Recorder previous(value.publisher().withPrevious());
    // Unlike withPrevious, this has no optional for the first value, which is paired with itself
    // as (5, 5).
    Recorder oldNew(value.publisher().oldAndNew());
    value = 6;
    // Assigning an equal value still publishes, which is why 6 is added twice and the pair (6, 6)
    // appears.
    value = 6;
    using P = std::pair<std::optional<int>, int>;
    EXPECT_THAT(sums.values, ElementsAre(105, 111, 117));
    EXPECT_THAT(previous.values, ElementsAre(P{std::nullopt, 5}, P{5, 6}, P{6, 6}));
    EXPECT_THAT(oldNew.values, ElementsAre(std::pair(5, 5), std::pair(5, 6), std::pair(6, 6)));

    // The history belongs to the subscription, not the property: this one starts with no previous
    // value although 5 and 6 have already gone by.
    Recorder second(value.publisher().withPrevious());
    EXPECT_THAT(second.values, ElementsAre(P{std::nullopt, 6}));
}

TEST(Operators, combineLatestWaitsForEveryInputThenEmitsOnEachValue) {
    PassthroughSubject<int> a;
    PassthroughSubject<std::string> b;
    Recorder combined(a.combineLatest(b.eraseToAnyPublisher()));
    a.send(1);
    // Replaces 1 as the latest value of a, so the first tuple holds 2 and the 1 never shows up.
    a.send(2);
    EXPECT_THAT(combined.values, IsEmpty());
    b.send("x");
    a.send(3);
    b.send("y");
    EXPECT_THAT(combined.values, ElementsAre(std::tuple(2, std::string("x")), std::tuple(3, std::string("x")),
                                             std::tuple(3, std::string("y"))));

    a.complete(Completion<Never>::finished());
    b.send("z"); // one input finished: the others still count
    EXPECT_TRUE(combined.completions.empty());
    b.complete(Completion<Never>::finished());
    EXPECT_TRUE(combined.finished());
}

TEST(Operators, combineLatestOfPublishedValuesEmitsOnceAtSubscription) {
    Published<bool> ready(true), signedIn(false), onboarding(false), walkthrough(true);
    // Each property replays its value when subscribed, but no tuple can be built until the fourth
    // has delivered, so four initial values give one tuple.
    auto all = combineLatest(ready.publisher(), signedIn.publisher(), onboarding.publisher(),
                             walkthrough.publisher());
    Recorder rec(all);
    EXPECT_THAT(rec.values, ElementsAre(std::tuple(true, false, false, true)));
    signedIn = true;
    EXPECT_EQ(rec.values.size(), 2u);
    EXPECT_EQ(rec.values.back(), std::tuple(true, true, false, true));
}

TEST(Operators, combineLatestFailsOnTheFirstFailureAndCancelsTheOtherInputs) {
    PassthroughSubject<int, DecodeError> a;
    int cancels = 0;
    PassthroughSubject<int, DecodeError> b;
    // Sits between b and combineLatest, so it counts the cancel that the operator itself sends to
    // this input.
    auto watchedB = b.handleEvents({.receiveCancel = [&] { ++cancels; }});
    Recorder rec(a.combineLatest(watchedB));
    a.complete(Completion<DecodeError>::failed({"bad"}));
    EXPECT_TRUE(rec.failedWith(DecodeError{"bad"}));
    // The Recorder still holds its token here, so this cancel comes from the failure and not from
    // dropping the subscription.
    EXPECT_EQ(cancels, 1);
}

TEST(Operators, mergeInterleavesAndFinishesWhenAllInputsFinished) {
    PassthroughSubject<int> a, b;
    Recorder rec(a.merge(b));
    a.send(1);
    b.send(2);
    a.send(3);
    a.complete(Completion<Never>::finished());
    // A finished input does not close the merge: b still delivers, and completion waits for b as
    // well.
    b.send(4);
    EXPECT_TRUE(rec.completions.empty());
    b.complete(Completion<Never>::finished());
    EXPECT_THAT(rec.values, ElementsAre(1, 2, 3, 4));
    EXPECT_TRUE(rec.finished());
}

TEST(Operators, zipPairsValuesInOrderAndFinishesWhenAnInputRunsDry) {
    PassthroughSubject<int> a;
    PassthroughSubject<std::string> b;
    Recorder rec(zip(a.eraseToAnyPublisher(), b.eraseToAnyPublisher()));
    // Unlike combineLatest, zip keeps every unpaired value: 1, 2 and 3 wait in order, so "one"
    // meets 1 and "two" meets 2.
    a.send(1);
    a.send(2);
    a.send(3);
    b.send("one");
    b.send("two");
    EXPECT_THAT(rec.values,
                ElementsAre(std::tuple(1, std::string("one")), std::tuple(2, std::string("two"))));
    b.complete(Completion<Never>::finished()); // 3 can never be paired
    // a has not completed. It is enough that b is finished and has no values left waiting.
    EXPECT_TRUE(rec.finished());
}

TEST(Operators, flatMapForwardsEveryInnerPublisher) {
    PassthroughSubject<int> ids;
    std::vector<PassthroughSubject<std::string>> inners(2);
    // The returned subject is a copy, yet sends through inners reach it, so copies share one
    // subject. The vector keeps both alive for the whole test.
    Recorder rec(ids.flatMap([&](int id) { return inners[static_cast<std::size_t>(id)]; }));
    ids.send(0);
    ids.send(1);
    inners[1].send("b1");
    inners[0].send("a1");
    // Ends only the supply of new inner publishers. Those already running go on, and the result
    // finishes with the last of them.
    ids.complete(Completion<Never>::finished());
    inners[0].complete(Completion<Never>::finished());
    EXPECT_TRUE(rec.completions.empty()) << "an inner publisher is still running";
    inners[1].send("b2");
    inners[1].complete(Completion<Never>::finished());
    EXPECT_THAT(rec.values, ElementsAre("b1", "a1", "b2"));
    EXPECT_TRUE(rec.finished());
}

TEST(Operators, switchToLatestCancelsThePreviousInnerPublisher) {
    PassthroughSubject<AnyPublisher<std::string>> searches;
    PassthroughSubject<std::string> first, second;
    std::vector<std::string> cancelled;
    // Takes the name by value because the cancel handler runs long after this helper has returned.
    auto watch = [&](const PassthroughSubject<std::string>& s, std::string name) {
        return s.handleEvents({.receiveCancel = [&cancelled, name] { cancelled.push_back(name); }});
    };
    Recorder rec(searches.switchToLatest());
    searches.send(watch(first, "first"));
    first.send("old 1");
    searches.send(watch(second, "second"));
    EXPECT_THAT(cancelled, ElementsAre("first"));
    first.send("old 2"); // an answer of the older search never arrives
    second.send("new 1");
    EXPECT_THAT(rec.values, ElementsAre("old 1", "new 1"));

    // The outer stream has ended, but the current inner publisher can still deliver, so completion
    // needs both to finish.
    searches.complete(Completion<Never>::finished());
    EXPECT_TRUE(rec.completions.empty());
    second.complete(Completion<Never>::finished());
    EXPECT_TRUE(rec.finished());
}

TEST(Operators, handleEventsReportsCancelOnlyForARealCancel) {
    PassthroughSubject<int> subject;
    std::vector<std::string> log;
    auto watched = subject.handleEvents(
        {.receiveSubscription = [&] { log.push_back("subscribe"); },
         .receiveOutput = [&](int v) { log.push_back("out " + std::to_string(v)); },
         .receiveCompletion = [&](const Completion<Never>&) { log.push_back("completion"); },
         .receiveCancel = [&] { log.push_back("cancel"); }});
    {
        // Scoped in a block so that its token is dropped before the log is checked.
        Recorder finishing(watched);
        subject.send(1);
        subject.complete(Completion<Never>::finished());
    } // the token is dropped after completion: no cancel
    EXPECT_THAT(log, ElementsAre("subscribe", "out 1", "completion"));

    PassthroughSubject<int> other;
    log.clear();
    {
        // This subject never completes, so dropping the token at the end of the block ends a live
        // subscription and is reported as a cancel.
        Recorder cancelled(other.handleEvents({.receiveCancel = [&] { log.push_back("cancel"); }}));
    }
    EXPECT_THAT(log, ElementsAre("cancel"));
}

TEST(Operators, failureTypesCanBeSetAndMapped) {
    // Just(1) cannot fail. Setting a failure type changes only the publisher's type; its value and
    // finish come through as before.
    Recorder set(Just(1).setFailureType<DecodeError>());
    EXPECT_THAT(set.values, ElementsAre(1));
    EXPECT_TRUE(set.finished());

    // The failure type becomes that of size(), so the error "x" arrives as 1.
    Recorder mapped(
        Fail<int>(DecodeError{"x"}).mapError([](const DecodeError& e) { return e.reason.size(); }));
    EXPECT_TRUE(mapped.failedWith(1u));
}

TEST(Sources, justFailAndEmptyCompleteSynchronously) {
    Recorder just(Just<DecodeError>(std::string("token")));
    EXPECT_THAT(just.values, ElementsAre("token"));
    EXPECT_TRUE(just.finished());

    Recorder fail(Fail<int>(DecodeError{"invalidURL"}));
    EXPECT_THAT(fail.values, IsEmpty());
    EXPECT_TRUE(fail.failedWith(DecodeError{"invalidURL"}));

    Recorder empty(Empty<int>());
    EXPECT_TRUE(empty.finished());
    // With false the source neither delivers nor finishes. A default-constructed AnyPublisher,
    // below, stays open in the same way.
    Recorder never(Empty<int>(false));
    EXPECT_TRUE(never.completions.empty());
    Recorder defaulted(AnyPublisher<int>{});
    EXPECT_TRUE(defaulted.completions.empty());
}

TEST(Sources, deferredRunsItsBodyForEverySubscription) {
    int calls = 0;
    // The body reads calls when it runs, so the first subscriber gets 1 and the second gets 2 from
    // the same request.
    auto request = Deferred([&] {
        ++calls;
        return Just(calls);
    });
    EXPECT_EQ(calls, 0) << "lazy: nothing is sent until subscribed";
    Recorder first(request);
    Recorder second(request);
    EXPECT_EQ(calls, 2);
    EXPECT_THAT(first.values, ElementsAre(1));
    EXPECT_THAT(second.values, ElementsAre(2));
}

TEST(Sources, futureRunsAtCreationAndReplaysItsOneOutcome) {
    int runs = 0;
    std::function<void(orvel::Result<int, DecodeError>)> fulfil;
    // The body runs inside the constructor and only stores the promise, which lets the test choose
    // when the outcome arrives.
    auto future = Future<int, DecodeError>([&](auto promise) {
        ++runs;
        fulfil = promise;
    });
    EXPECT_EQ(runs, 1) << "eager: runs with no subscriber";

    Recorder early(future);
    // Built in place because a Recorder must not move once its handlers hold its address. Its
    // subscription is cancelled before the outcome exists.
    std::optional<Recorder<int, DecodeError>> cancelled(std::in_place, future);
    cancelled->token.cancel();
    fulfil(orvel::Result<int, DecodeError>::success(42));
    fulfil(orvel::Result<int, DecodeError>::success(43)); // ignored
    // Subscribes after the outcome is known and gets 42 and the finish at once, without a second
    // run of the body.
    Recorder late(future);

    EXPECT_EQ(runs, 1);
    EXPECT_THAT(early.values, ElementsAre(42));
    EXPECT_TRUE(early.finished());
    EXPECT_THAT(late.values, ElementsAre(42));
    EXPECT_TRUE(late.finished());
    EXPECT_THAT(cancelled->values, IsEmpty());
    EXPECT_TRUE(cancelled->completions.empty()) << "a cancelled subscription gets no completion";
}

} // namespace
