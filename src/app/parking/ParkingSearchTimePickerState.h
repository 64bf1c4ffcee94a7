#pragma once

#include "ParkingTimeStore.h"
#include "platform/reactive/Published.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class Clock;

// The parking time picker's working copy of the window while it is open: the date the picker
// shows, the arrival and departure being edited and which of the two the picker edits. One
// instance lives as long as one opening of the picker, so what the traveller is editing survives
// every rebuild of the screen around it; nothing reaches the window before done().
//
// Each edit keeps the copy sound: the arrival is never before now, and the departure is at least
// 30 minutes after the arrival (the departure moves, not the arrival). The date shown is never
// moved by those rules, so the picker keeps what the traveller chose.
// Main thread.
class ParkingSearchTimePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen's actions when the picker opens")
    Q_PROPERTY(QDateTime pickerDate READ pickerDateValue WRITE setPickerDate NOTIFY pickerDateChanged)
    Q_PROPERTY(QDateTime tmpArrivingDate READ tmpArrivingDateValue NOTIFY tmpArrivingDateChanged)
    Q_PROPERTY(QDateTime tmpLeavingDate READ tmpLeavingDateValue NOTIFY tmpLeavingDateChanged)
    Q_PROPERTY(orvel::ParkingDateTimeSelectionTypes::ParkingDateTimeSelectionType tmpDateSelectionType READ
                   tmpDateSelectionTypeValue WRITE setTmpDateSelectionType NOTIFY tmpDateSelectionTypeChanged)
    Q_PROPERTY(QDateTime minimumDate READ minimumDate NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime maximumDate READ maximumDate NOTIFY rangeChanged)
    Q_PROPERTY(QString pickerDayText READ pickerDayText NOTIFY pickerDateChanged)
    Q_PROPERTY(bool twelveHour READ twelveHour CONSTANT)
    Q_PROPERTY(QString pickerHourText READ pickerHourText NOTIFY pickerDateChanged)
    Q_PROPERTY(QString pickerMinuteText READ pickerMinuteText NOTIFY pickerDateChanged)
    Q_PROPERTY(QString pickerMeridiemText READ pickerMeridiemText NOTIFY pickerDateChanged)
    Q_PROPERTY(orvel::ParkingTimeStore* window READ windowObject WRITE setWindow NOTIFY windowChanged)

public:
    using SelectionType = ParkingDateTimeSelectionType;

    // Stores the values as given: no rule runs until the first edit or done().
    ParkingSearchTimePickerState(QDateTime pickerDate, QDateTime tmpArrivingDate, QDateTime tmpLeavingDate,
                                 SelectionType tmpDateSelectionType, QObject* parent = nullptr);
    ~ParkingSearchTimePickerState() override;

    rx::Published<QDateTime> pickerDate;
    rx::Published<QDateTime> tmpArrivingDate;
    rx::Published<QDateTime> tmpLeavingDate;
    rx::Published<SelectionType> tmpDateSelectionType;

    // The window that done() writes, whose clock says what "now" is. Until one is given the
    // arrival is not held to now and done() writes nothing.
    void setWindow(ParkingTimeStore* window);
    ParkingTimeStore* windowObject() const { return m_window; }

    // The range the picker may show: from now (arriving) or from the arrival plus 30 minutes
    // (leaving), to the same time 7 calendar days later.
    QDateTime minimumDate() const;
    QDateTime maximumDate() const;

    // Switches the side being edited when it differs from the current one; the picker then shows
    // that side's date. (A repeated write of the same side would copy the other side's date in.)
    Q_INVOKABLE void selectSide(orvel::ParkingDateTimeSelectionTypes::ParkingDateTimeSelectionType side);
    // Moves the picker's date by whole days, hours and minutes, kept inside the allowed range.
    Q_INVOKABLE void stepPickerDate(int days, int hours, int minutes);
    // Arrive now and leave 30 minutes later, editing the arrival.
    Q_INVOKABLE void now();
    // Runs the rules once more (the arrival may have fallen behind while the picker was open),
    // then writes the arrival and then the departure into the window.
    Q_INVOKABLE void done();

    // Whether the picker shows a 12-hour clock with a day-half column: when the traveller's
    // locale writes its short times with a day-half marker; otherwise a 24-hour clock.
    static bool usesTwelveHourClock(const QLocale& locale);
    bool twelveHour() const;

    // The picker's date as shown, on the region's clock (the clock every parking time is read on)
    // in the traveller's locale: the day "Tue 12 Mar", the hour "14" (or "2" with the day-half
    // "pm" on a 12-hour clock; "" on a 24-hour one) and the minute "05".
    QString pickerDayText() const;
    QString pickerHourText() const;
    QString pickerMinuteText() const;
    QString pickerMeridiemText() const;

    QDateTime pickerDateValue() const { return pickerDate.get(); }
    void setPickerDate(const QDateTime& value) { pickerDate = value; }
    QDateTime tmpArrivingDateValue() const { return tmpArrivingDate.get(); }
    QDateTime tmpLeavingDateValue() const { return tmpLeavingDate.get(); }
    SelectionType tmpDateSelectionTypeValue() const { return tmpDateSelectionType.get(); }
    void setTmpDateSelectionType(SelectionType value) { tmpDateSelectionType = value; }

Q_SIGNALS:
    void pickerDateChanged();
    void tmpArrivingDateChanged();
    void tmpLeavingDateChanged();
    void tmpDateSelectionTypeChanged();
    void rangeChanged();
    void windowChanged();

private:
    QDateTime currentTime() const;
    void adjustPickedTimesIfNeeded();

    QPointer<ParkingTimeStore> m_window;
};

} // namespace orvel
