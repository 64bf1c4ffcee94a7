#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The string table's texts as the views read them, by key: as they stand, capitalised word by
// word for button titles ("shared_done" reads "Done"), or in capitals.
class Strings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Strings(QObject* parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE QString text(const QString& key) const;
    Q_INVOKABLE QString capitalized(const QString& key) const;
    Q_INVOKABLE QString upper(const QString& key) const;
    // The key's text with its placeholders ("%@") filled by `arguments` in order.
    Q_INVOKABLE QString format(const QString& key, const QStringList& arguments) const;
};

} // namespace orvel
