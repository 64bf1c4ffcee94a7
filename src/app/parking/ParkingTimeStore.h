#pragma once

#include "platform/reactive/Published.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringView>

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

// The parking time window: when the traveller arrives (`startDate`) and leaves (`endDate`), the
// picker's working copy of both (`tmpStartDate`, `tmpEndDate`, which follow every write of the
// chosen window) and the chosen preset. Starts as now to now plus 30 minutes. The store keeps no
// order between start and end; the picker hands it windows of at least 30 minutes.
// Main thread.
class ParkingTimeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDateTime startDate READ startDateValue WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDateTime endDate READ endDateValue WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(QDateTime tmpStartDate READ tmpStartDateValue WRITE setTmpStartDate NOTIFY tmpStartDateChanged)
    Q_PROPERTY(QDateTime tmpEndDate READ tmpEndDateValue WRITE setTmpEndDate NOTIFY tmpEndDateChanged)
    Q_PROPERTY(orvel::ParkingTimeTypes::ParkingTimeType parkingTimeType READ parkingTimeTypeValue WRITE
                   setParkingTimeType NOTIFY parkingTimeTypeChanged)

public:
    // Reads the clock once for the initial window.
    explicit ParkingTimeStore(const Clock& clock, QObject* parent = nullptr);

    rx::Published<QDateTime> startDate;
    rx::Published<QDateTime> endDate;
    rx::Published<QDateTime> tmpStartDate;
    rx::Published<QDateTime> tmpEndDate;
    rx::Published<ParkingTimeType> parkingTimeType{ParkingTimeType::oneHrFromNow};

    // Copies the chosen window into the working copy.
    Q_INVOKABLE void resetTmpParkingTime();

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

Q_SIGNALS:
    void startDateChanged();
    void endDateChanged();
    void tmpStartDateChanged();
    void tmpEndDateChanged();
    void parkingTimeTypeChanged();
};

} // namespace orvel
