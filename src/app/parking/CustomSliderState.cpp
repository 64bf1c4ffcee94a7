/*
 * Holds a slider's value and its thumb offset as two separate states, since the thumb glides while
 * the value snaps to steps. Changes made by the user pass through setValueFromInteraction(), which
 * emits moved() even when the value stays the same.
 */
#include "CustomSliderState.h"

#include <algorithm>
#include <cmath>

namespace orvel {

CustomSliderState::CustomSliderState(QObject* parent)
    : QObject(parent) {}

double CustomSliderState::percentage() const {
    // Equal or reversed bounds would otherwise divide by zero or flip the scale.
    if (m_upper <= m_lower)
        return 0;
    return std::clamp(1 - (m_upper - m_value) / (m_upper - m_lower), 0.0, 1.0);
}

void CustomSliderState::setValue(double value) {
    if (m_value == value)
        return;
    m_value = value;
    if (value == 0) {
        m_xOffset = 0;
        m_lastOffset = 0;
    }
    Q_EMIT valueChanged();
    Q_EMIT geometryChanged();
}

void CustomSliderState::measureTrack(double width) {
    const bool first = m_trackWidth == 0;
    m_trackWidth = width;
    if (first && width > 0) {
        m_xOffset = std::max(0.0, travel()) * percentage();
        m_lastOffset = m_xOffset;
    }
    Q_EMIT geometryChanged();
}

void CustomSliderState::setValueFromInteraction(double value) {
    if (m_value != value) {
        m_value = value;
        Q_EMIT valueChanged();
    }
    Q_EMIT moved(value);
}

void CustomSliderState::dragChanged(double translation) {
    if (std::abs(translation) < 0.1) {
        m_lastOffset = m_xOffset;
        Q_EMIT editingChanged(true);
    }
    const double maxX = travel();
    // A track no wider than the thumb leaves nowhere to go (and nothing to divide by).
    if (maxX <= 0)
        return;
    // The translation counts from the start of the drag, so it is added to m_lastOffset; adding it
    // to m_xOffset would count earlier movement twice.
    m_xOffset = std::max(0.0, std::min(maxX, m_lastOffset + translation));
    const double ratio = m_xOffset / maxX;
    const double raw = m_lower + (m_upper - m_lower) * ratio;
    const double rounded = std::round(raw / m_step) * m_step;
    Q_EMIT geometryChanged();
    // Rounding can pass a bound: with upper 1 and step 0.4, raw 1 rounds to 1.2 and is cut to 1.
    setValueFromInteraction(std::min(m_upper, std::max(m_lower, rounded)));
}

void CustomSliderState::dragEnded() {
    Q_EMIT editingChanged(false);
}

void CustomSliderState::stepBy(int steps) {
    // With lower 1, step 0.5 and value 0, one step up starts at 0.5 and lands on 1.
    const double current = m_value < m_lower ? m_lower - m_step : m_value;
    const double next = std::round((current + steps * m_step) / m_step) * m_step;
    setValueFromInteraction(std::clamp(next, m_lower, m_upper));
    m_xOffset = std::max(0.0, travel()) * percentage();
    m_lastOffset = m_xOffset;
    Q_EMIT geometryChanged();
}

} // namespace orvel

#include "moc_CustomSliderState.cpp"
