#pragma once

#include "AnyCancellable.h"

#include <chrono>
#include <functional>

namespace orvel::rx {

// Where and when deferred work runs. Every store, timer, debounce, retry delay and animation takes
// its time from an injected scheduler: the Qt main loop in the app, virtual time in tests.
// Work scheduled from within work never runs inline: it always runs on a later turn.
// The returned token is the scheduled work: dropping it cancels the work, so keep it.
class Scheduler {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::nanoseconds; // time since the scheduler's own origin

    virtual ~Scheduler() = default;

    // The scheduler's monotonic time.
    virtual TimePoint now() const = 0;
    // Runs `work` on a later turn, after work already scheduled for the same time.
    [[nodiscard]] virtual AnyCancellable schedule(std::function<void()> work) {
        return scheduleAfter(Duration::zero(), std::move(work));
    }
    // Runs `work` once `delay` has passed (a later turn even for a zero delay).
    [[nodiscard]] virtual AnyCancellable scheduleAfter(Duration delay, std::function<void()> work) = 0;
    // Runs `work` every `interval`, first after one interval, until cancelled.
    [[nodiscard]] virtual AnyCancellable scheduleRepeating(Duration interval, std::function<void()> work) = 0;
};

} // namespace orvel::rx
