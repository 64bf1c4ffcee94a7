#pragma once

#include "app/backend/AnyError.h"
#include "app/common/Coordinate.h"
#include "app/model/LocationSearchResult.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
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

// The destination search's text and results. Typed text is debounced (500 ms of quiet) and then
// searched near the map centre; a newer search replaces one still running, so an older answer
// never lands after a newer search started. Clearing the text empties the results at once, clears
// the error and drops a search still waiting out its debounce. An answer that arrives after the
// text was cleared is dropped. Rows are measured from the traveller's position at answer time.
// `userLocationResult` follows the traveller's position.
//
// forceReset() ends every pipeline for good; the published values keep what they held.
// Main thread; every pipeline delivers on a later turn of the scheduler.
class SearchDestinationStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator or the journey planner")
    Q_PROPERTY(QString searchText READ searchTextValue WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderTextValue NOTIFY placeholderTextChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY searchResultsChanged)
    Q_PROPERTY(bool hasPerformedSearch READ hasPerformedSearchValue NOTIFY hasPerformedSearchChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorDescription READ errorDescription NOTIFY errorChanged)
    Q_PROPERTY(bool hasUserLocationResult READ hasUserLocationResult NOTIFY userLocationResultChanged)

public:
    static constexpr std::chrono::milliseconds debounceInterval{500};

    // Without a map centre the flavour's default centre is used ("orvel" and "pell": Melbourne,
    // "zelvi": Sydney); any other flavour searches without one.
    SearchDestinationStore(SearchDestinationDataSource& dataSource,
                           const UserLocationDataSource& usersLocationDataSource,
                           std::optional<Coordinate> mapCenterCoordinate, rx::Scheduler& scheduler,
                           QObject* parent = nullptr);
    ~SearchDestinationStore() override;

    rx::Published<QString> searchText;
    rx::Published<QString> placeholderText;
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>> searchResults;
    rx::Published<bool> hasPerformedSearch{false};
    rx::Published<std::optional<AnyError>> error;
    rx::Published<std::optional<UserLocationResult>> userLocationResult;
    // Non-empty text on its way to the debounce; "" withdraws a text still waiting there.
    const rx::CurrentValueSubject<QString> debouncedSearchTextPublisher{QString()};
    // The running place search; empty once it ended.
    rx::AnyCancellable searchDestinationsCancellable;

    const std::optional<Coordinate>& mapCenterCoordinate() const { return m_mapCenterCoordinate; }
    const UserLocationDataSource& usersLocationDataSource() const { return m_usersLocationDataSource; }
    rx::Scheduler& scheduler() const { return m_scheduler; }

    // Cancels the running search and every pipeline; the store no longer reacts to anything.
    Q_INVOKABLE void forceReset();
    bool isReset() const { return m_reset; }

    QString searchTextValue() const { return searchText.get(); }
    void setSearchText(const QString& value) { searchText = value; }
    QString placeholderTextValue() const { return placeholderText.get(); }
    int resultCount() const { return int(searchResults.get().size()); }
    bool hasPerformedSearchValue() const { return hasPerformedSearch.get(); }
    bool hasError() const { return error.get().has_value(); }
    QString errorDescription() const { return error.get() ? error.get()->localizedDescription() : QString(); }
    bool hasUserLocationResult() const { return userLocationResult.get().has_value(); }

Q_SIGNALS:
    void searchTextChanged();
    void placeholderTextChanged();
    void searchResultsChanged();
    void hasPerformedSearchChanged();
    void errorChanged();
    void userLocationResultChanged();

private:
    void clear();
    void searchDestinations(const QString& text);

    SearchDestinationDataSource& m_dataSource;
    const UserLocationDataSource& m_usersLocationDataSource;
    std::optional<Coordinate> m_mapCenterCoordinate;
    rx::Scheduler& m_scheduler;
    rx::CancellableSet m_cancellables;
    bool m_reset = false;
};

} // namespace orvel
