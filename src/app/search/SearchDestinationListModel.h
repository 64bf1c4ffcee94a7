#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace orvel {

class SearchDestinationListItem;

// The rows of a place list (search results or recent searches) for the search sheet. A new list
// of the same places in the same order updates the rows in place, so the view keeps its scroll
// position and focus; another list resets the model.
class SearchDestinationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the search sheet's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PlaceIdRole = Qt::UserRole + 1,
        NameRole,
        AddressRole,
        HasAddressRole,
        DistanceRole,
        KindRole
    };
    // The icon family of a row's place.
    enum class Kind { Location = 0, Airport = 1, Train = 2 };
    Q_ENUM(Kind)

    explicit SearchDestinationListModel(QObject* parent = nullptr);

    void setItems(std::vector<std::shared_ptr<SearchDestinationListItem>> items);
    const std::vector<std::shared_ptr<SearchDestinationListItem>>& items() const { return m_items; }
    std::shared_ptr<SearchDestinationListItem> itemAt(int row) const;
    int count() const { return int(m_items.size()); }

    // "airport" is an airport, "station" and "transit_hub" a train station, anything else (letter
    // case included) a plain location.
    static Kind kindOf(const std::optional<QString>& type);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::vector<std::shared_ptr<SearchDestinationListItem>> m_items;
};

} // namespace orvel
