/*
 * Decides where a draggable card rests: minimized, in the middle, at full screen, or at a padding
 * set by its owner. Positions are top paddings, so a smaller value is higher and an upward drag
 * has a negative translation. m_startingTopPadding holds the last resting place and stays fixed
 * while dragChanged() moves m_topPadding; dragEnded() then picks the next resting place and
 * settles there. m_glides tells moves that should glide from those that follow the finger or the
 * layout at once.
 */
#include "DockableCardGesture.h"

#include "CardGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvel {

DockableCardGesture::DockableCardGesture(QObject* parent)
    : QObject(parent) {}

// Exact comparison works because resting paddings are assigned from these same values. When two
// positions coincide, the earlier test wins.
DockableCardGesture::Rest DockableCardGesture::restingAt() const {
    if (m_startingTopPadding == m_initialTopPadding)
        return Rest::Minimized;
    if (m_startingTopPadding == middlePadding())
        return Rest::Middle;
    if (m_startingTopPadding == fullscreenTopPosition())
        return Rest::Full;
    return Rest::Other;
}

void DockableCardGesture::changeMetrics(double& field, double value) {
    if (!std::isfinite(value) || field == value)
        return;
    // Must be read before the write. A minimized card at 600 whose initial padding becomes 650
    // would no longer match afterwards and would stay at 600.
    const Rest rest = restingAt();
    field = value;
    // Before completion componentComplete() does the placing, and during a drag the finger does,
    // so only the metric changes then.
    if (m_complete && !m_dragging) {
        switch (rest) {
        case Rest::Minimized:
            m_startingTopPadding = m_initialTopPadding;
            break;
        case Rest::Middle:
            m_startingTopPadding = middlePadding();
            break;
        case Rest::Full:
            m_startingTopPadding = fullscreenTopPosition();
            break;
        case Rest::Other:
            break;
        }
        m_topPadding = m_startingTopPadding;
        m_glides = false;
        Q_EMIT geometryChanged();
    }
    Q_EMIT metricsChanged();
}

void DockableCardGesture::setScreenHeight(double value) {
    changeMetrics(m_screenHeight, value);
}
void DockableCardGesture::setInitialTopPadding(double value) {
    changeMetrics(m_initialTopPadding, value);
}
void DockableCardGesture::setDockedHeight(double value) {
    changeMetrics(m_dockedHeight, value);
}
void DockableCardGesture::setTopExtraAppendingViewHeight(double value) {
    changeMetrics(m_topExtraHeight, value);
}

void DockableCardGesture::setHasMiddle(bool value) {
    if (m_hasMiddle == value)
        return;
    m_hasMiddle = value;
    Q_EMIT metricsChanged();
}

void DockableCardGesture::componentComplete() {
    m_complete = true;
    // The card starts in the middle unless asked to start minimized, with or without a middle.
    m_startingTopPadding = m_shouldMinimize ? m_initialTopPadding : middlePadding();
    m_topPadding = m_startingTopPadding;
    Q_EMIT geometryChanged();
}

void DockableCardGesture::dragChanged(double translation) {
    if (!std::isfinite(translation))
        return;
    m_dragging = true;
    m_glides = false;
    // The translation counts from the start of the drag, not from the last move. With a start of
    // 300, full screen at 50 and minimized at 600, -280 gives 20, held at 50, and +400 gives 700,
    // held at 600.
    const double candidate = m_startingTopPadding + translation;
    m_topPadding =
        candidate >= m_initialTopPadding ? m_initialTopPadding : std::max(candidate, fullscreenTopPosition());
    Q_EMIT geometryChanged();
}

DockableCardGesture::Decision DockableCardGesture::decide(double translation) const {
    using enum PositionMode;
    const double d = std::abs(translation);
    const double I = m_initialTopPadding;
    const double M = middlePadding();
    const double F = fullscreenTopPosition();
    const double S = m_startingTopPadding;
    const double T = m_topPadding;
    const double trigger = CardGeometry::kTriggerDistance;
    const Decision stay{};

    if (T > I)
        return {I, Minimize};
    if (S == I) {
        // The card did not end above its minimized place, so it stays there, but the choice is
        // still reported.
        if (S <= T)
            return {I, Minimize};
        // No trigger distance applies here. With a docked height of 300, an upward drag of 120
        // stops in the middle and one of 400 goes to full screen.
        if (m_hasMiddle)
            return d <= m_dockedHeight ? Decision{M, Middle} : Decision{F, Maximize};
        return d > trigger ? Decision{F, Maximize} : stay;
    }
    if (m_hasMiddle && S == M) {
        if (d <= trigger)
            return stay;
        return S > T ? Decision{F, Maximize} : Decision{I, Minimize};
    }
    // From full screen (or a padding the owner set): an upward drag cannot bring the card any
    // lower, so it stays where it is.
    if (translation < 0)
        return stay;
    if (m_hasMiddle) {
        // A long downward drag skips the middle: with the middle at 300, a drag of 350 minimizes
        // the card.
        if (d > M)
            return {I, Minimize};
        return d > trigger ? Decision{M, Middle} : stay;
    }
    return d > trigger ? Decision{I, Minimize} : stay;
}

int DockableCardGesture::dragEnded(double translation) {
    // An unusable translation counts as 0 rather than returning early, so that the drag still
    // ends.
    const Decision decision = decide(std::isfinite(translation) ? translation : 0.0);
    m_dragging = false;
    if (decision.padding)
        m_startingTopPadding = *decision.padding;
    if (decision.report)
        Q_EMIT positionChosen(*decision.report);
    // Reads the member again rather than the decision, so a padding set through refresh() by a
    // directly connected positionChosen handler is kept. With no decision, the card glides back to
    // where the drag began.
    settle(m_startingTopPadding);
    return decision.report ? static_cast<int>(*decision.report) : -1;
}

void DockableCardGesture::collapse() {
    m_startingTopPadding = m_initialTopPadding;
    settle(m_startingTopPadding);
}

// The padding is taken without limits. One that matches no known position rests as Other, which
// later metric changes leave in place.
void DockableCardGesture::refresh(double topPadding) {
    if (!std::isfinite(topPadding))
        return;
    m_startingTopPadding = topPadding;
    settle(m_startingTopPadding);
}

void DockableCardGesture::settle(double padding) {
    m_topPadding = padding;
    // Set before the signal, so that handlers see the new padding together with the wish to glide.
    m_glides = true;
    Q_EMIT geometryChanged();
}

} // namespace orvel

#include "moc_DockableCardGesture.cpp"
