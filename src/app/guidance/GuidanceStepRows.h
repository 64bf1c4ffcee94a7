#pragma once

#include "app/model/Direction.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class LocationSearchResult;

// The trip card's rows (each a JourneyDirectionCell map under the role "row"): the origin row
// while no step is passed, one row per step not yet passed, and the destination row; none once
// every step is passed or without steps.
// Passing steps removes their rows from the top (going back puts them back there), so the list
// keeps the rows below as they are and the passed ones simply drop out; new steps or places reset
// the model; an update that leaves the rows as they are sends nothing.
class GuidanceStepRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the guidance store")

public:
    enum Role { RowRole = Qt::UserRole + 1 };

    explicit GuidanceStepRows(QObject* parent = nullptr);

    // The steps (stepIds[i] is the identity of steps[i]) between two places, `passed` of them behind.
    void setSteps(const std::optional<std::vector<Direction>>& steps, const std::vector<quint64>& stepIds,
                  const std::shared_ptr<const LocationSearchResult>& from,
                  const std::shared_ptr<const LocationSearchResult>& to, int passed);
    // The same steps with `passed` of them behind.
    void setPassed(int passed);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Entry {
        quint64 stepId = 0; // 0: the origin or destination row
        QVariantMap row;
        bool operator==(const Entry&) const = default;
    };
    // Where the shown rows start in m_all.
    int firstShown(int passed) const;

    // Every row of the trip: origin, the steps, destination; empty without steps.
    std::vector<Entry> m_all;
    int m_first = 0;
};

} // namespace orvel
