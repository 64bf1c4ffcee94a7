#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The height of every row of a run's timetable, its loading rows included; a timetable row is
// this high unless its owner says otherwise.
inline constexpr double kTimeTableRowHeight = 34;

// The timetable's measures as QML reads them.
class TimetableLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double kTimeTableRowHeight READ rowHeight CONSTANT)

public:
    explicit TimetableLayout(QObject* parent = nullptr)
        : QObject(parent) {}

    double rowHeight() const { return kTimeTableRowHeight; }
};

} // namespace orvel
