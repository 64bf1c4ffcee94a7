#include "ParkingFilterStore.h"

namespace orvel {

QString toRaw(ParkingSortType type) {
    switch (type) {
    case ParkingSortType::distance:
        return QStringLiteral("distance");
    case ParkingSortType::price:
        return QStringLiteral("price");
    }
    return {};
}

std::optional<ParkingSortType> parkingSortTypeFromRaw(QStringView raw) {
    if (raw == u"distance")
        return ParkingSortType::distance;
    if (raw == u"price")
        return ParkingSortType::price;
    return std::nullopt;
}

ParkingFilterStore::ParkingFilterStore(QObject* parent)
    : QObject(parent) {
    isSortBy.setNotify([this] { Q_EMIT isSortByChanged(); });
    parkingTypeSelect.setNotify([this] { Q_EMIT parkingTypeSelectChanged(); });
    heightValue.setNotify([this] { Q_EMIT heightValueChanged(); });
}

std::shared_ptr<ParkingFilterStore> ParkingFilterStore::copy() const {
    auto other = std::make_shared<ParkingFilterStore>();
    other->isSortBy = isSortBy.get();
    other->parkingTypeSelect = parkingTypeSelect.get();
    other->heightValue = heightValue.get();
    return other;
}

QString ParkingFilterStore::getfilterType() const {
    const QList<int>& selected = parkingTypeSelect.get();
    if (selected == QList<int>{0})
        return QStringLiteral("off_street");
    if (selected == QList<int>{1})
        return QStringLiteral("on_street");
    return QStringLiteral("parking");
}

bool ParkingFilterStore::hasSameFilter(const ParkingFilterStore& other) const {
    return parkingTypeSelect.get() == other.parkingTypeSelect.get() &&
           heightValue.get() == other.heightValue.get();
}

} // namespace orvel
