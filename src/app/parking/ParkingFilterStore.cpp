/*
 * Holds the filter's values and works out what they amount to for views and requests. A change of
 * the types or the height raises filterChanged besides its own signal, and the default check is
 * announced through it. Selections are indices into the choice list, which also supplies the
 * request values and labels, so the order of that list must not change on its own.
 */
#include "ParkingFilterStore.h"

#include "app/common/LocalizedString.h"

namespace orvel {

namespace {

// Must agree with the initial value of parkingTypeSelect, or a new filter would count as changed.
const QList<int> defaultSelection{0, 1};

QList<std::pair<QString, QString>> parkingTypeChoices() {
    namespace L = LocalizedString::Map::ParkingFilter;
    return {{QStringLiteral("off_street"), L::parking_off_street()},
            {QStringLiteral("on_street"), L::parking_on_street()}};
}

} // namespace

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

QString parkingSortTypeLabel(ParkingSortType type) {
    namespace L = LocalizedString::Map::ParkingFilter;
    return type == ParkingSortType::distance ? L::parking_distance() : L::parking_price();
}

// The labels are looked up once, here, and stay as they are for the life of the object.
ParkingFilterStore::ParkingFilterStore(QObject* parent)
    : QObject(parent)
    , listMultiChoice(parkingTypeChoices()) {
    // No filterChanged here, because the sort key takes no part in the default check.
    isSortBy.setNotify([this] { Q_EMIT isSortByChanged(); });
    parkingTypeSelect.setNotify([this] {
        Q_EMIT parkingTypeSelectChanged();
        Q_EMIT filterChanged();
    });
    heightValue.setNotify([this] {
        Q_EMIT heightValueChanged();
        Q_EMIT filterChanged();
    });
}

std::shared_ptr<ParkingFilterStore> ParkingFilterStore::copy() const {
    auto other = std::make_shared<ParkingFilterStore>();
    other->isSortBy = isSortBy.get();
    other->parkingTypeSelect = parkingTypeSelect.get();
    other->heightValue = heightValue.get();
    return other;
}

void ParkingFilterStore::setToDefault() {
    parkingTypeSelect = defaultSelection;
    heightValue = 0.0;
}

// From [0, 1], toggling 0 gives [1] and toggling it again gives [1, 0]. Removing the last type is
// allowed and leaves an empty list.
void ParkingFilterStore::toggleParkingType(int index) {
    if (index < 0 || index >= listMultiChoice.size())
        return;
    QList<int> selected = parkingTypeSelect.get();
    if (const qsizetype at = selected.indexOf(index); at >= 0)
        selected.removeAt(at);
    else
        selected.append(index);
    parkingTypeSelect = selected;
}

bool ParkingFilterStore::isdifferenceWithDefault() const {
    return parkingTypeSelect.get() != defaultSelection || heightValue.get() >= 1.0;
}

QStringList ParkingFilterStore::getListFilterType() const {
    QStringList keys;
    for (int index : parkingTypeSelect.get()) {
        // parkingTypeSelect can be written directly with any indices, so those that name no choice
        // are passed over.
        if (index >= 0 && index < listMultiChoice.size())
            keys.append(listMultiChoice.at(index).first);
    }
    return keys;
}

QString ParkingFilterStore::getfilterType() const {
    const QStringList keys = getListFilterType();
    return keys.size() == 1 ? keys.front() : QStringLiteral("parking");
}

// Heights are compared exactly, so 0 and 0.5 differ here although both mean any height.
bool ParkingFilterStore::hasSameFilter(const ParkingFilterStore& other) const {
    return parkingTypeSelect.get() == other.parkingTypeSelect.get() &&
           heightValue.get() == other.heightValue.get();
}

QStringList ParkingFilterStore::parkingTypeLabels() const {
    QStringList labels;
    for (const auto& choice : listMultiChoice)
        labels.append(choice.second);
    return labels;
}

} // namespace orvel

#include "moc_ParkingFilterStore.cpp"
