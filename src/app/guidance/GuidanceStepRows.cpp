/*
 * Keeps every row of a trip in one list and shows its tail from m_first on, so passing a step only
 * moves that start. setSteps() rebuilds the list and resets the model when the content differs;
 * otherwise it leaves the move to setPassed(), which announces it as rows leaving or entering at
 * the top.
 */
#include "guidance/GuidanceStepRows.h"

#include "planner/JourneyDetailsController.h"

#include <algorithm>

namespace orvel {

GuidanceStepRows::GuidanceStepRows(QObject* parent)
    : QAbstractListModel(parent) {}

void GuidanceStepRows::setSteps(const std::optional<std::vector<Direction>>& steps,
                                const std::vector<quint64>& stepIds,
                                const std::shared_ptr<const LocationSearchResult>& from,
                                const std::shared_ptr<const LocationSearchResult>& to, int passed) {
    std::vector<Entry> all;
    if (steps && !steps->empty()) {
        all.reserve(steps->size() + 2);
        all.push_back(Entry{0, directionPlaceRow(true, from)});
        // When there are fewer ids than steps, the remaining steps get 0 instead of a read past
        // the end.
        for (std::size_t i = 0; i < steps->size(); ++i)
            all.push_back(Entry{i < stepIds.size() ? stepIds[i] : 0, directionStepRow((*steps)[i])});
        all.push_back(Entry{0, directionPlaceRow(false, to)});
    }
    // Ids count in this comparison too, so steps that look the same but have new ids still reset
    // the model.
    if (all == m_all) {
        setPassed(passed);
        return;
    }
    beginResetModel();
    m_all = std::move(all);
    m_first = firstShown(passed);
    endResetModel();
}

void GuidanceStepRows::setPassed(int passed) {
    const int first = firstShown(passed);
    if (first > m_first) {
        // Qt's row range includes its last row: with five steps, going from none passed to two
        // moves the start from 0 to 3 and removes rows 0 to 2.
        beginRemoveRows(QModelIndex(), 0, first - m_first - 1);
        m_first = first;
        endRemoveRows();
    } else if (first < m_first) {
        beginInsertRows(QModelIndex(), 0, m_first - first - 1);
        m_first = first;
        endInsertRows();
    }
}

// Five steps make seven rows. None passed gives 0, one gives 2, four give 5 (the last step and the
// destination), and five or more give 7, an empty list.
int GuidanceStepRows::firstShown(int passed) const {
    const int size = static_cast<int>(m_all.size());
    const int steps = std::max(0, size - 2);
    passed = std::max(0, passed);
    // The origin row goes with the first step; every step behind: nothing left, not even the
    // destination row.
    if (passed >= steps)
        return size;
    return passed == 0 ? 0 : passed + 1;
}

int GuidanceStepRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_all.size()) - m_first;
}

QVariant GuidanceStepRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != RowRole)
        return {};
    return m_all[static_cast<std::size_t>(m_first + index.row())].row;
}

QHash<int, QByteArray> GuidanceStepRows::roleNames() const {
    return {{RowRole, "row"}};
}

} // namespace orvel

#include "moc_GuidanceStepRows.cpp"
