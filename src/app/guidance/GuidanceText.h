#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The string table's texts for the guidance and feedback views.
class GuidanceText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GuidanceText(QObject* parent = nullptr)
        : QObject(parent) {}
    Q_INVOKABLE QString text(const QString& key) const;
    // The title of a button that sends again, as every retry button of the app reads.
    Q_INVOKABLE QString retryTitle() const;
};

} // namespace orvel
