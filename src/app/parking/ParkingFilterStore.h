#pragma once

#include "platform/reactive/Published.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace orvel {

// How the parking list is ordered.
namespace ParkingSortTypes {
Q_NAMESPACE
enum class ParkingSortType { distance, price };
Q_ENUM_NS(ParkingSortType)
} // namespace ParkingSortTypes
using ParkingSortType = ParkingSortTypes::ParkingSortType;

QString toRaw(ParkingSortType type); // "distance", "price"
std::optional<ParkingSortType> parkingSortTypeFromRaw(QStringView raw);

// The parking filter: the sort key of the parking list, the selected parking types (indices of
// "off_street" = 0 and "on_street" = 1, in the order they were picked) and the vehicle's entry
// height in metres (below 1 means any height). A shared object: the map store holds the applied
// one, and the filter menu edits a copy that becomes the applied one on Apply. Main thread.
class ParkingFilterStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::ParkingSortTypes::ParkingSortType isSortBy READ isSortByValue WRITE setIsSortBy NOTIFY
                   isSortByChanged)
    Q_PROPERTY(QList<int> parkingTypeSelect READ parkingTypeSelectValue WRITE setParkingTypeSelect NOTIFY
                   parkingTypeSelectChanged)
    Q_PROPERTY(double heightValue READ heightValueValue WRITE setHeightValue NOTIFY heightValueChanged)

public:
    // The default filter: sorted by price, both types, any height.
    explicit ParkingFilterStore(QObject* parent = nullptr);

    // An independent copy of the sort key, the types and the height.
    std::shared_ptr<ParkingFilterStore> copy() const;

    rx::Published<ParkingSortType> isSortBy{ParkingSortType::price};
    rx::Published<QList<int>> parkingTypeSelect{QList<int>{0, 1}};
    rx::Published<double> heightValue{0.0};

    // "off_street" or "on_street" when exactly that one type is selected, else "parking".
    Q_INVOKABLE QString getfilterType() const;

    // The same selected types (in the same order) and the same height; the sort key takes no part.
    bool hasSameFilter(const ParkingFilterStore& other) const;

    ParkingSortType isSortByValue() const { return isSortBy.get(); }
    void setIsSortBy(ParkingSortType value) { isSortBy = value; }
    QList<int> parkingTypeSelectValue() const { return parkingTypeSelect.get(); }
    void setParkingTypeSelect(const QList<int>& value) { parkingTypeSelect = value; }
    double heightValueValue() const { return heightValue.get(); }
    void setHeightValue(double value) { heightValue = value; }

Q_SIGNALS:
    void isSortByChanged();
    void parkingTypeSelectChanged();
    void heightValueChanged();
};

} // namespace orvel
