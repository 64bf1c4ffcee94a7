#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The planner views' localised texts, looked up by key.
class PlannerText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PlannerText(QObject* parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE QString text(const QString& key) const;
    // The text with every word capitalised ("Depart At").
    Q_INVOKABLE QString capitalized(const QString& key) const;
    Q_INVOKABLE QString upper(const QString& key) const;
    // The label of a search field: "From: ".
    Q_INVOKABLE QString fieldLabel(const QString& key) const;
};

} // namespace orvel
