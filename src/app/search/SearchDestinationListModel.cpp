/*
 * Serves shared place rows to a view and decides whether a new list updates them in place or
 * resets the model. setItems is the one writer, and neither of its paths lets a null row in, so
 * data() reads rows without a null check.
 */
#include "search/SearchDestinationListModel.h"

#include "app/model/LocationSearchResult.h"
#include "search/SearchDestinationListItem.h"

#include <algorithm>

namespace orvel {

SearchDestinationListModel::SearchDestinationListModel(QObject* parent)
    : QAbstractListModel(parent) {}

SearchDestinationListModel::Kind SearchDestinationListModel::kindOf(const std::optional<QString>& type) {
    // A missing type and an unknown one both end up empty here and count as a plain location.
    const auto kind = type ? locationTypeFromRaw(*type) : std::nullopt;
    if (!kind)
        return Kind::Location;
    switch (*kind) {
    case LocationType::airport:
        return Kind::Airport;
    case LocationType::station:
    case LocationType::transit_hub:
        return Kind::Train;
    case LocationType::location:
        break;
    }
    return Kind::Location;
}

void SearchDestinationListModel::setItems(std::vector<std::shared_ptr<SearchDestinationListItem>> items) {
    // The sizes are compared first because std::equal would otherwise read past the end of
    // m_items. Order matters: the same two places swapped cause a reset. A null row never matches,
    // so it leads to the reset that removes it.
    const bool samePlaces =
        items.size() == m_items.size() &&
        std::equal(items.begin(), items.end(), m_items.begin(), [](const auto& a, const auto& b) {
            return a && b && a->id() == b->id() && a->name == b->name && a->address == b->address &&
                   a->type == b->type;
        });
    if (samePlaces) {
        // The new row objects are still taken over, as their distances may differ. The other roles
        // come from the fields just compared, so only the distance is announced. An empty list has
        // no first or last row to name.
        m_items = std::move(items);
        if (!m_items.empty())
            Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {DistanceRole});
        return;
    }
    const int before = count();
    beginResetModel();
    m_items = std::move(items);
    // Nulls are removed before the reset ends, so the view never sees them and count() below is
    // final. Replacing three rows with three others emits no countChanged.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

std::shared_ptr<SearchDestinationListItem> SearchDestinationListModel::itemAt(int row) const {
    if (row < 0 || row >= count())
        return nullptr;
    return m_items[std::size_t(row)];
}

int SearchDestinationListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant SearchDestinationListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SearchDestinationListItem& item = *m_items[std::size_t(index.row())];
    switch (role) {
    case PlaceIdRole:
        return item.id();
    case NameRole:
        return item.name;
    case AddressRole:
        // A missing address reads as an empty text; HasAddressRole tells it apart from one that is
        // present but empty.
        return item.address.value_or(QString());
    case HasAddressRole:
        return item.address.has_value();
    case DistanceRole:
        return item.distanceFromUser.get().value_or(QString());
    case KindRole:
        return int(kindOf(item.type));
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchDestinationListModel::roleNames() const {
    return {{PlaceIdRole, "placeId"},       {NameRole, "name"},         {AddressRole, "address"},
            {HasAddressRole, "hasAddress"}, {DistanceRole, "distance"}, {KindRole, "kind"}};
}

} // namespace orvel

#include "moc_SearchDestinationListModel.cpp"
