#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// The module's debug log for the views: a view's debug line goes where every other line goes.
class DebugLine : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DebugLog)
    QML_SINGLETON

public:
    explicit DebugLine(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void print(const QString& line) const;
};

} // namespace orvel::kit
