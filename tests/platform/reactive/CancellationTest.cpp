// Qt first: the reactive headers must not collide with Qt's keyword macros (emit, signals, ...).
#include <QObject>

#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvel::rx;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A store in miniature: its pipelines hop to the scheduler, debounce, poll on a timer and wait on
// a request, all kept in its cancellables.
class Store : public QObject {
public:
    // Connects four pipelines and keeps their tokens in m_cancellables, so their lifetime is that
    // of the store. The log is held by reference and must outlive the store.
    Store(Scheduler& scheduler, PassthroughSubject<std::string>& text, AnyPublisher<int, std::string> request,
          std::vector<std::string>& log)
        : m_log(log) {
        text.receiveOn(scheduler)
            .sink(weakly(this, [](Store& self, const std::string& t) { self.m_log.push_back("hop " + t); }))
            .store(m_cancellables);
        text.debounce(500ms, scheduler)
            .sink(
                weakly(this, [](Store& self, const std::string& t) { self.m_log.push_back("search " + t); }))
            .store(m_cancellables);
        timerPublisher(30s, scheduler)
            .sink(weakly(this, [](Store& self, Scheduler::TimePoint) { self.m_log.push_back("poll"); }))
            .store(m_cancellables);
        // These handlers capture this directly, without the weakly() guard used above, so they
        // depend on the token being cancelled when the store is destroyed.
        request.delay(1s, scheduler)
            .sink([this](Completion<std::string>) { m_log.push_back("request ended"); },
                  [this](int v) { m_log.push_back("answer " + std::to_string(v)); })
            .store(m_cancellables);
    }

private:
    std::vector<std::string>& m_log;
    // Members are destroyed before the QObject base, so the pipelines are cancelled while the base
    // part of the store is still intact.
    CancellableSet m_cancellables;
};

TEST(Cancellation, releasingTheOwnerCancelsPipelinesTimersAndQueuedDeliveries) {
    VirtualScheduler scheduler;
    PassthroughSubject<std::string> text;
    PassthroughSubject<int, std::string> answer;
    std::vector<std::string> log;
    auto store = std::make_unique<Store>(scheduler, text, answer.eraseToAnyPublisher(), log);

    text.send("a"); // a hop is queued, a debounce timer runs
    answer.send(1); // a delayed answer is queued
    // Entries appear in order of due time: the hop at once, the search after 500 ms, the answer
    // after 1 s and the first poll at 30 s.
    scheduler.advanceBy(30s);
    EXPECT_THAT(log, ElementsAre("hop a", "search a", "answer 1", "poll"));
    log.clear();

    // Time does not advance before the reset, so a hop, a debounce and a delayed answer are all
    // outstanding. The reset must remove work already queued, not merely stop new work.
    text.send("b");
    answer.send(2);
    store.reset(); // the card closed
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "timers and queued deliveries are gone";
    text.send("c");
    answer.complete(Completion<std::string>::finished());
    // Ten minutes span 20 timer periods, so a surviving timer would show in the log. The
    // completion sent above must not produce "request ended" either.
    scheduler.advanceBy(10min);
    EXPECT_THAT(log, IsEmpty());
}

TEST(Cancellation, aQueuedDeliveryIsDroppedWhenItsTokenIsCancelledBeforeItRuns) {
    VirtualScheduler scheduler;
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    AnyCancellable token = subject.receiveOn(scheduler).sink([&](int v) { seen.push_back(v); });
    // receiveOn queues the value on the scheduler instead of calling the sink, which leaves room
    // to cancel between sending and delivery.
    subject.send(1);
    token.cancel();
    scheduler.runPending();
    EXPECT_THAT(seen, IsEmpty());
}

TEST(Cancellation, replacingASingleTokenCancelsTheRunningRequest) {
    PassthroughSubject<int, std::string> first, second;
    std::vector<std::string> log;
    AnyCancellable fetch =
        first.handleEvents({.receiveCancel = [&] { log.push_back("first cancelled"); }}).sink([&](int v) {
            log.push_back("first " + std::to_string(v));
        });
    // Assigning over the token cancels the old subscription, which logs the cancel at once. The
    // later first.send(1) then finds no subscriber, so no "first 1" appears.
    fetch = second.sink([&](int v) { log.push_back("second " + std::to_string(v)); });
    first.send(1);
    second.send(2);
    EXPECT_THAT(log, ElementsAre("first cancelled", "second 2"));
}

