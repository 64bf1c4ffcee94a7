#pragma once

#include "app/backend/AnyError.h"
#include "app/common/Coordinate.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class SearchDestinationDataSource;
class SearchDestinationListItem;
class UserLocationDataSource;
namespace rx {
class Scheduler;
}

// The destination search card's text and results. Every new text starts a place search near the
// map centre the store was made with (a text of blanks clears the results); a newer search
// replaces one still running. Rows are measured from the traveller's position when known.
// Main thread; answers are taken on a later turn of the scheduler.
class SearchDestinationStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(QString searchText READ searchTextValue WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY searchResultsChanged)

public:
    SearchDestinationStore(SearchDestinationDataSource& dataSource,
                           const UserLocationDataSource& usersLocationDataSource,
                           std::optional<Coordinate> mapCenterCoordinate, rx::Scheduler& scheduler,
                           QObject* parent = nullptr);
    ~SearchDestinationStore() override;

    rx::Published<QString> searchText;
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>> searchResults;
    rx::Published<std::optional<AnyError>> error;
    // The running place search; empty once it ended.
    rx::AnyCancellable searchDestinationsCancellable;

    const std::optional<Coordinate>& mapCenterCoordinate() const { return m_mapCenterCoordinate; }

    QString searchTextValue() const { return searchText.get(); }
    void setSearchText(const QString& value) { searchText = value; }
    int resultCount() const { return int(searchResults.get().size()); }

Q_SIGNALS:
    void searchTextChanged();
    void searchResultsChanged();

private:
    void searchDestinations(const QString& text);

    SearchDestinationDataSource& m_dataSource;
    const UserLocationDataSource& m_usersLocationDataSource;
    std::optional<Coordinate> m_mapCenterCoordinate;
    rx::Scheduler& m_scheduler;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
