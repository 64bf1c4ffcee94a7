#pragma once

#include "Camera.h"
#include "platform/reactive/Scheduler.h"

#include <chrono>
#include <functional>
#include <optional>

namespace orvel::map {

enum class AnimationCurve { Linear, EaseIn, EaseOut, EaseInOut };
// How an animation ended: at its end, or interrupted where it was.
enum class AnimationPosition { End, Current };

double applyCurve(AnimationCurve curve, double t);
// Camera state part way between two states (centre in projected space, bearing the short way round).
CameraState interpolateCamera(const CameraState& from, const CameraState& to, double t);

// Eases the camera over a duration, one frame per scheduler tick, so tests drive it with virtual time.
// Starting another ease or cancelling interrupts the running one; its completion still runs.
class CameraAnimator {
public:
    using Duration = rx::Scheduler::Duration;
    using Completion = std::function<void(AnimationPosition)>;
    static constexpr Duration kFrameInterval = std::chrono::microseconds(16667);

    CameraAnimator(rx::Scheduler& scheduler, std::function<CameraState()> current,
                   std::function<void(const CameraState&)> apply);
    ~CameraAnimator();

    // `target` is the full target state (unset options already resolved by the caller).
    void ease(const CameraState& target, Duration duration, AnimationCurve curve, Completion completion = {});
    void cancel();
    bool isAnimating() const { return static_cast<bool>(m_timer); }
    // Where the running animation is heading; nothing when none runs.
    std::optional<CameraState> target() const {
        return isAnimating() ? std::optional<CameraState>(m_to) : std::nullopt;
    }
    void setScheduler(rx::Scheduler& scheduler) { m_scheduler = &scheduler; }

private:
    void tick();
    void finish(AnimationPosition position);

    rx::Scheduler* m_scheduler;
    std::function<CameraState()> m_current;
    std::function<void(const CameraState&)> m_apply;
    rx::AnyCancellable m_timer;
    CameraState m_from, m_to;
    rx::Scheduler::TimePoint m_start{};
    Duration m_duration{};
    AnimationCurve m_curve = AnimationCurve::Linear;
    Completion m_completion;
};

} // namespace orvel::map
