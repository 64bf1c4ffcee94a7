/*
 * Turns the vertical movement of a drag into a card's top padding and downward offset, and picks
 * its resting place on release. dragChanged() recomputes the geometry from the padding the drag
 * began at, so translations are totals and not steps. dragEnded() then reads the offset and
 * direction left by the last dragChanged(), and either asks for the card to be closed or makes the
 * resting or expanded padding the start of the next drag.
 */
#include "ExpandableCardGesture.h"

#include "CardGeometry.h"

#include <cmath>

namespace orvel {

ExpandableCardGesture::ExpandableCardGesture(QObject* parent)
    : QObject(parent) {}

double ExpandableCardGesture::expandedTopPadding() const {
    return CardGeometry::kFilterMapBarHeight;
}

void ExpandableCardGesture::setInitialTopPadding(double padding) {
    if (!std::isfinite(padding) || padding == m_initialTopPadding)
        return;
    // Tested before m_initialTopPadding changes, as the comparison needs the old value. Both
    // paddings begin at 0, so the first value set also places the card.
    const bool atRest = !m_dragging && m_startingTopPadding == m_initialTopPadding;
    m_initialTopPadding = padding;
    if (atRest) {
        m_startingTopPadding = padding;
        m_topPadding = padding;
        m_yOffset = 0;
    }
    Q_EMIT initialTopPaddingChanged();
    Q_EMIT geometryChanged();
}

void ExpandableCardGesture::dragChanged(double translation) {
    if (!std::isfinite(translation))
        return;
    m_dragging = true;
    const double candidate = m_startingTopPadding + translation;
    if (candidate <= 0) {
        m_topPadding = 0;
        m_yOffset = 0;
    } else if (candidate >= m_initialTopPadding) {
        // Only the part of the drag below the resting position pulls the card down.
        m_topPadding = m_initialTopPadding;
        // From an expanded padding of 100 and a resting one of 400, a translation of 350 first
        // uses up 300 to reach rest and leaves an offset of 50.
        m_yOffset = translation - std::abs(m_startingTopPadding - m_initialTopPadding);
    } else {
        m_yOffset = 0;
        m_topPadding = candidate;
    }
    // Direction compares with the previous translation, so pulling down and then slightly back up
    // counts as Up on release.
    m_direction = translation > m_lastTransitionHeight ? Direction::Down : Direction::Up;
    m_lastTransitionHeight = translation;
    Q_EMIT geometryChanged();
}

ExpandableCardGesture::Release ExpandableCardGesture::dragEnded(double translation) {
    const double distance = std::isfinite(translation) ? std::abs(translation) : 0.0;
    m_lastTransitionHeight = 0;
    m_dragging = false;
    const double expanded = CardGeometry::kFilterMapBarHeight;
    const double trigger = CardGeometry::kTriggerDistance;

    const bool closingSwipe = m_yOffset > 50 && distance > trigger && m_direction == Direction::Down;
    if (closingSwipe && m_canDismissWithGesture) {
        Q_EMIT geometryChanged();
        Q_EMIT closeRequested();
        return Release::Closed;
    }
    if (closingSwipe) {
        // A card that may not be swiped away goes back to rest, like every other release.
        m_startingTopPadding = m_initialTopPadding;
    } else if (m_topPadding >= m_initialTopPadding) {
        m_startingTopPadding = m_initialTopPadding;
    } else if (m_startingTopPadding == m_initialTopPadding) {
        m_startingTopPadding =
            (m_direction == Direction::Up && distance > trigger) ? expanded : m_initialTopPadding;
    } else {
        m_startingTopPadding =
            (m_direction == Direction::Down && distance > trigger) ? m_initialTopPadding : expanded;
    }
    m_topPadding = m_startingTopPadding;
    m_yOffset = 0;
    Q_EMIT geometryChanged();
    return Release::Settled;
}

} // namespace orvel

#include "moc_ExpandableCardGesture.cpp"
