#pragma once

#include "platform/reactive/Published.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The parking time picker's working copy of the window while it is open: the date the wheel
// shows, the arrival and departure being edited and which of the two the wheel edits. One
// instance lives as long as one opening of the picker, so what the traveller is editing survives
// every rebuild of the screen around it.
class ParkingSearchTimePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen's actions when the picker opens")
    Q_PROPERTY(QDateTime pickerDate READ pickerDateValue WRITE setPickerDate NOTIFY pickerDateChanged)
    Q_PROPERTY(QDateTime tmpArrivingDate READ tmpArrivingDateValue WRITE setTmpArrivingDate NOTIFY
                   tmpArrivingDateChanged)
    Q_PROPERTY(QDateTime tmpLeavingDate READ tmpLeavingDateValue WRITE setTmpLeavingDate NOTIFY
                   tmpLeavingDateChanged)
    Q_PROPERTY(SelectionType tmpDateSelectionType READ tmpDateSelectionTypeValue WRITE setTmpDateSelectionType
                   NOTIFY tmpDateSelectionTypeChanged)

public:
    enum class SelectionType { arriving, leaving };
    Q_ENUM(SelectionType)

    ParkingSearchTimePickerState(QDateTime pickerDate, QDateTime tmpArrivingDate, QDateTime tmpLeavingDate,
                                 SelectionType tmpDateSelectionType, QObject* parent = nullptr)
        : QObject(parent)
        , pickerDate(std::move(pickerDate))
        , tmpArrivingDate(std::move(tmpArrivingDate))
        , tmpLeavingDate(std::move(tmpLeavingDate))
        , tmpDateSelectionType(tmpDateSelectionType) {
        this->pickerDate.setNotify([this] { Q_EMIT pickerDateChanged(); });
        this->tmpArrivingDate.setNotify([this] { Q_EMIT tmpArrivingDateChanged(); });
        this->tmpLeavingDate.setNotify([this] { Q_EMIT tmpLeavingDateChanged(); });
        this->tmpDateSelectionType.setNotify([this] { Q_EMIT tmpDateSelectionTypeChanged(); });
    }

    rx::Published<QDateTime> pickerDate;
    rx::Published<QDateTime> tmpArrivingDate;
    rx::Published<QDateTime> tmpLeavingDate;
    rx::Published<SelectionType> tmpDateSelectionType;

    QDateTime pickerDateValue() const { return pickerDate.get(); }
    void setPickerDate(const QDateTime& value) { pickerDate = value; }
    QDateTime tmpArrivingDateValue() const { return tmpArrivingDate.get(); }
    void setTmpArrivingDate(const QDateTime& value) { tmpArrivingDate = value; }
    QDateTime tmpLeavingDateValue() const { return tmpLeavingDate.get(); }
    void setTmpLeavingDate(const QDateTime& value) { tmpLeavingDate = value; }
    SelectionType tmpDateSelectionTypeValue() const { return tmpDateSelectionType.get(); }
    void setTmpDateSelectionType(SelectionType value) { tmpDateSelectionType = value; }

Q_SIGNALS:
    void pickerDateChanged();
    void tmpArrivingDateChanged();
    void tmpLeavingDateChanged();
    void tmpDateSelectionTypeChanged();
};

} // namespace orvel
