#pragma once

#include "planner/JourneyListModel.h"
#include "planner/JourneyPlannerRules.h"
#include "planner/JourneySearchStore.h"
#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("favourites/FavouriteManager.h")

namespace orvel {

class FavouriteManager;

// The journey planner screen's logic: the transport pills' selection, which results view shows,
// the result rows in display order, the time row's text, the sort choices and what a tap on a
// trip does. The screen binds to it and calls it; it drives the store.
//
// - The first pill selection is worked out once, when the controller gets its store (rebuilding
//   the screen never sends it again).
// - Results: loading, then the error (only while there is no row to show), then the
//   no-journeys text, then the list.
// - A search that failed on the backend's pinned certificate also raises the app-update alert,
//   whose button searches again once the traveller is back.
// Main thread.
class JourneyPlannerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::JourneySearchStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int searchType READ searchType WRITE setSearchType NOTIFY searchTypeChanged)
    Q_PROPERTY(QVariantList pills READ pills CONSTANT)
    Q_PROPERTY(QStringList activeFilters READ activeFilterNames NOTIFY activeFiltersChanged)
    Q_PROPERTY(ResultsState resultsState READ resultsState NOTIFY resultsStateChanged)
    Q_PROPERTY(QString noJourneysText READ noJourneysText NOTIFY resultsStateChanged)
    Q_PROPERTY(orvel::JourneyListModel* results READ results CONSTANT)
    Q_PROPERTY(QString timeRowText READ timeRowText NOTIFY timeRowTextChanged)
    Q_PROPERTY(QVariantList sortItems READ sortItems CONSTANT)
    // The store's sort, fastest without a store: the choice the sort sheet opens on.
    Q_PROPERTY(int sortType READ sortType NOTIFY sortTypeChanged)

public:
    enum class ResultsState { Loading, Error, NoJourneys, List };
    Q_ENUM(ResultsState)

    explicit JourneyPlannerController(QObject* parent = nullptr);
    ~JourneyPlannerController() override;

    JourneySearchStore* store() const { return m_store; }
    void setStore(JourneySearchStore* store);
    int searchType() const { return int(m_searchType); }
    void setSearchType(int type);

    const std::vector<JourneyTransportType>& activeFilters() const { return m_activeFilters; }
    QStringList activeFilterNames() const;
    QVariantList pills() const;
    ResultsState resultsState() const { return m_resultsState; }
    QString noJourneysText() const;
    int sortType() const;
    JourneyListModel* results() { return &m_results; }
    QString timeRowText() const;
    QVariantList sortItems() const;

    // A tap on the pill of that raw transport value ("all", "bicycle", ...).
    Q_INVOKABLE void tapFilter(const QString& raw);
    // A tap on the result row at that display position.
    Q_INVOKABLE void chooseTrip(int row);
    // The swap button swaps the ends, turns its icon, and then logs the tap.
    Q_INVOKABLE void swapEnds();
    Q_INVOKABLE void logSwapTapped();
    Q_INVOKABLE void timeRowTapped();
    Q_INVOKABLE void applySort(int sortType);
    Q_INVOKABLE void refresh();
    // The saved place at `index` of `favourites`, picked in the place search: it fills the end
    // being edited, as any other picked place does.
    Q_INVOKABLE void selectFavourite(orvel::FavouriteManager* favourites, int index);
    // Logs the screen view; the screen calls it each time it is shown.
    Q_INVOKABLE void screenShown();

Q_SIGNALS:
    void storeChanged();
    void searchTypeChanged();
    void activeFiltersChanged();
    void resultsStateChanged();
    void timeRowTextChanged();
    void sortTypeChanged();

private:
    void start();
    void updateResults();
    void errorReceived(const std::optional<AnyError>& error);

    QPointer<JourneySearchStore> m_store;
    JourneySearchType m_searchType = JourneySearchType::all;
    bool m_searchTypeSet = false;
    bool m_started = false;
    std::vector<JourneyTransportType> m_activeFilters{JourneyTransportType::all};
    ResultsState m_resultsState = ResultsState::NoJourneys;
    QString m_shownNoJourneysText;
    JourneyListModel m_results;
    std::vector<QMetaObject::Connection> m_connections;
    rx::CancellableSet m_storeCancellables;
};

} // namespace orvel
