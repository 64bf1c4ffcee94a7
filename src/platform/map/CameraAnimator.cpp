/*
 * Moves the camera from its present state to a target over time. ease() reads the start through
 * m_current, stores the target, curve and start time, and has the scheduler call tick(). A tick
 * before the end turns elapsed time into a fraction, bends it with applyCurve(), mixes the two
 * states with interpolateCamera() and hands the result to m_apply. Normal ends and cancels both
 * pass through finish(), while the destructor drops the timer without running the completion.
 */
#include "CameraAnimator.h"

#include <algorithm>
#include <cmath>

namespace orvel::map {

namespace {
// y of a cubic Bezier (0,0)-(x1,y1)-(x2,y2)-(1,1) at x, solved by bisection (monotonic in x).
double cubicBezier(double x1, double y1, double x2, double y2, double x) {
    auto at = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1, s = x;
    // Forty halvings narrow s to about 1e-12, so there is no need for a derivative, which can be
    // zero at the ends of these curves.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (at(x1, x2, s) < x)
            lo = s;
        else
            hi = s;
    }
    return at(y1, y2, s);
}
} // namespace

double applyCurve(AnimationCurve curve, double t) {
    // A NaN or infinite fraction counts as finished, so a bad time cannot leave the camera part
    // way.
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 1.0;
    if (t <= 0 || t >= 1)
        return t;
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return cubicBezier(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut:
        return cubicBezier(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut:
        return cubicBezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

CameraState interpolateCamera(const CameraState& from, const CameraState& to, double t) {
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    const QPointF a = mercator::project(from.center), b = mercator::project(to.center);
    CameraState s;
    s.center = mercator::unproject(QPointF(lerp(a.x(), b.x()), lerp(a.y(), b.y())));
    s.zoom = lerp(from.zoom, to.zoom);
    s.pitch = lerp(from.pitch, to.pitch);
    // From 350 to 10 the difference is -340, which becomes +20; half way gives 360, normalised to
    // 0, instead of a swing back through south.
    double delta = std::fmod(to.bearing - from.bearing, 360.0);
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    s.bearing = normaliseBearing(from.bearing + delta * t);
    s.padding = {lerp(from.padding.top, to.padding.top), lerp(from.padding.left, to.padding.left),
                 lerp(from.padding.bottom, to.padding.bottom), lerp(from.padding.right, to.padding.right)};
    return s;
}

CameraAnimator::CameraAnimator(rx::Scheduler& scheduler, std::function<CameraState()> current,
                               std::function<void(const CameraState&)> apply)
    : m_scheduler(&scheduler)
    , m_current(std::move(current))
    , m_apply(std::move(apply)) {}

CameraAnimator::~CameraAnimator() {
    m_timer.cancel();
}

void CameraAnimator::ease(const CameraState& target, Duration duration, AnimationCurve curve,
                          Completion completion) {
    // The old completion runs before m_current is read, so any camera change it makes becomes part
    // of the new start.
    cancel();
    m_from = m_current();
    m_to = target;
    m_start = m_scheduler->now();
    m_duration = std::max(duration, Duration::zero());
    m_curve = curve;
    m_completion = std::move(completion);
    // Frames come from the scheduler; even a zero-length ease ends on a later turn.
    m_timer = m_scheduler->scheduleRepeating(kFrameInterval, [this] { tick(); });
    if (m_duration == Duration::zero()) {
        m_timer = m_scheduler->schedule([this] {
            m_apply(m_to);
            finish(AnimationPosition::End);
        });
    }
}

void CameraAnimator::tick() {
    // Progress follows the clock and not a count of ticks, so late frames skip ahead and the ease
    // keeps its length.
    const auto elapsed = m_scheduler->now() - m_start;
    const double t = m_duration.count() > 0
                         ? static_cast<double>(elapsed.count()) / static_cast<double>(m_duration.count())
                         : 1.0;
    if (t >= 1.0) {
        // The stored target is applied as it is, free of rounding from projecting and unprojecting
        // the centre.
        m_apply(m_to);
        finish(AnimationPosition::End);
        return;
    }
    m_apply(interpolateCamera(m_from, m_to, applyCurve(m_curve, t)));
}

void CameraAnimator::cancel() {
    if (m_timer)
        finish(AnimationPosition::Current);
}

void CameraAnimator::finish(AnimationPosition position) {
    m_timer.cancel();
    m_timer = {};
    // The completion may start another ease; take it out first.
    if (auto completion = std::exchange(m_completion, nullptr))
        completion(position);
}

} // namespace orvel::map