TEST(Cancellation, weaklyHandlersDoNothingOnceTheOwnerIsGone) {
    auto owner = std::make_unique<QObject>();
    PassthroughSubject<int> subject;
    int calls = 0;
    auto token = subject.sink(weakly(owner.get(), [&](QObject&, int) { ++calls; }));
    subject.send(1);
    // The token is still active here, so the subject goes on delivering. It is the handler that
    // must notice the missing owner and skip the call, leaving calls at 1.
    owner.reset();
    subject.send(2);
    EXPECT_EQ(calls, 1);

    auto shared = std::make_shared<int>(0);
    // With a shared_ptr owner the handler gets the pointed-to int by reference, so one send raises
    // it from 0 to 1.
    auto sharedToken = subject.sink(weakly(shared, [](int& count, int) { ++count; }));
    subject.send(3);
    EXPECT_EQ(*shared, 1);
    std::weak_ptr<int> watch = shared;
    shared.reset();
    EXPECT_TRUE(watch.expired()) << "the handler does not keep its owner alive";
    // The owner is already destroyed and leaves no value to compare; the send must simply pass
    // over it.
    subject.send(4);
}

TEST(Cancellation, assignToAMemberHoldsTheObjectStrongly) {
    struct Keyboard {
        int rect = 0;
        // Doubles its argument so that a call to the setter can be told from a plain write to the
        // field.
        void setRect(int r) { rect = r * 2; }
    };
    PassthroughSubject<int> frames;
    auto keyboard = std::make_shared<Keyboard>();
    std::weak_ptr<Keyboard> watch = keyboard;
    auto token = frames.assign(&Keyboard::rect, keyboard);
    auto setterToken = frames.map([](int v) { return v + 1; }).assign(&Keyboard::setRect, keyboard);
    keyboard.reset();
    // Only the two pipelines keep the keyboard alive now. The first writes 4 to the field, then
    // the second maps 4 to 5 and the setter stores 10, so the final 10 also depends on delivery in
    // subscription order.
    frames.send(4);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->rect, 10);
    // Each pipeline holds its own reference, so both must be cancelled before the object can go.
    token.cancel();
    setterToken.cancel();
    EXPECT_TRUE(watch.expired());
}

TEST(CancellableSet, cancelAllKeepsTheEntriesAndClearRemovesThem) {
    PassthroughSubject<int> subject;
    int received = 0;
    CancellableSet set;
    // The token is a temporary; moving it into the set keeps the subscription alive beyond this
    // statement.
    subject.sink([&](int) { ++received; }).store(set);
    subject.sink([&](int) { ++received; }).store(set);
    subject.send(1);
    EXPECT_EQ(received, 2);

    set.cancelAll();
    subject.send(2);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(set.size(), 2u) << "reset cancels every element but keeps the set";

    set.clear();
    EXPECT_TRUE(set.empty());
}

TEST(CancellableSet, aCancelActionMayStoreIntoTheSameSet) {
    CancellableSet set;
    int cancelled = 0;
    // The outer action adds an entry while cancelAll() is working on the set. The set must cope
    // with growing at that moment and cancel the newcomer too, which gives 2 runs and 2 entries.
    AnyCancellable([&] {
        ++cancelled;
        AnyCancellable([&] { ++cancelled; }).store(set);
    }).store(set);
    set.cancelAll();
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(set.size(), 2u);

    // A plain vector can hold tokens as well. Clearing it destroys the token, and destruction
    // cancels it, taking the count from 2 to 3.
    std::vector<AnyCancellable> bag;
    AnyCancellable([&] { ++cancelled; }).store(bag);
    bag.clear();
    EXPECT_EQ(cancelled, 3);
}

} // namespace
