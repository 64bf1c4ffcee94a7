#pragma once

#include "app/backend/AnyError.h"
#include "app/common/Coordinate.h"
#include "app/model/LocationSearchResult.h"
#include "planner/JourneySearchVocabulary.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

Q_MOC_INCLUDE("search/SearchDestinationStore.h")
Q_MOC_INCLUDE("search/SearchDestinationViewController.h")

namespace orvel {

class Clock;
class JourneyDetailItem;
class JourneyListItem;
class JourneySearchDataSource;
class SearchDestinationDataSource;
class SearchDestinationStore;
class SearchDestinationViewController;
class UserLocationDataSource;
namespace rx {
class Scheduler;
}

using JourneyListItems = std::vector<std::shared_ptr<JourneyListItem>>;

// Everything one journey search depends on (the two ends, the time and whether it is a departure
// or an arrival, the sort type, the transport filters), the searches it runs and their merged
// results, and the destination search used to pick either end.
//
// - Any assignment to an end, the time, its kind or the sort type searches again on a later turn,
//   unless nothing changed (same positions, same minute, same kinds). A new filter list searches
//   at once, in the sender's call.
// - One search sends one request per transport value of the filters and, with cycling, the fastest
//   cycling profile and after its answer the safest and least-effort ones; their rows are merged
//   into journeyListItems with the best cycling trips badged. A new search cancels everything of
//   the previous one, so a late answer never reaches the lists.
// - Loading ends with the first answer; once every request has finished it ends in any case, and
//   an error is published when no request produced an answer. A cancelled request is not an error.
// - reset() stops everything for good.
// Main thread.
class JourneySearchStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(bool isSearchPresented READ isSearchPresentedValue WRITE setIsSearchPresented NOTIFY
                   isSearchPresentedChanged)
    Q_PROPERTY(QString fromName READ fromName NOTIFY fromDestinationChanged)
    Q_PROPERTY(QString toName READ toName NOTIFY toDestinationChanged)
    Q_PROPERTY(bool hasFromDestination READ hasFromDestination NOTIFY fromDestinationChanged)
    Q_PROPERTY(bool hasToDestination READ hasToDestination NOTIFY toDestinationChanged)
    Q_PROPERTY(bool searchCriteriaMet READ searchCriteriaMet NOTIFY searchCriteriaMetChanged)
    Q_PROPERTY(bool isLoading READ isLoadingValue NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshingValue NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(int sortType READ sortTypeValue WRITE setSortTypeValue NOTIFY sortTypeChanged)
    Q_PROPERTY(int dateSelectionType READ dateSelectionTypeValue WRITE setDateSelectionTypeValue NOTIFY
                   dateSelectionTypeChanged)
    Q_PROPERTY(bool hasSelectedDate READ hasSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QDateTime selectedDate READ selectedDateValue NOTIFY selectedDateChanged)
    Q_PROPERTY(int searchResultFor READ searchResultForValue NOTIFY searchResultForChanged)
    Q_PROPERTY(bool allowsUserLocationSelectionInSearch READ allowsUserLocationSelectionInSearchValue NOTIFY
                   searchResultForChanged)
    Q_PROPERTY(
        orvel::SearchDestinationStore* searchDestinationStore READ searchDestinationStorePointer CONSTANT)

public:
    enum class SearchResultFor { to, from };
    Q_ENUM(SearchResultFor)

    JourneySearchStore(std::shared_ptr<const LocationSearchResult> fromDestination,
                       std::shared_ptr<const LocationSearchResult> toDestination,
                       std::optional<Coordinate> mapCenterCoordinate, JourneySearchDataSource& dataSource,
                       const UserLocationDataSource& usersLocationDataSource,
                       rx::Scheduler* scheduler = nullptr, const Clock* clock = nullptr,
                       QObject* parent = nullptr);
    ~JourneySearchStore() override;

    rx::Published<std::shared_ptr<const LocationSearchResult>> fromDestination;
    rx::Published<std::shared_ptr<const LocationSearchResult>> toDestination;
    rx::Published<std::optional<QDateTime>> selectedDate;
    rx::Published<DateSelectionType> dateSelectionType{DateSelectionType::departAt};
    rx::Published<SortType> sortType{SortType::sortByFastest};
    const rx::PassthroughSubject<std::vector<JourneyTransportType>> searchFilterChanged;
    rx::Published<bool> isLoading{false};
    rx::Published<bool> isRefreshing{false};
    rx::Published<std::optional<AnyError>> error;
    rx::Published<JourneyListItems> journeyListItems;
    rx::Published<JourneyListItems> journeyCycleListItems;
    rx::Published<JourneyListItems> journeyNoneCycleListItems;
    const rx::PassthroughSubject<std::shared_ptr<const LocationSearchResult>> selectedSearchResult;
    rx::Published<bool> isSearchPresented{false};

    // Where the planner screen hands the chosen trip (the card coordinator opens its card).
    std::function<void(const std::shared_ptr<JourneyDetailItem>&)> onJourneyDetailItemSelected;

    const std::vector<JourneyTransportType>& filters() const { return m_filters; }
    // Whether a filter list has reached the store (the planner screen's first selection is sent once).
    bool wasSentFilters() const { return m_wasSentFilters; }
    const JourneyListItems& journeyFastestListItems() const { return m_fastest; }
    const JourneyListItems& journeySafestListItems() const { return m_safest; }
    const JourneyListItems& journeyLeastEffortListItems() const { return m_leastEffort; }
    SearchResultFor searchResultFor() const { return m_searchResultFor; }
    bool allowsUserLocationSelectionInSearch() const { return m_allowsUserLocationSelectionInSearch; }
    const std::optional<Coordinate>& mapCenterCoordinate() const { return m_mapCenterCoordinate; }
    bool isReset() const { return m_isReset; }
    const Clock& clock() const { return *m_clock; }

    bool searchCriteriaMet() const { return fromDestination.get() && toDestination.get(); }
    bool fromDestinationIsUserLocation() const;
    bool toDestinationIsUserLocation() const;

    // The place search behind the sheet, made on first use (dead after reset()).
    SearchDestinationStore& searchDestinationStore();
    // The sources the place search is made with; the shared backend client and location service
    // when not set.
    void setSearchDestinationSources(SearchDestinationDataSource* dataSource,
                                     const UserLocationDataSource* location) {
        m_searchDataSource = dataSource;
        m_searchLocationSource = location;
    }

    // Stops every pipeline and request for good.
    Q_INVOKABLE void reset();
    // Runs the current search again (pull to refresh, retry); nothing without both ends.
    Q_INVOKABLE void refresh();
    // Whether the screen shows its no-journeys message: no search has sent anything and no rows.
    Q_INVOKABLE bool hasNoJourneyFound() const;
    Q_INVOKABLE void swapToAndFromDestinations();
    Q_INVOKABLE void presentSearch(orvel::JourneySearchStore::SearchResultFor end);
    // Places picked in that place-search sheet fill the end being edited, until the sheet closes
    // or another sheet takes its place.
    Q_INVOKABLE void pickPlacesFrom(orvel::SearchDestinationViewController* controller);

    bool isSearchPresentedValue() const { return isSearchPresented.get(); }
    void setIsSearchPresented(bool value) { isSearchPresented = value; }
    QString fromName() const { return fromDestination.get() ? fromDestination.get()->name() : QString(); }
    QString toName() const { return toDestination.get() ? toDestination.get()->name() : QString(); }
    bool hasFromDestination() const { return fromDestination.get() != nullptr; }
    bool hasToDestination() const { return toDestination.get() != nullptr; }
    bool isLoadingValue() const { return isLoading.get(); }
    bool isRefreshingValue() const { return isRefreshing.get(); }
    bool hasError() const { return error.get().has_value(); }
    int sortTypeValue() const { return int(sortType.get()); }
    void setSortTypeValue(int value);
    int dateSelectionTypeValue() const { return int(dateSelectionType.get()); }
    void setDateSelectionTypeValue(int value);
    bool hasSelectedDate() const { return selectedDate.get().has_value(); }
    QDateTime selectedDateValue() const { return selectedDate.get().value_or(QDateTime()); }
    int searchResultForValue() const { return int(m_searchResultFor); }
    bool allowsUserLocationSelectionInSearchValue() const { return m_allowsUserLocationSelectionInSearch; }
    SearchDestinationStore* searchDestinationStorePointer() { return &searchDestinationStore(); }

Q_SIGNALS:
    void isSearchPresentedChanged();
    void fromDestinationChanged();
    void toDestinationChanged();
    void searchCriteriaMetChanged();
    void isLoadingChanged();
    void isRefreshingChanged();
    void errorChanged();
    void sortTypeChanged();
    void dateSelectionTypeChanged();
    void selectedDateChanged();
    void searchResultForChanged();
    void journeyListItemsChanged();

private:
    struct SearchParameters {
        Coordinate from;
        Coordinate to;
        QDateTime date;
        DateSelectionType dateSelectionType = DateSelectionType::departAt;
        SortType sortType = SortType::sortByFastest;
    };
    struct Search;

    void setUpParameterPipeline();
    void setUpPickedPlacePipeline();
    void setUpFilterPipeline();
    bool isRepeat(const SearchParameters& next) const;
    std::optional<SearchParameters> currentParameters() const;
    void searchJourneyPlanner(const Coordinate& from, const Coordinate& to, const QDateTime& date,
                              DateSelectionType type);
    void startCyclingProfile(const std::shared_ptr<Search>& search, SortType profile);
    // Whether the filters hold both public transport and cycling, and both public transport and
    // walking: each such pair is asked for as one combined request.
    bool isPTCycleCombinationFilter() const;
    bool isPTWalkCombinationFilter() const;
    void requestFinished(const std::shared_ptr<Search>& search, const std::optional<AnyError>& failure);
    JourneyListItems makeRows(const JourneyRoutes& answer);
    void joinCyclingRoutes();
    void updateJourneySearchList();

    JourneySearchDataSource& m_dataSource;
    const UserLocationDataSource& m_usersLocationDataSource;
    rx::Scheduler* m_scheduler;
    const Clock* m_clock;
    std::optional<Coordinate> m_mapCenterCoordinate;
    SearchDestinationDataSource* m_searchDataSource = nullptr;
    const UserLocationDataSource* m_searchLocationSource = nullptr;
    std::unique_ptr<SearchDestinationStore> m_searchDestinationStore;
    std::vector<JourneyTransportType> m_filters{JourneyTransportType::all};
    JourneyListItems m_fastest;
    JourneyListItems m_safest;
    JourneyListItems m_leastEffort;
    // The badges each row came with, before any merge rewrote them.
    std::unordered_map<const JourneyListItem*, std::vector<RouteCondition>> m_baseConditions;
    std::shared_ptr<Search> m_search;
    SearchResultFor m_searchResultFor = SearchResultFor::to;
    bool m_allowsUserLocationSelectionInSearch = false;
    std::optional<SearchParameters> m_lastPassed;
    bool m_isReset = false;
    bool m_wasSentFilters = false;
    rx::CancellableSet m_searchJourneyPlannerCancellables;
    rx::CancellableSet m_cancellables;
    // Searches triggered by an input and not started yet, by trigger number.
    std::map<quint64, rx::AnyCancellable> m_pendingTriggers;
    quint64 m_lastTrigger = 0;
    rx::AnyCancellable m_placeSheetCancellable;
};

} // namespace orvel
