#include "ParkingTimeStore.h"

#include "platform/foundation/Clock.h"

#include <array>

namespace orvel {

namespace {

constexpr qint64 defaultWindowSeconds = 1800;

constexpr std::array<ParkingTimeType, 6> allParkingTimeTypes{
    ParkingTimeType::oneHrFromNow,  ParkingTimeType::twoHrsFromNow, ParkingTimeType::threeHrsFromNow,
    ParkingTimeType::fourHrsForNow, ParkingTimeType::allDay,        ParkingTimeType::setTimesDay};

} // namespace

QString toRaw(ParkingTimeType type) {
    switch (type) {
    case ParkingTimeType::oneHrFromNow:
        return QStringLiteral("oneHrFromNow");
    case ParkingTimeType::twoHrsFromNow:
        return QStringLiteral("twoHrsFromNow");
    case ParkingTimeType::threeHrsFromNow:
        return QStringLiteral("threeHrsFromNow");
    case ParkingTimeType::fourHrsForNow:
        return QStringLiteral("fourHrsForNow");
    case ParkingTimeType::allDay:
        return QStringLiteral("allDay");
    case ParkingTimeType::setTimesDay:
        return QStringLiteral("setTimesDay");
    }
    return {};
}

std::optional<ParkingTimeType> parkingTimeTypeFromRaw(QStringView raw) {
    for (ParkingTimeType type : allParkingTimeTypes) {
        if (raw == toRaw(type))
            return type;
    }
    return std::nullopt;
}

ParkingTimeStore::ParkingTimeStore(const Clock& clock, QObject* parent)
    : QObject(parent) {
    const QDateTime now = clock.now();
    startDate.set(now);
    endDate.set(now.addSecs(defaultWindowSeconds));
    tmpStartDate.set(now);
    tmpEndDate.set(now.addSecs(defaultWindowSeconds));
    startDate.setNotify([this] { Q_EMIT startDateChanged(); });
    endDate.setNotify([this] { Q_EMIT endDateChanged(); });
    tmpStartDate.setNotify([this] { Q_EMIT tmpStartDateChanged(); });
    tmpEndDate.setNotify([this] { Q_EMIT tmpEndDateChanged(); });
    parkingTimeType.setNotify([this] { Q_EMIT parkingTimeTypeChanged(); });
    // The working copy follows every write of the chosen window.
    startDate.setDidSet([this](const QDateTime&) { tmpStartDate = startDate.get(); });
    endDate.setDidSet([this](const QDateTime&) { tmpEndDate = endDate.get(); });
}

void ParkingTimeStore::resetTmpParkingTime() {
    tmpStartDate = startDate.get();
    tmpEndDate = endDate.get();
}

} // namespace orvel
