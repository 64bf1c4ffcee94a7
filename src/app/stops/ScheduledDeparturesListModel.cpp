/*
 * Turns each new list of departure rows into the smallest set of row changes a view needs. The
 * merge first removes the rows whose departure is gone, then walks the new list from the top,
 * keeping, replacing, moving or inserting one position at a time. Both passes match rows by
 * departure id and rely on ids being unique in the old and the new list. Reads go straight to the
 * merged vector, whose shared pointers keep the row objects alive.
 */
#include "ScheduledDeparturesListModel.h"

#include "ScheduledDepartureListItem.h"

#include <QJSEngine>
#include <QSet>

namespace orvel {

ScheduledDeparturesListModel::ScheduledDeparturesListModel(QObject* parent)
    : QAbstractListModel(parent) {}

ScheduledDeparturesListModel::~ScheduledDeparturesListModel() = default;

int ScheduledDeparturesListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is one of its rows, and a row has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ScheduledDeparturesListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case DepartureRole:
        return QVariant::fromValue(row.get());
    case DepartureIdRole:
        return row->departureId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScheduledDeparturesListModel::roleNames() const {
    return {{DepartureRole, "departure"}, {DepartureIdRole, "departureId"}};
}

ScheduledDepartureListItem* ScheduledDeparturesListModel::get(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    ScheduledDepartureListItem* row = m_rows[static_cast<std::size_t>(index)].get();
    // The row has no parent, and the engine would take an object without one that an invokable
    // returns as its own and delete it once the script drops it. The model owns its rows.
    QJSEngine::setObjectOwnership(row, QJSEngine::CppOwnership);
    return row;
}

// Each change to the vector sits between its begin and end call, so views never see a count that
// disagrees with the announced change.
void ScheduledDeparturesListModel::setRows(const std::vector<Row>& incoming) {
    const int before = count();
    // The answer's departure ids; a repeated id keeps its first row only, so keys stay unique.
    std::vector<Row> next;
    next.reserve(incoming.size());
    QSet<QString> nextIds;
    for (const Row& row : incoming) {
        if (row && !nextIds.contains(row->departureId)) {
            nextIds.insert(row->departureId);
            next.push_back(row);
        }
    }

    // 1. Rows whose departure left the answer, in runs from the end.
    for (int i = count() - 1; i >= 0;) {
        if (nextIds.contains(m_rows[static_cast<std::size_t>(i)]->departureId)) {
            --i;
            continue;
        }
        // Extends the run upwards so that neighbours leave in one removal: with rows A B C D and
        // an answer of A D, i is 2, first becomes 1, and B and C go together. Working from the end
        // keeps the lower indexes valid.
        int first = i;
        while (first > 0 && !nextIds.contains(m_rows[static_cast<std::size_t>(first - 1)]->departureId))
            --first;
        beginRemoveRows(QModelIndex(), first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    // 2. Walk the answer: keep, replace, move into place or insert.
    for (int i = 0; i < static_cast<int>(next.size()); ++i) {
        const Row& wanted = next[static_cast<std::size_t>(i)];
        if (i < count() && m_rows[static_cast<std::size_t>(i)]->departureId == wanted->departureId) {
            Row& current = m_rows[static_cast<std::size_t>(i)];
            if (current != wanted) {
                current = wanted;
                const QModelIndex changed = index(i);
                Q_EMIT dataChanged(changed, changed, {DepartureRole});
            }
            continue;
        }
        int found = -1;
        // Earlier positions are settled, so the search starts below i and a move always goes
        // upwards. For rows A B C and an answer of C A B, C moves from 2 to 0 and the others then
        // match in place.
        for (int j = i + 1; j < count(); ++j) {
            if (m_rows[static_cast<std::size_t>(j)]->departureId == wanted->departureId) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), i);
            Row moved = std::move(m_rows[static_cast<std::size_t>(found)]);
            m_rows.erase(m_rows.begin() + found);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
            Row& current = m_rows[static_cast<std::size_t>(i)];
            if (current != wanted) {
                current = wanted;
                const QModelIndex changed = index(i);
                Q_EMIT dataChanged(changed, changed, {DepartureRole});
            }
        } else {
            beginInsertRows(QModelIndex(), i, i);
            m_rows.insert(m_rows.begin() + i, wanted);
            endInsertRows();
        }
    }
    // Compares totals only: one departure replaced by another changes rows but not the count, so
    // it sends no count signal.
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvel

#include "moc_ScheduledDeparturesListModel.cpp"
