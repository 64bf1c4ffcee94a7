#pragma once

#include "planner/JourneySearchStore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The working copy of the time sheet: the date and whether it is a departure or an arrival, taken
// from the store when the sheet opens and written back only by Done. Lives as long as the sheet.
//
// - Now is offered only for a departure whose date is outside the current minute.
// - Done stores no date when the working date falls in the current minute (leave now), for both
//   kinds, and stores the kind as chosen.
// - The date stays between one day ago and seven days ahead, counted from now.
// - The hour and minute boxes count whole hours and minutes of the clock from the start of the
//   first day the sheet allows, so stepping past midnight moves to the next day, and stepping past
//   the full hour to the next hour.
// Main thread.
class JourneyTimePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::JourneySearchStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QDateTime pickerDate READ pickerDate NOTIFY pickerDateChanged)
    Q_PROPERTY(int dateSelectionType READ dateSelectionType WRITE setDateSelectionType NOTIFY
                   dateSelectionTypeChanged)
    Q_PROPERTY(bool nowEnabled READ nowEnabled NOTIFY pickerDateChanged)
    Q_PROPERTY(QString dayText READ dayText NOTIFY pickerDateChanged)
    Q_PROPERTY(int hour READ hour NOTIFY pickerDateChanged)
    Q_PROPERTY(int minute READ minute NOTIFY pickerDateChanged)
    Q_PROPERTY(int hourIndex READ hourIndex NOTIFY pickerDateChanged)
    Q_PROPERTY(int minuteIndex READ minuteIndex NOTIFY pickerDateChanged)
    Q_PROPERTY(int lastHourIndex READ lastHourIndex NOTIFY storeChanged)
    Q_PROPERTY(int lastMinuteIndex READ lastMinuteIndex NOTIFY storeChanged)
    Q_PROPERTY(bool canGoBackADay READ canGoBackADay NOTIFY pickerDateChanged)
    Q_PROPERTY(bool canGoForwardADay READ canGoForwardADay NOTIFY pickerDateChanged)
    Q_PROPERTY(QVariantList segments READ segments CONSTANT)

public:
    explicit JourneyTimePickerState(QObject* parent = nullptr);

    JourneySearchStore* store() const { return m_store; }
    // Takes the working values from the store.
    void setStore(JourneySearchStore* store);

    QDateTime pickerDate() const { return m_pickerDate; }
    int dateSelectionType() const { return int(m_dateSelectionType); }
    void setDateSelectionType(int type);
    bool nowEnabled() const;
    QString dayText() const;
    int hour() const;
    int minute() const;
    int hourIndex() const { return minuteIndex() / 60; }
    int minuteIndex() const;
    int lastHourIndex() const { return lastMinuteIndex() / 60; }
    int lastMinuteIndex() const { return kIndexDays * 24 * 60 - 1; }
    bool canGoBackADay() const;
    bool canGoForwardADay() const;
    // The depart-at and arrive-by segments, in order: each a map of "type" (a DateSelectionType)
    // and "title".
    QVariantList segments() const;

    // Moves the working date, kept inside the allowed range.
    void setPickerDate(const QDateTime& date);
    Q_INVOKABLE void shiftDays(int days);
    Q_INVOKABLE void setHour(int hour);
    // The clock time `index` hours (minutes) after the start of the first allowed day; an hour
    // keeps the minute.
    Q_INVOKABLE void setHourIndex(int index);
    Q_INVOKABLE void setMinuteIndex(int index);
    Q_INVOKABLE void tapNow();
    // Writes the working values to the store; the sheet closes itself afterwards.
    Q_INVOKABLE void done();

Q_SIGNALS:
    void storeChanged();
    void pickerDateChanged();
    void dateSelectionTypeChanged();

private:
    QDateTime now() const;
    QDateTime clamped(const QDateTime& date) const;

    // One day back and seven ahead, both partly: nine calendar days hold every allowed time.
    static constexpr int kIndexDays = 9;

    QPointer<JourneySearchStore> m_store;
    // The first day the sheet allows, as it opened; the indices count from its midnight.
    QDate m_firstDay;
    QDateTime m_pickerDate;
    DateSelectionType m_dateSelectionType = DateSelectionType::departAt;
};

} // namespace orvel
