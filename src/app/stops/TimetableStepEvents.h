#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// What a timetable row reports: a tap on its expand button (show or hide a leg's stops).
class TimetableStepEvents : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TimetableStepEvents(QObject* parent = nullptr)
        : QObject(parent) {}

    // Logs the see-trip-details event with the button's label.
    Q_INVOKABLE void logExpandTapped(const QString& title) const;
};

} // namespace orvel
