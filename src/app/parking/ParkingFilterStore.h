#pragma once

#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>

namespace orvel {

// How the parking list is ordered.
namespace ParkingSortTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(ParkingSortType)
enum class ParkingSortType { distance, price };
Q_ENUM_NS(ParkingSortType)
} // namespace ParkingSortTypes
using ParkingSortType = ParkingSortTypes::ParkingSortType;

QString toRaw(ParkingSortType type); // "distance", "price"
std::optional<ParkingSortType> parkingSortTypeFromRaw(QStringView raw);
// The label the sort sheet shows: the texts of "parking_distance" and "parking_price".
QString parkingSortTypeLabel(ParkingSortType type);

// The parking filter: the sort key of the parking list, the selected parking types (indices into
// `listMultiChoice`: "off_street" = 0 and "on_street" = 1, in the order they were picked) and the
// vehicle's entry height in metres (below 1 means any height). A shared object: the map store
// holds the applied one, and the filter menu edits a copy that becomes the applied one on Apply.
// Main thread.
class ParkingFilterStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map store and the filter menu")
    Q_PROPERTY(orvel::ParkingSortTypes::ParkingSortType isSortBy READ isSortByValue WRITE setIsSortBy NOTIFY
                   isSortByChanged)
    Q_PROPERTY(QList<int> parkingTypeSelect READ parkingTypeSelectValue WRITE setParkingTypeSelect NOTIFY
                   parkingTypeSelectChanged)
    Q_PROPERTY(double heightValue READ heightValueValue WRITE setHeightValue NOTIFY heightValueChanged)
    Q_PROPERTY(bool isdifferenceWithDefault READ isdifferenceWithDefault NOTIFY filterChanged)
    Q_PROPERTY(QStringList parkingTypeLabels READ parkingTypeLabels CONSTANT)

public:
    // The default filter: sorted by price, both types, any height.
    explicit ParkingFilterStore(QObject* parent = nullptr);

    // An independent copy of the sort key, the types and the height.
    std::shared_ptr<ParkingFilterStore> copy() const;

    rx::Published<ParkingSortType> isSortBy{ParkingSortType::price};
    rx::Published<QList<int>> parkingTypeSelect{QList<int>{0, 1}};
    rx::Published<double> heightValue{0.0};
    // The selectable parking types: (request value, label), always these two in this order.
    const QList<std::pair<QString, QString>> listMultiChoice;

    // Both types as [0, 1] and any height; the sort key stays.
    Q_INVOKABLE void setToDefault();
    // Removes the type's index when it is selected, appends it otherwise (so the order can
    // become [1, 0]). An index that names no type is ignored.
    Q_INVOKABLE void toggleParkingType(int index);
    Q_INVOKABLE bool isParkingTypeSelected(int index) const {
        return parkingTypeSelect.get().contains(index);
    }

    // Whether the types differ from [0, 1] (order included) or a height of 1 m or more is set.
    bool isdifferenceWithDefault() const;
    // The request values of the selected types, in selection order.
    QStringList getListFilterType() const;
    // "off_street" or "on_street" when exactly that one type is selected, else "parking".
    Q_INVOKABLE QString getfilterType() const;

    // The same selected types (in the same order) and the same height; the sort key takes no part.
    bool hasSameFilter(const ParkingFilterStore& other) const;
    friend bool operator==(const ParkingFilterStore& a, const ParkingFilterStore& b) {
        return a.hasSameFilter(b);
    }

    ParkingSortType isSortByValue() const { return isSortBy.get(); }
    void setIsSortBy(ParkingSortType value) { isSortBy = value; }
    QList<int> parkingTypeSelectValue() const { return parkingTypeSelect.get(); }
    void setParkingTypeSelect(const QList<int>& value) { parkingTypeSelect = value; }
    double heightValueValue() const { return heightValue.get(); }
    void setHeightValue(double value) { heightValue = value; }
    QStringList parkingTypeLabels() const;

Q_SIGNALS:
    void isSortByChanged();
    void parkingTypeSelectChanged();
    void heightValueChanged();
    void filterChanged();
};

// Carries the filter menu's Apply: the menu sends its working copy on `tapUpdate`, and the home
// card, its one subscriber, closes the menu and hands the copy to the map store. The map screen
// makes one and hands it to the home card, the side menu and the filter menu; copies share the
// one subject.
struct ParkingFilterPresenter {
    Q_GADGET
    QML_VALUE_TYPE(parkingFilterPresenter)

public:
    rx::PassthroughSubject<std::shared_ptr<ParkingFilterStore>> tapUpdate;
};

} // namespace orvel
