/*
 * Presents the off-street car parks as list rows for a view. Only the parkings, the window and two
 * flags are stored; prices, opening status and travel texts are worked out in data() on each read.
 * A change to the window or a flag therefore only has to tell the view to read again through
 * redrawAll(), while a new list of parkings resets the model.
 */
#include "OffStreetParkingListModel.h"

#include "ParkingCardModel.h"
#include "ParkingTimeStore.h"
#include "app/common/LocalizedString.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NumberText.h"

namespace orvel {

QString offStreetRowPriceText(float cost, bool hasHours, OpenTimeStatus status) {
    const QString currency = LocalizedString::Map::Parking::unit_price();
    // An unknown price is reported before the hours are looked at, so a closed car park without a
    // price shows the no-cost text. The negation also catches NaN.
    if (!(cost >= 0))
        return currency + LocalizedString::NewParking::not_any_cost_info_text();
    if (!hasHours || status != OpenTimeStatus::open)
        return LocalizedString::NewParking::not_any_info_text();
    return currency + printfText("%.1f", double(cost));
}

QString buildEtaText(double distance, JourneyLegType type) {
    constexpr double walkingMetresPerSecond = 1.1111;
    // Walking shows a duration, other ways of travel a distance. 1000 m / 1.1111 is about 900 s, a
    // quarter of an hour.
    if (type == JourneyLegType::walk)
        return parseTimeInterval(distance / walkingMetresPerSecond);
    return distanceText(distance);
}

ParkingETAInfo makeParkingDistanceInfo(const POIParkingAnnotation* parking, bool hasDestination) {
    ParkingETAInfo info;
    info.nearbyDestination = hasDestination;
    // With a destination the trip is the walk from the car park to it; without one it is the drive
    // to the car park.
    info.transportType = hasDestination ? JourneyLegType::walk : JourneyLegType::drive;
    // With no parking or no eta the text stays empty, which ShowsEtaRole uses to hide the travel
    // part of the row.
    if (parking && parking->eta) {
        if (parking->eta->distance)
            info.distance = double(*parking->eta->distance);
        info.text = parking->eta->etaText(info.transportType);
    }
    // The cost is left at -1 here; a row's price comes from the annotation's own cost.
    info.cost = -1;
    return info;
}

OffStreetParkingListModel::OffStreetParkingListModel(QObject* parent)
    : QAbstractListModel(parent) {
    // ShowsEtaRole depends on the user location flag, so rows must be read again when it changes.
    connect(this, &OffStreetParkingListModel::hasUserLocationChanged, this,
            &OffStreetParkingListModel::redrawAll);
}

void OffStreetParkingListModel::setParkings(ParkingList parkings) {
    // The swap must sit between the begin and end calls, so that views drop their old indexes
    // before the rows change. countChanged follows once the new count can be read.
    beginResetModel();
    m_parkings = std::move(parkings);
    endResetModel();
    Q_EMIT countChanged();
}

void OffStreetParkingListModel::setWindow(ParkingTimeStore* window) {
    if (m_window == window)
        return;
    // On the first call both connections are still empty and disconnecting them does nothing.
    disconnect(m_startConnection);
    disconnect(m_endConnection);
    m_window = window;
    if (window) {
        // Follows startDate and endDate, the values data() reads, not the working copies that
        // MyRateModel follows. An edit therefore reaches the list only once these dates change.
        m_startConnection =
            connect(window, &ParkingTimeStore::startDateChanged, this, &OffStreetParkingListModel::redrawAll);
        m_endConnection =
            connect(window, &ParkingTimeStore::endDateChanged, this, &OffStreetParkingListModel::redrawAll);
    }
    Q_EMIT windowChanged();
    redrawAll();
}

void OffStreetParkingListModel::setHasDestination(bool value) {
    if (m_hasDestination == value)
        return;
    m_hasDestination = value;
    Q_EMIT hasDestinationChanged();
    redrawAll();
}

void OffStreetParkingListModel::redrawAll() {
    // An empty list has no first or last index to report. Without a role list, dataChanged tells
    // views that every role may have changed.
    if (!m_parkings.empty())
        Q_EMIT dataChanged(index(0), index(int(m_parkings.size()) - 1));
}

std::shared_ptr<POIParkingAnnotation> OffStreetParkingListModel::parkingAt(int row) const {
    if (row < 0 || row >= int(m_parkings.size()))
        return nullptr;
    return m_parkings[std::size_t(row)];
}

int OffStreetParkingListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_parkings.size());
}

QVariant OffStreetParkingListModel::data(const QModelIndex& index, int role) const {
    const auto parking = parkingAt(index.row());
    // An invalid index has row -1, for which parkingAt() returns null; the same check covers a
    // null entry in the list.
    if (!index.isValid() || !parking)
        return {};
    const POIParkingAnnotation& poi = *parking;
    switch (role) {
    case PointIdRole:
        return poi.pointID;
    case NameRole:
        return poi.name;
    case AddressRole:
        return poi.address;
    case ShowsAddressRole:
        return poi.address != poi.name;
    case HasHoursRole:
        return !poi.openingHours.empty();
    case PriceTextRole:
    case StatusKeyRole:
    case HoursTextRole: {
        // Price, status and hours all depend on the window, so without one all three are empty.
        if (!m_window)
            return QString();
        const QDateTime start = m_window->startDate.get();
        const QDateTime end = m_window->endDate.get();
        const auto entry = startParkingDateWorkingHours(start, poi.openingHours);
        const OpenTimeStatus status = openTimeStatus(start, end, poi.openingHours, m_window->clock().now());
        // Answered before the check for an entry, because a car park without hours still gets a
        // price text, while its status and hours stay empty.
        if (role == PriceTextRole)
            return offStreetRowPriceText(poi.cost, entry.has_value(), status);
        if (!entry)
            return QString();
        if (role == StatusKeyRole)
            return toRaw(status);
        return parkingHoursLine(*entry);
    }
    case EtaTextRole:
        return makeParkingDistanceInfo(&poi, m_hasDestination).text;
    case EtaWalkingRole:
        return m_hasDestination;
    case ShowsEtaRole:
        return (m_hasDestination || m_hasUserLocation) &&
               !makeParkingDistanceInfo(&poi, m_hasDestination).text.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> OffStreetParkingListModel::roleNames() const {
    // Delegates refer to these names, so a new role needs an entry here as well as a case in
    // data().
    return {{PointIdRole, "pointId"},           {NameRole, "name"},           {AddressRole, "address"},
            {ShowsAddressRole, "showsAddress"}, {PriceTextRole, "priceText"}, {HasHoursRole, "hasHours"},
            {StatusKeyRole, "statusKey"},       {HoursTextRole, "hoursText"}, {EtaTextRole, "etaText"},
            {EtaWalkingRole, "etaWalking"},     {ShowsEtaRole, "showsEta"}};
}

} // namespace orvel

#include "moc_OffStreetParkingListModel.cpp"
