#pragma once

#include "Scheduler.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace orvel::rx {

// Manual virtual time for tests: nothing runs until the test advances the clock, and a test that
// waits ten minutes of debounce or polling takes no real time. Work due at the same instant runs
// in the order it was scheduled. Cancelled work is removed at once and never runs.
// Repeating work first runs one interval after it was scheduled and is re-armed before it runs,
// so it may cancel itself.
class VirtualScheduler final : public Scheduler {
public:
    TimePoint now() const override { return m_now; }

    [[nodiscard]] AnyCancellable scheduleAfter(Duration delay, std::function<void()> work) override {
        return add(m_now + std::max(delay, Duration::zero()), Duration::zero(), std::move(work));
    }
    [[nodiscard]] AnyCancellable scheduleRepeating(Duration interval, std::function<void()> work) override {
        const Duration step = std::max(interval, Duration(1));
        return add(m_now + step, step, std::move(work));
    }

    // Runs everything due within `by` from now, in time order, and leaves the clock at now + by.
    void advanceBy(Duration by) { runUntil(m_now + std::max(by, Duration::zero())); }
    template <class Rep, class Period>
    void advanceBy(std::chrono::duration<Rep, Period> by) {
        advanceBy(std::chrono::duration_cast<Duration>(by));
    }
    // Runs everything due now, including work that this work schedules for now, without moving
    // the clock.
    void runPending() { runUntil(m_now); }
    // Runs one turn of the loop: the work already due now, but not the work it schedules in turn
    // (that runs on the next turn). For counting hops ("the value arrives two turns later").
    void runTurn() { runUntil(m_now, m_sequence); }
    // Runs all one-shot work, moving the clock forward as needed, until only repeating work is left
    // (or `maxSteps` items ran, which guards against work that reschedules itself forever).
    void runUntilIdle(int maxSteps = 100000) {
        for (int i = 0; i < maxSteps; ++i) {
            auto it = firstOneShot();
            if (it == m_queue.end())
                return;
            runUntil(it->first.first);
        }
    }
    // Number of items still waiting (cancelled ones are removed at once).
    std::size_t pendingCount() const { return m_queue.size(); }

private:
    using Key = std::pair<TimePoint, std::uint64_t>;
    struct Entry {
        Duration interval;
        std::function<void()> work;
    };

    AnyCancellable add(TimePoint due, Duration interval, std::function<void()> work) {
        const Key key{due, m_sequence++};
        m_queue.emplace(key, Entry{interval, std::move(work)});
        auto alive = m_alive;
        auto current = std::make_shared<Key>(key);
        m_keys[key.second] = current;
        return AnyCancellable([this, alive, current] {
            if (!alive.expired())
                remove(*current);
        });
    }

    void remove(const Key& key) {
        m_queue.erase(key);
        m_keys.erase(key.second);
    }

    std::map<Key, Entry>::iterator firstOneShot() {
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
            if (it->second.interval == Duration::zero())
                return it;
        return m_queue.end();
    }

    void runUntil(TimePoint target, std::uint64_t sequenceLimit = UINT64_MAX) {
        while (!m_queue.empty() && m_queue.begin()->first.first <= target &&
               m_queue.begin()->first.second < sequenceLimit) {
            auto node = m_queue.extract(m_queue.begin());
            const Key key = node.key();
            Entry entry = std::move(node.mapped());
            m_now = std::max(m_now, key.first);
            auto handle = m_keys.find(key.second);
            std::shared_ptr<Key> current = handle != m_keys.end() ? handle->second : nullptr;
            if (handle != m_keys.end())
                m_keys.erase(handle);
            if (entry.interval > Duration::zero() && current) {
                // Re-arm before running, so the work may cancel its own timer.
                const Key next{key.first + entry.interval, m_sequence++};
                *current = next;
                m_keys[next.second] = current;
                m_queue.emplace(next, Entry{entry.interval, entry.work});
            }
            entry.work();
        }
        m_now = std::max(m_now, target);
    }

    TimePoint m_now{0};
    std::uint64_t m_sequence = 0;
    std::map<Key, Entry> m_queue;
    std::map<std::uint64_t, std::shared_ptr<Key>> m_keys;
    std::shared_ptr<int> m_aliveOwner = std::make_shared<int>(0);
    std::weak_ptr<int> m_alive = m_aliveOwner;
};

} // namespace orvel::rx
