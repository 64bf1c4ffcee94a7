#pragma once

#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The settings menu's own state while it is open: which of its sheets shows. One instance lives as
// long as one opening of the menu, so nothing the traveller does in it is lost when the screen
// around it is rebuilt.
class SettingsViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen's actions")
    Q_PROPERTY(
        QString presentedSheet READ presentedSheetValue WRITE setPresentedSheet NOTIFY presentedSheetChanged)

public:
    explicit SettingsViewState(QObject* parent = nullptr)
        : QObject(parent) {
        presentedSheet.setNotify([this] { Q_EMIT presentedSheetChanged(); });
    }

    // The name of the sheet the menu shows over itself; empty for none.
    rx::Published<QString> presentedSheet;

    QString presentedSheetValue() const { return presentedSheet.get(); }
    void setPresentedSheet(const QString& value) { presentedSheet = value; }

Q_SIGNALS:
    void presentedSheetChanged();
};

} // namespace orvel
