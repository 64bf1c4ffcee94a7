#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel {

class Clock;

// The preset of the parking window. No preset carries a window of its own: the map store only
// watches the choice.
namespace ParkingTimeTypes {
Q_NAMESPACE
enum class ParkingTimeType {
    oneHrFromNow,
    twoHrsFromNow,
    threeHrsFromNow,
    fourHrsForNow,
    allDay,
    setTimesDay
};
Q_ENUM_NS(ParkingTimeType)
} // namespace ParkingTimeTypes
using ParkingTimeType = ParkingTimeTypes::ParkingTimeType;

QString toRaw(ParkingTimeType type);
std::optional<ParkingTimeType> parkingTimeTypeFromRaw(QStringView raw);

// How the parking window was last shown: a list of presets or set times.
enum class ParkingTimeViewMode { listTimeMode = 0, setTimesDayMode = 1 };

// The side of the parking window being edited: when the traveller arrives or leaves.
namespace ParkingDateTimeSelectionTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(ParkingDateTimeSelectionType)
enum class ParkingDateTimeSelectionType { arriving, leaving };
Q_ENUM_NS(ParkingDateTimeSelectionType)
} // namespace ParkingDateTimeSelectionTypes
using ParkingDateTimeSelectionType = ParkingDateTimeSelectionTypes::ParkingDateTimeSelectionType;

// A window's date as the parking requests send it: the request-time text in `zone` (the device's
// when none is given), percent-encoded for a query with "+" written as "%2b" and ":" kept raw:
// "2024-05-01T09:30:00%2b10:00".
QString parkingRequestTimeText(const QDateTime& date, const std::optional<QTimeZone>& zone = std::nullopt);

// The one-line English summary of a parking window as seen at `now`, in the region's calendar
// and zone, as the car parks' hours are: "Parking now for 30 min", "Parking now for 1 hour", "Parking today
// from 10:15 to 12:00" or "Parking from 5 Mar 23:45 to 6 Mar 00:15".
QString parkingTimeRangeText(const QDateTime& start, const QDateTime& end, const QDateTime& now);

// The parking time window: when the traveller arrives (`startDate`) and leaves (`endDate`), the
// rate box's copy of both (`tmpStartDate`, `tmpEndDate`, which follow every write of the chosen
// window), the chosen preset and a one-line summary of the window (`parkingTimeRange`). Starts as
// now to now plus 30 minutes, and stays "now" until the traveller sets a window: each
// refreshUnchosenWindow() (called wherever parking is shown or fetched) moves an unchosen window
// to the present minute. A write of `startDate` or `endDate` from outside the store (the picker's
// Done) that leaves the default 30 minutes from the present minute goes on following the clock;
// any other is the traveller's window and is kept. The store keeps no order between start and
// end; the picker hands it windows of at least 30 minutes.
// Main thread.
class ParkingTimeStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(QDateTime startDate READ startDateValue WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDateTime endDate READ endDateValue WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(QDateTime tmpStartDate READ tmpStartDateValue WRITE setTmpStartDate NOTIFY tmpStartDateChanged)
    Q_PROPERTY(QDateTime tmpEndDate READ tmpEndDateValue WRITE setTmpEndDate NOTIFY tmpEndDateChanged)
    Q_PROPERTY(orvel::ParkingTimeTypes::ParkingTimeType parkingTimeType READ parkingTimeTypeValue WRITE
                   setParkingTimeType NOTIFY parkingTimeTypeChanged)
    Q_PROPERTY(QString parkingTimeRange READ parkingTimeRangeValue NOTIFY parkingTimeRangeChanged)
    Q_PROPERTY(QStringList parkingTimeList READ parkingTimeListValue CONSTANT)

public:
    // Reads the clock for the initial window; the summary reads it at every change.
    explicit ParkingTimeStore(const Clock& clock, QObject* parent = nullptr);
    ~ParkingTimeStore() override;

    // The titles of the presets, in preset order.
    const QStringList parkingTimeList;
    rx::Published<QDateTime> startDate;
    rx::Published<QDateTime> endDate;
    rx::Published<QDateTime> tmpStartDate;
    rx::Published<QDateTime> tmpEndDate;
    rx::Published<ParkingTimeType> parkingTimeType{ParkingTimeType::oneHrFromNow};
    rx::Published<ParkingTimeViewMode> parkingTimeViewMode{ParkingTimeViewMode::listTimeMode};
    rx::Published<bool> isShowMore{false};
    rx::Published<double> contentHeight{200};
    rx::Published<bool> isTimePickerPresented{false};
    rx::Published<ParkingDateTimeSelectionType> dateSelectionType{ParkingDateTimeSelectionType::arriving};
    // The summary of the latest window, made when it was written.
    rx::Published<QString> parkingTimeRange;
    rx::CancellableSet cancellables;

    // Copies the chosen window into the rate box's copy.
    Q_INVOKABLE void resetTmpParkingTime();
    // While the traveller has not set a window, moves it to start now (for the default 30 minutes)
    // when the present minute is another than its start's, as the picker's Now would; a window the
    // traveller set stays as it is.
    void refreshUnchosenWindow();

    // The clock behind every "now" of the parking views: the initial window and its summaries,
    // the time picker's rules, the open status of the list's rows, the card and its rate box, and
    // the time the card's live figures were shown.
    const Clock& clock() const { return m_clock; }

    QDateTime startDateValue() const { return startDate.get(); }
    void setStartDate(const QDateTime& value) { startDate = value; }
    QDateTime endDateValue() const { return endDate.get(); }
    void setEndDate(const QDateTime& value) { endDate = value; }
    QDateTime tmpStartDateValue() const { return tmpStartDate.get(); }
    void setTmpStartDate(const QDateTime& value) { tmpStartDate = value; }
    QDateTime tmpEndDateValue() const { return tmpEndDate.get(); }
    void setTmpEndDate(const QDateTime& value) { tmpEndDate = value; }
    ParkingTimeType parkingTimeTypeValue() const { return parkingTimeType.get(); }
    void setParkingTimeType(ParkingTimeType value) { parkingTimeType = value; }
    QString parkingTimeRangeValue() const { return parkingTimeRange.get(); }
    QStringList parkingTimeListValue() const { return parkingTimeList; }

Q_SIGNALS:
    void startDateChanged();
    void endDateChanged();
    void tmpStartDateChanged();
    void tmpEndDateChanged();
    void parkingTimeTypeChanged();
    void parkingTimeRangeChanged();

private:
    QString calcParkingTimeRange(const QDateTime& start, const QDateTime& end) const;
    // Whether the window as now written is the traveller's own or still follows the clock.
    void noteWrittenWindow();

    const Clock& m_clock;
    bool m_windowChosen = false;
    bool m_refreshing = false; // the store's own move of an unchosen window
};

} // namespace orvel
