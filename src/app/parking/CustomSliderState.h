#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The stepped slider's geometry and arithmetic: where the thumb sits for a value, and which
// value a drag gives. The thumb follows the pointer continuously; the value moves in steps
// (rounded half away from zero) between the bounds. The thumb is placed from the value only at
// the first measurement of the track, and a value of exactly 0 set from outside brings it back
// to the leading end; other outside changes leave it where it is.
class CustomSliderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double lower MEMBER m_lower NOTIFY boundsChanged)
    Q_PROPERTY(double upper MEMBER m_upper NOTIFY boundsChanged)
    Q_PROPERTY(double step MEMBER m_step NOTIFY boundsChanged)
    Q_PROPERTY(double thumbWidth MEMBER m_thumbWidth NOTIFY boundsChanged)
    Q_PROPERTY(double trackWidth READ trackWidth NOTIFY geometryChanged)
    Q_PROPERTY(double xOffset READ xOffset NOTIFY geometryChanged)
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY geometryChanged)

public:
    explicit CustomSliderState(QObject* parent = nullptr);

    double value() const { return m_value; }
    // A value from outside: only 0 moves the thumb (to the leading end).
    void setValue(double value);
    double trackWidth() const { return m_trackWidth; }
    double xOffset() const { return m_xOffset; }
    // The value's share of the track (none below the lower bound).
    double percentage() const;
    double fillWidth() const { return m_trackWidth * percentage(); }

    // The track was laid out at this width; the first non-zero size places the thumb.
    Q_INVOKABLE void measureTrack(double width);
    // A drag moved `translation` points from where it began; under 0.1 points it counts as a
    // new drag starting from the thumb's place, and editing is reported as begun.
    Q_INVOKABLE void dragChanged(double translation);
    // The drag was released: editing is reported as ended; the thumb stays where it was let go.
    Q_INVOKABLE void dragEnded();
    // Keyboard and wheel: one step up or down, with the thumb placed at the new value.
    Q_INVOKABLE void stepBy(int steps);

Q_SIGNALS:
    void valueChanged();
    void boundsChanged();
    void geometryChanged();
    // The traveller changed the value (by drag or key).
    void moved(double value);
    // True when a drag starts, false when it ends.
    void editingChanged(bool editing);

private:
    double travel() const { return m_trackWidth - m_thumbWidth; }
    void setValueFromInteraction(double value);

    double m_value = 0;
    double m_lower = 0;
    double m_upper = 1;
    double m_step = 0.1;
    double m_thumbWidth = 24;
    double m_trackWidth = 0;
    double m_xOffset = 0;
    double m_lastOffset = 0;
};

} // namespace orvel
