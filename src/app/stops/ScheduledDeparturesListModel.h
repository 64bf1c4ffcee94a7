#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("stops/ScheduledDepartureListItem.h")

namespace orvel {

class ScheduledDepartureListItem;

// The departures list as the view reads it: one row per departure, keyed by its departure id.
// A new answer is merged row by row: departures that left the answer are removed, new ones
// inserted, reordered ones moved, and a departure whose row object changed takes the new object
// with a row-level change. The store hands the same object back for a departure whose row shows
// nothing new, so only real changes reach the view, and every departure has one live row. The
// model is never reset, so the list keeps its scroll position and delegates while it polls.
class ScheduledDeparturesListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the departures store")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { DepartureRole = Qt::UserRole + 1, DepartureIdRole };
    using Row = std::shared_ptr<ScheduledDepartureListItem>;

    explicit ScheduledDeparturesListModel(QObject* parent = nullptr);
    ~ScheduledDeparturesListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const std::vector<Row>& rows() const { return m_rows; }
    Q_INVOKABLE orvel::ScheduledDepartureListItem* get(int index) const;

    // Merges `rows` into the model as described above.
    void setRows(const std::vector<Row>& rows);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<Row> m_rows;
};

} // namespace orvel
