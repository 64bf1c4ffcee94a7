#pragma once

#include "planner/JourneySearchStore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The planner's result rows in display order: the store's merged list sorted by arrival time,
// earliest first, keeping the store's order for equal arrivals. Rows are inserted and removed one
// by one as the store's list changes, so delegates of rows that stay keep their state. A row is
// the same trip as long as its item is equal (the same `id`): a new search that finds a trip
// again keeps its row and hands it the new item.
class JourneyListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the planner controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1, ItemIdRole };

    explicit JourneyListModel(QObject* parent = nullptr);

    void setItems(JourneyListItems items);
    const JourneyListItems& items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    // The rows sorted for display.
    static JourneyListItems sortedForDisplay(JourneyListItems items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    JourneyListItems m_items;
};

} // namespace orvel
