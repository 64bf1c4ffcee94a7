/*
 * Keeps the sorted result rows and turns each new list into the smallest set of row signals it
 * can, so that views keep the delegates of unchanged rows. setItems sorts, removes, then walks the
 * new list to update or insert, and falls back to a full reset when kept rows change order. Rows
 * are matched by item equality, that is by id text, not by pointer.
 */
#include "planner/JourneyListModel.h"

#include "planner/JourneyListItem.h"

#include <algorithm>

namespace orvel {

JourneyListModel::JourneyListModel(QObject* parent)
    : QAbstractListModel(parent) {}

JourneyListItems JourneyListModel::sortedForDisplay(JourneyListItems items) {
    // Stability matters beyond looks: if equal arrivals swapped places between two calls, setItems
    // would see a moved row and reset the model.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a->journey.arrivingTime.date < b->journey.arrivingTime.date;
    });
    return items;
}

namespace {

// The position of the trip equal to `item` in `items`, or the end.
JourneyListItems::const_iterator findTrip(const JourneyListItems& items, const JourneyListItem& item) {
    return std::find_if(items.begin(), items.end(), [&](const auto& other) { return *other == item; });
}

} // namespace

void JourneyListModel::setItems(JourneyListItems next) {
    next = sortedForDisplay(std::move(next));
    const int before = count();
    // Rows that left, from the bottom up, then the new rows at their places.
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        // Going downwards, an erase shifts only rows already visited, so the indexes still to come
        // stay right.
        if (findTrip(next, *m_items[std::size_t(i)]) == next.end()) {
            beginRemoveRows({}, i, i);
            m_items.erase(m_items.begin() + i);
            endRemoveRows();
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < next.size(); ++i) {
        // kept equals i at the top of each pass, and rows before it already match next. From [A,
        // B] to [A, C, B], A matches, C is inserted at 1, and B then matches at 2.
        const bool wasThere = kept < m_items.size() && *m_items[kept] == *next[i];
        if (wasThere) {
            // This compares pointers: an equal trip held by a new object. Its id is the same by
            // definition, so only ItemRole is announced.
            if (m_items[kept] != next[i]) {
                m_items[kept] = next[i];
                const QModelIndex row = index(int(kept));
                Q_EMIT dataChanged(row, row, {ItemRole});
            }
            ++kept;
            continue;
        }
        if (findTrip(m_items, *next[i]) != m_items.end()) {
            // A row moved: the order changed under a kept row, start over.
            beginResetModel();
            m_items = std::move(next);
            endResetModel();
            if (count() != before)
                Q_EMIT countChanged();
            return;
        }
        beginInsertRows({}, int(i), int(i));
        m_items.insert(m_items.begin() + std::ptrdiff_t(i), next[i]);
        endInsertRows();
        ++kept;
    }
    // Sent once, after the row changes, and only if the total differs from the one at entry.
    if (count() != before)
        Q_EMIT countChanged();
}

int JourneyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant JourneyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const auto& item = m_items[std::size_t(index.row())];
    switch (role) {
    case ItemRole:
        // The view gets a plain pointer; the handle in m_items is what keeps the object alive for
        // the row.
        return QVariant::fromValue(static_cast<QObject*>(item.get()));
    case ItemIdRole:
        return item->id();
    default:
        return {};
    }
}

QHash<int, QByteArray> JourneyListModel::roleNames() const {
    return {{ItemRole, "item"}, {ItemIdRole, "itemId"}};
}

} // namespace orvel

#include "moc_JourneyListModel.cpp"
