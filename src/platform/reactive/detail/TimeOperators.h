/*
 * Moves deliveries onto a scheduler and, for debounce and throttle, thins out the values.
 * receiveOn and delay share one path that queues a separate piece of work for each event. debounce
 * and throttle instead keep at most one waiting value and one timer per subscription. Completions
 * go through the scheduler too: the shared path queues them like values, debounce discards the
 * waiting value in their favour, and throttle delivers them after the waiting value.
 */
#pragma once

// Scheduler-driven operators of AnyPublisher. Included by AnyPublisher.h; include that instead.
//
// Pattern: the per-subscription state is owned by the token handed downstream; upstream handlers
// and scheduled work hold it weakly, so cancelling (dropping the token) frees it, cancels the
// pending scheduler work, and anything that still runs finds nothing to deliver to.
// The scheduler must outlive the pipelines that use it.

#include "../AnyPublisher.h"

#include <map>

namespace orvel::rx {

namespace detail {

// receiveOn and delay: every event is forwarded `delay` later on `scheduler`, in order.
template <class T, class E>
AnyPublisher<T, E> scheduledPublisher(AnyPublisher<T, E> upstream, Scheduler::Duration delay,
                                      Scheduler& scheduler) {
    struct State {
        explicit State(Subscriber<T, E> down)
            : down(std::move(down)) {}
        Subscriber<T, E> down;
        // Tokens of work that has been queued but not run, keyed by a running number so that each
        // piece can remove its own entry.
        std::map<std::uint64_t, AnyCancellable> pending;
        std::uint64_t nextId = 0;
        AnyCancellable upstream;
    };
    Scheduler* sched = &scheduler;
    return AnyPublisher<T, E>::create([upstream = std::move(upstream), delay, sched](Subscriber<T, E> down) {
        auto state = std::make_shared<State>(down);
        std::weak_ptr<State> weak = state;
        // Takes the delivery as a function of the state, so queued work holds no strong reference
        // to it and values and completions can share one path.
        auto enqueue = [weak, delay, sched](std::function<void(State&)> deliver) {
            auto s = weak.lock();
            if (!s)
                return;
            const std::uint64_t id = s->nextId++;
            auto work = [weak, id, deliver = std::move(deliver)] {
                if (auto s = weak.lock()) {
                    // The entry goes before delivery, so the map no longer lists this event when
                    // the downstream handler runs.
                    s->pending.erase(id);
                    deliver(*s);
                }
            };
            s->pending.emplace(id, delay > Scheduler::Duration::zero()
                                       ? sched->scheduleAfter(delay, std::move(work))
                                       : sched->schedule(std::move(work)));
        };
        // The value is copied into the queued work because the reference is only good for the
        // duration of this call.
        state->upstream = upstream.subscribe(Subscriber<T, E>(
            [enqueue](const T& value) { enqueue([value](State& s) { s.down.send(value); }); },
            [enqueue](Completion<E> completion) {
                enqueue([completion = std::move(completion)](State& s) { s.down.complete(completion); });
            }));
        return AnyCancellable([state] {
            state->upstream.cancel();
            // Moving the map out first means the state already shows an empty queue while the
            // tokens are being destroyed.
            auto pending = std::move(state->pending); // destroyed here: cancels the queued work
            state->pending.clear();
        });
    });
}

} // namespace detail

template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::receiveOn(Scheduler& scheduler) const {
    return detail::scheduledPublisher(*this, Scheduler::Duration::zero(), scheduler);
}

template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::delay(Scheduler::Duration interval, Scheduler& scheduler) const {
    // A negative interval counts as zero, which takes the plain schedule() path.
    return detail::scheduledPublisher(*this, std::max(interval, Scheduler::Duration::zero()), scheduler);
}

// Sends a value only after dueTime has passed with no newer one. With 300 ms and values at 0, 100
// and 200 ms, only the third goes out, at 500 ms.
template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::debounce(Scheduler::Duration dueTime, Scheduler& scheduler) const {
    struct State {
        explicit State(Subscriber<T, E> down)
            : down(std::move(down)) {}
        Subscriber<T, E> down;
        std::optional<T> pending;
        AnyCancellable timer;
        AnyCancellable upstream;
    };
    Scheduler* sched = &scheduler;
    return create([upstream = *this, dueTime, sched](Subscriber<T, E> down) {
        auto state = std::make_shared<State>(down);
        std::weak_ptr<State> weak = state;
        state->upstream = upstream.subscribe(Subscriber<T, E>(
            [weak, dueTime, sched](const T& value) {
                auto s = weak.lock();
                if (!s)
                    return;
                s->pending = value;
                // Replacing the token cancels the previous quiet-period timer.
                s->timer = sched->scheduleAfter(dueTime, [weak] {
                    auto s = weak.lock();
                    if (!s || !s->pending)
                        return;
                    // The slot is emptied before sending, so a value that arrives re-entrantly
                    // from the downstream handler is kept and gets its own timer.
                    T out = std::move(*s->pending);
                    s->pending.reset();
                    s->down.send(out);
                });
            },
            [weak, sched](Completion<E> completion) {
                auto s = weak.lock();
                if (!s)
                    return;
                // A value still in its quiet period is discarded. Assigning the timer below also
                // replaces that value's timer, so only the completion is delivered.
                s->pending.reset();
                s->timer = sched->schedule([weak, completion = std::move(completion)] {
                    if (auto s = weak.lock())
                        s->down.complete(completion);
                });
            }));
        return AnyCancellable([state] {
            state->upstream.cancel();
            state->timer.cancel();
        });
    });
}

// Spaces emissions at least an interval apart, with the first value scheduled at once. While a
// value waits for its turn, `latest` lets newer ones replace it; otherwise the waiting one stays
// and the newer ones are dropped.
template <class T, class E>
AnyPublisher<T, E> AnyPublisher<T, E>::throttle(Scheduler::Duration interval, Scheduler& scheduler,
                                                bool latest) const {
    struct State {
        explicit State(Subscriber<T, E> down)
            : down(std::move(down)) {}
        Subscriber<T, E> down;
        std::optional<T> pending;
        std::optional<Completion<E>> pendingCompletion;
        std::optional<Scheduler::TimePoint> lastEmission;
        AnyCancellable timer;
        AnyCancellable upstream;
    };
    Scheduler* sched = &scheduler;
    return create([upstream = *this, interval, sched, latest](Subscriber<T, E> down) {
        auto state = std::make_shared<State>(down);
        std::weak_ptr<State> weak = state;
        // Delivers whatever is waiting, the value before the completion.
        auto flush = [weak, sched] {
            auto s = weak.lock();
            if (!s)
                return;
            // The time is taken before sending, so a slow handler does not stretch the interval.
            // With a completion waiting no further emission follows, so no time is needed.
            if (s->pending && !s->pendingCompletion)
                s->lastEmission = sched->now();
            // Both slots are emptied before delivery, so a value sent re-entrantly finds nothing
            // waiting and schedules its own flush.
            auto value = std::exchange(s->pending, std::nullopt);
            auto completion = std::exchange(s->pendingCompletion, std::nullopt);
            if (value)
                s->down.send(*value);
            if (completion)
                s->down.complete(*completion);
        };
        state->upstream = upstream.subscribe(Subscriber<T, E>(
            [weak, sched, interval, latest, flush](const T& value) {
                auto s = weak.lock();
                if (!s)
                    return;
                // Something waiting means a flush is already scheduled, so no second timer is set.
                if (s->pending || s->pendingCompletion) {
                    if (latest)
                        s->pending = value;
                    return;
                }
                const auto now = sched->now();
                // With a 100 ms interval and the last emission at 1000, a value at 1030 is due at
                // 1100 and waits 70 ms, while one at 1250 is past 1100 and is scheduled at once.
                const auto at = s->lastEmission ? std::max(now, *s->lastEmission + interval) : now;
                s->pending = value;
                s->timer = at == now ? sched->schedule(flush) : sched->scheduleAfter(at - now, flush);
            },
            [weak, sched, flush](Completion<E> completion) {
                auto s = weak.lock();
                if (!s)
                    return;
                // Read before the completion is stored, as afterwards it would be true in every
                // case. If a value is waiting, its flush carries the completion too, so the end of
                // the stream waits for that value's turn.
                const bool scheduled = s->pending || s->pendingCompletion;
                if (!s->pendingCompletion)
                    s->pendingCompletion = std::move(completion);
                if (!scheduled)
                    s->timer = sched->schedule(flush);
            }));
        return AnyCancellable([state] {
            state->upstream.cancel();
            state->timer.cancel();
        });
    });
}

} // namespace orvel::rx
