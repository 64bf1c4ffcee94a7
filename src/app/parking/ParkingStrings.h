#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The parking views' texts: a key of the string table as it stands, or capitalised word by word
// for button titles ("shared_done" reads "Done").
class ParkingStrings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ParkingStrings(QObject* parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE QString text(const QString& key) const;
    Q_INVOKABLE QString titleText(const QString& key) const;
};

} // namespace orvel
