/*
 * Turns drags and commands into the card's padding and resting mode. During a drag dragChanged
 * moves m_padding but leaves m_mode at the position the drag began from, so dragEnded can give
 * releasePosition both the live padding and the starting mode. setViewPosition then stores the
 * pick, and showMap takes the same way. Padding, mode and animates share paddingChanged, so they
 * are written before it is emitted.
 */
#include "planner/JourneyCardGesture.h"

#include <cmath>

namespace orvel {

JourneyCardGesture::JourneyCardGesture(QObject* parent)
    : QObject(parent) {}

void JourneyCardGesture::start() {
    m_mode = Mode::Minimized;
    m_padding = m_minimized;
    m_animates = false;
    Q_EMIT paddingChanged();
}

void JourneyCardGesture::setViewPosition(Mode mode) {
    const double target = mode == Mode::FullScreen ? m_fullScreen
                          : mode == Mode::Normal   ? m_normal
                                                   : m_minimized;
    m_mode = mode;
    // Handlers called directly from here already see the new mode but still the old padding, which
    // changes below.
    Q_EMIT updateView(mode == Mode::FullScreen);
    m_padding = target;
    m_animates = true;
    Q_EMIT paddingChanged();
}

void JourneyCardGesture::dragChanged(double dy, double y) {
    const bool follows = (m_mode == Mode::FullScreen && dy > m_extra && y < m_screenHeight) ||
                         (m_mode == Mode::Minimized && dy < 0 && y < m_screenHeight);
    if (!follows)
        return;
    m_padding = y - m_extra;
    m_animates = false;
    Q_EMIT paddingChanged();
}

JourneyCardGesture::Mode JourneyCardGesture::releasePosition(Mode current, double padding, double y,
                                                             double dy, double fullScreen, double normal,
                                                             double minimized) {
    if (padding < fullScreen || y < fullScreen)
        return Mode::FullScreen;
    if (padding > minimized || y > minimized)
        return Mode::Minimized;
    const double distance = std::abs(dy);
    if (distance <= threshold)
        return current;
    switch (current) {
    case Mode::Minimized:
        // With normal at 300 and minimised at 600, a drag of 151 to 450 stops at normal and a
        // longer one reaches full screen.
        return distance <= (minimized - normal) + threshold ? Mode::Normal : Mode::FullScreen;
    case Mode::FullScreen:
        if (distance > (normal - fullScreen) + threshold)
            return Mode::Minimized;
        // When both paddings are equal the mode is named Minimized, the one dragChanged lets the
        // finger pull up again.
        return normal == minimized ? Mode::Minimized : Mode::Normal;
    case Mode::Normal:
        return dy >= 0 ? Mode::Minimized : Mode::FullScreen;
    }
    return current;
}

void JourneyCardGesture::dragEnded(double dy, double y) {
    setViewPosition(releasePosition(m_mode, m_padding, y, dy, m_fullScreen, m_normal, m_minimized));
}

void JourneyCardGesture::showMap(bool show) {
    setViewPosition(show ? Mode::Minimized : Mode::FullScreen);
}

bool JourneyCardGesture::listTakesDrag(double dy, double contentY, double lastContentY) const {
    if (m_mode != Mode::FullScreen)
        return false;
    // A dy of zero counts as a downward drag.
    return dy < 0 ? contentY < lastContentY : contentY > 0;
}

} // namespace orvel

#include "moc_JourneyCardGesture.cpp"
