/*
 * Searches for journeys when the ends, date, sort or filters change, and merges the answers into
 * one published list. Edited inputs pass a repeat check and wait for the scheduler, while filter
 * changes and refreshes search at once. A search empties the lists, drops the earlier search's
 * subscriptions and sends one request per transport value, with cycling asked separately in up to
 * three profiles. Answers fill a cycling and a non-cycling list, which are joined without
 * duplicate trips. A shared Search record counts the running requests, so a search without answers
 * is settled when the last one ends.
 */
#include "planner/JourneySearchStore.h"

#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/NetworkManager.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelLocationManager.h"
#include "app/common/UserLocationDataSource.h"
#include "planner/JourneyListItem.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchDestinationStore.h"
#include "search/SearchDestinationViewController.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace orvel {

namespace {

const Clock& sharedSystemClock() {
    static SystemClock clock;
    return clock;
}

Coordinate coordinateOf(const LocationSearchResult& place) {
    const Geometry geometry = place.geometry();
    return Coordinate{geometry.latitude, geometry.longitude, -1, -1};
}

// An empty end gives false, because the cast of a null pointer is null; callers need no check of
// their own.
bool isUserLocation(const std::shared_ptr<const LocationSearchResult>& place) {
    return dynamic_cast<const UserLocationResult*>(place.get()) != nullptr;
}

bool contains(const std::vector<JourneyTransportType>& list, JourneyTransportType type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

} // namespace

// The bookkeeping of one search: how many of its requests are still running and whether any of
// them answered, so loading always ends and a search that got nothing says so.
struct JourneySearchStore::Search {
    // The ends, date and date type are kept with the search because the second and third cycling
    // profiles start only after the first has answered, and they must ask about the same trip.
    Coordinate from;
    Coordinate to;
    QDateTime date;
    DateSelectionType dateSelectionType = DateSelectionType::departAt;
    // Raised as each request is started and lowered in requestFinished. It must not reach zero
    // while follow-up requests are still to be started, as zero settles the search.
    int outstanding = 0;
    // An answer with no journeys counts too, so an empty result is not reported as a failure.
    bool anyAnswer = false;
    std::optional<AnyError> lastFailure;
};

// The order matters: the notifiers are attached before the first assignments, and the pipelines
// are built last, when both ends hold their starting values. A null scheduler or clock falls back
// to a shared one.
JourneySearchStore::JourneySearchStore(std::shared_ptr<const LocationSearchResult> from,
                                       std::shared_ptr<const LocationSearchResult> to,
                                       std::optional<Coordinate> mapCenterCoordinate,
                                       JourneySearchDataSource& dataSource,
                                       const UserLocationDataSource& usersLocationDataSource,
                                       rx::Scheduler* scheduler, const Clock* clock, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_usersLocationDataSource(usersLocationDataSource)
    , m_scheduler(scheduler ? scheduler : &rx::MainLoopScheduler::shared())
    , m_clock(clock ? clock : &sharedSystemClock())
    , m_mapCenterCoordinate(mapCenterCoordinate) {
    fromDestination.setNotify([this] {
        Q_EMIT fromDestinationChanged();
        Q_EMIT searchCriteriaMetChanged();
    });
    toDestination.setNotify([this] {
        Q_EMIT toDestinationChanged();
        Q_EMIT searchCriteriaMetChanged();
    });
    selectedDate.setNotify([this] { Q_EMIT selectedDateChanged(); });
    dateSelectionType.setNotify([this] { Q_EMIT dateSelectionTypeChanged(); });
    sortType.setNotify([this] { Q_EMIT sortTypeChanged(); });
    isSearchPresented.setNotify([this] {
        // The place sheet's picks are followed only while the sheet is up.
        if (!isSearchPresented.get())
            m_placeSheetCancellable.cancel();
        Q_EMIT isSearchPresentedChanged();
    });
    isLoading.setNotify([this] { Q_EMIT isLoadingChanged(); });
    isRefreshing.setNotify([this] { Q_EMIT isRefreshingChanged(); });
    error.setNotify([this] { Q_EMIT errorChanged(); });
    journeyListItems.setNotify([this] { Q_EMIT journeyListItemsChanged(); });
    // Starting to load clears the previous error, and the end of loading also ends a refresh. Only
    // the true case touches the error, so code that sets an error and then ends loading keeps it.
    isLoading.setDidSet([this](const bool&) {
        if (isLoading.get())
            error = std::nullopt;
        else
            isRefreshing = false;
    });

    // Without a given start, the traveller's position is read once here and used. If none is known
    // the start stays empty, and no search runs until one is set.
    if (!from) {
        if (auto user =
                UserLocationResult::fromUsersLocation(usersLocationDataSource.usersLocation().value()))
            from = std::make_shared<const UserLocationResult>(*user);
    }
    fromDestination = std::move(from);
    toDestination = std::move(to);

    setUpParameterPipeline();
    setUpPickedPlacePipeline();
    setUpFilterPipeline();
}

JourneySearchStore::~JourneySearchStore() {
    reset();
    print(QStringLiteral("deinit JourneySearchStore"));
}

// ---- inputs -----------------------------------------------------------------------------------

bool JourneySearchStore::isRepeat(const SearchParameters& next) const {
    if (!m_lastPassed)
        return false;
    const SearchParameters& last = *m_lastPassed;
    // Dates are equal within one calendar minute: after 10:15:05, a date of 10:15:50 is a repeat
    // and 10:16:02 is not. The sort counts as well, so changing it alone searches again.
    return last.from.latitude == next.from.latitude && last.from.longitude == next.from.longitude &&
           last.to.latitude == next.to.latitude && last.to.longitude == next.to.longitude &&
           Calendar().isDate(last.date, next.date, Calendar::Granularity::Minute) &&
           last.dateSelectionType == next.dateSelectionType && last.sortType == next.sortType;
}

// Joins the ends, date, date type and sort into one value and turns each change into a scheduled
// search. The value is compared with the last one passed here, not with the last search, so filter
// changes and refreshes leave the comparison untouched.
void JourneySearchStore::setUpParameterPipeline() {
    using Ends = std::shared_ptr<const LocationSearchResult>;
    fromDestination.publisher()
        .combineLatest(toDestination.publisher(), selectedDate.publisher(), dateSelectionType.publisher())
        .combineLatest(sortType.publisher())
        .sink(
            rx::weakly(this,
                       [](JourneySearchStore& self,
                          const std::tuple<
                              std::tuple<Ends, Ends, std::optional<QDateTime>, DateSelectionType>, SortType>&
                              value) {
                           const auto& [from, to, date, type] = std::get<0>(value);
                           const SortType sort = std::get<1>(value);
                           if (!from || !to)
                               return;
                           SearchParameters parameters{coordinateOf(*from), coordinateOf(*to),
                                                       date.value_or(self.m_clock->now()), type, sort};
                           // Every assignment publishes; unchanged inputs within the minute do not
                           // search again.
                           if (self.isRepeat(parameters))
                               return;
                           // Recorded when the search is scheduled, not when it starts, so an
                           // identical assignment made before the scheduler runs is already a
                           // repeat.
                           self.m_lastPassed = parameters;
                           // Each trigger's token is released when its search starts, so a long
                           // session of edits keeps only the triggers still waiting.
                           const quint64 trigger = ++self.m_lastTrigger;
                           self.m_pendingTriggers.emplace(
                               trigger,
                               self.m_scheduler->schedule([guard = QPointer<JourneySearchStore>(&self),
                                                           parameters, trigger] {
                                   if (!guard)
                                       return;
                                   // Taking the entry out of the map, instead of erasing it, keeps
                                   // the token alive in spent while the rest of the callback runs.
                                   const auto spent = guard->m_pendingTriggers.extract(trigger);
                                   if (guard->m_isReset)
                                       return;
                                   print(QStringLiteral("TRIGGER SEARCH QUERY ") +
                                         title(guard->sortType.get()));
                                   guard->searchJourneyPlanner(parameters.from, parameters.to,
                                                               parameters.date, parameters.dateSelectionType);
                               }));
                       }))
        .store(m_cancellables);
}

// Writes a picked place to the end being edited, then closes the sheet. The end is read from
// m_searchResultFor when the pick is delivered through the scheduler, not when it was sent, so
// presentSearch must have recorded it by then.
void JourneySearchStore::setUpPickedPlacePipeline() {
    selectedSearchResult.receiveOn(*m_scheduler)
        .sink(rx::weakly(
            this,
            [](JourneySearchStore& self, const std::shared_ptr<const LocationSearchResult>& place) {
                if (self.m_searchResultFor == SearchResultFor::from)
                    self.fromDestination = place;
                else
                    self.toDestination = place;
                self.isSearchPresented = false;
            }))
        .store(m_cancellables);
}

// Filters are not part of SearchParameters, so isRepeat cannot notice them and this pipeline
// searches directly. A list equal to the one before it is dropped first.
void JourneySearchStore::setUpFilterPipeline() {
    searchFilterChanged.removeDuplicates()
        .sink(rx::weakly(this,
                         [](JourneySearchStore& self, const std::vector<JourneyTransportType>& list) {
                             QStringList names;
                             for (JourneyTransportType type : list)
                                 names.append(toRaw(type));
                             print(QStringLiteral("filters ") + names.join(QLatin1Char(',')));
                             self.m_filters = list;
                             // Set even when an end is missing: the list is then only stored, and
                             // the search that runs once both ends are known uses it.
                             self.m_wasSentFilters = true;
                             if (auto parameters = self.currentParameters())
                                 self.searchJourneyPlanner(parameters->from, parameters->to, parameters->date,
                                                           parameters->dateSelectionType);
                         }))
        .store(m_cancellables);
}

// The dereferences rely on searchCriteriaMet() having excluded an empty end. Without a chosen date
// the time is read at the call, so a later refresh asks about a later moment.
std::optional<JourneySearchStore::SearchParameters> JourneySearchStore::currentParameters() const {
    if (!searchCriteriaMet())
        return std::nullopt;
    return SearchParameters{coordinateOf(*fromDestination.get()), coordinateOf(*toDestination.get()),
                            selectedDate.get().value_or(m_clock->now()), dateSelectionType.get(),
                            sortType.get()};
}

void JourneySearchStore::setSortTypeValue(int value) {
    // Other numbers are ignored without publishing, so the cast only sees values from 0 to
    // sortByLeastEffort.
    if (value >= 0 && value <= int(SortType::sortByLeastEffort))
        sortType = SortType(value);
}

void JourneySearchStore::setDateSelectionTypeValue(int value) {
    if (value == int(DateSelectionType::departAt) || value == int(DateSelectionType::arriveBy))
        dateSelectionType = DateSelectionType(value);
}

// ---- operations -------------------------------------------------------------------------------

bool JourneySearchStore::fromDestinationIsUserLocation() const {
    return isUserLocation(fromDestination.get());
}
bool JourneySearchStore::toDestinationIsUserLocation() const {
    return isUserLocation(toDestination.get());
}

SearchDestinationStore& JourneySearchStore::searchDestinationStore() {
    if (!m_searchDestinationStore) {
        SearchDestinationDataSource& source =
            m_searchDataSource ? *m_searchDataSource
                               : static_cast<SearchDestinationDataSource&>(NetworkManager::sharedInstance());
        m_searchDestinationStore = std::make_unique<SearchDestinationStore>(
            source,
            m_searchLocationSource
                ? *m_searchLocationSource
                : static_cast<const UserLocationDataSource&>(OrvelLocationManager::sharedInstance()),
            m_mapCenterCoordinate, *m_scheduler);
        // A store first asked for after reset() is put in the same state as one that existed then.
        if (m_isReset)
            m_searchDestinationStore->forceReset();
    }
    return *m_searchDestinationStore;
}

// The flag is raised first, so a trigger that still runs returns before searching. Dropping both
// subscription sets stops the input pipelines as well as the running search.
void JourneySearchStore::reset() {
    m_isReset = true;
    if (m_searchDestinationStore)
        m_searchDestinationStore->forceReset();
    m_searchJourneyPlannerCancellables.cancelAll();
    m_cancellables.cancelAll();
    m_pendingTriggers.clear();
    m_placeSheetCancellable.cancel();
}

void JourneySearchStore::refresh() {
    // With an end missing nothing starts, so isRefreshing is not raised; there would be no end of
    // loading to clear it.
    if (auto parameters = currentParameters()) {
        isRefreshing = true;
        searchJourneyPlanner(parameters->from, parameters->to, parameters->date,
                             parameters->dateSelectionType);
    }
}

bool JourneySearchStore::hasNoJourneyFound() const {
    // The lists are also empty while a search is waiting for answers, so they count only when no
    // search subscription is held.
    return m_searchJourneyPlannerCancellables.size() == 0 && journeyNoneCycleListItems.get().empty() &&
           journeyCycleListItems.get().empty();
}

void JourneySearchStore::swapToAndFromDestinations() {
    // Both ends are copied first because the first assignment overwrites one of them. Each
    // assignment publishes on its own: starting from A to B, the ends pass through A to A before
    // they reach B to A.
    auto from = fromDestination.get();
    auto to = toDestination.get();
    toDestination = from;
    fromDestination = to;
}

void JourneySearchStore::presentSearch(SearchResultFor end) {
    m_searchResultFor = end;
    const auto& edited = end == SearchResultFor::from ? fromDestination.get() : toDestination.get();
    const auto& other = end == SearchResultFor::from ? toDestination.get() : fromDestination.get();
    const bool hasPosition = m_usersLocationDataSource.usersLocation().value().has_value();
    // Choosing the traveller's position is allowed in two cases: the edited end is empty or
    // already holds it, with a known position and the other end set; or neither end holds it. With
    // a known position as the start and a named destination, editing the start allows it and
    // editing the destination does not.
    const bool defaultsToUserLocation = hasPosition && (!edited || isUserLocation(edited)) && other;
    m_allowsUserLocationSelectionInSearch =
        defaultsToUserLocation || (!fromDestinationIsUserLocation() && !toDestinationIsUserLocation());
    Q_EMIT searchResultForChanged();

    SearchDestinationStore& search = searchDestinationStore();
    // The place-search store is reused between openings, so the previous results and text are
    // replaced before the sheet appears. The traveller's own position shows as empty text, not as
    // a name.
    search.hasPerformedSearch = false;
    search.searchResults.set({});
    search.searchText = (!edited || isUserLocation(edited)) ? QString() : edited->name();
    isSearchPresented = true;
}

void JourneySearchStore::pickPlacesFrom(SearchDestinationViewController* controller) {
    if (!controller || m_isReset)
        return;
    // One sheet at a time: a new sheet's picks replace the last one's subscription.
    m_placeSheetCancellable = controller->selectedSearchResult.sink(rx::weakly(
        this, [](JourneySearchStore& self, const std::shared_ptr<const LocationSearchResult>& place) {
            // An empty pick is dropped here, because the picked-place pipeline would write it and
            // so clear the end.
            if (place)
                self.selectedSearchResult.send(place);
        }));
}

// ---- one search -------------------------------------------------------------------------------

JourneyListItems JourneySearchStore::makeRows(const JourneyRoutes& answer) {
    JourneyListItems rows;
    rows.reserve(answer.journeys.size());
    for (const Journey& journey : answer.journeys) {
        auto row = std::make_shared<JourneyListItem>(journey, answer.routes, answer.disruptions);
        // Remembers the badges the row came with, keyed by its address, before joinCyclingRoutes
        // overwrites them. Each later join starts from these, so badges from an earlier join do
        // not pile up. An address means nothing once its row is gone, so a new search empties this
        // map along with the lists.
        m_baseConditions[row.get()] = row->routeConditions.get();
        rows.push_back(std::move(row));
    }
    return rows;
}

void JourneySearchStore::searchJourneyPlanner(const Coordinate& from, const Coordinate& to,
                                              const QDateTime& date, DateSelectionType type) {
    // Loading is raised before the lists are emptied, so observers see a running search and not an
    // empty result.
    isLoading = true;
    journeyListItems.set(JourneyListItems{});
    journeyCycleListItems.set(JourneyListItems{});
    journeyNoneCycleListItems.set(JourneyListItems{});
    m_fastest.clear();
    m_safest.clear();
    m_leastEffort.clear();
    m_baseConditions.clear();
    // From here on no answer of an earlier search reaches the store.
    m_searchJourneyPlannerCancellables.clear();

    auto search = std::make_shared<Search>();
    search->from = from;
    search->to = to;
    search->date = date;
    search->dateSelectionType = type;
    // From now on requestFinished accepts this record only; a late completion holding an older one
    // is ignored and cannot lower the new count.
    m_search = search;

    // The date goes to one side and the other stays empty: arriveBy with 09:00 gives an arrival
    // time of 09:00 and no departure time.
    const std::optional<QDateTime> departAt =
        type == DateSelectionType::departAt ? std::optional(date) : std::nullopt;
    const std::optional<QDateTime> arriveBy =
        type == DateSelectionType::arriveBy ? std::optional(date) : std::nullopt;

    std::vector<QString> values;
    bool cycling = false;
    // The all filter stands for three single-mode requests plus the first cycling profile, so the
    // count starts at four. No combined value is added.
    if (contains(m_filters, JourneyTransportType::all)) {
        for (JourneyTransportType t :
             {JourneyTransportType::publicTransport, JourneyTransportType::walk, JourneyTransportType::drive})
            values.push_back(toRaw(t));
        cycling = true;
    } else {
        cycling = contains(m_filters, JourneyTransportType::cycle);
        // A combination is asked for in addition to its single modes. Public transport with
        // walking gives three requests: the combined value, then each mode alone. Public transport
        // with cycling gives the combined value, public transport alone and the cycling profiles.
        if (isPTCycleCombinationFilter())
            values.push_back(QStringLiteral("public_transport,bicycle"));
        if (isPTWalkCombinationFilter())
            values.push_back(QStringLiteral("public_transport,walk"));
        for (JourneyTransportType t : m_filters) {
            if (t == JourneyTransportType::cycle)
                continue;
            const QString raw = toRaw(t);
            if (std::find(values.begin(), values.end(), raw) == values.end())
                values.push_back(raw);
        }
    }

    for (const QString& value : values) {
        ++search->outstanding;
        m_dataSource.searchJourneyPlanner(from, to, value, departAt, arriveBy, SortType::sortByFastest)
            .receiveOn(*m_scheduler)
            .sink(rx::weakly(this,
                             [search](JourneySearchStore& self, const rx::Completion<AnyError>& completion) {
                                 std::optional<AnyError> failure;
                                 if (!completion.isFinished()) {
                                     failure = completion.error();
                                     // A 500 ends loading at once, although other requests may
                                     // still be running; their answers are still added when they
                                     // come.
                                     if (failure->isStatusCode(500))
                                         self.isLoading = false;
                                 }
                                 self.requestFinished(search, failure);
                             }),
                  rx::weakly(this,
                             [search](JourneySearchStore& self, const JourneyRoutes& answer) {
                                 print(QStringLiteral("Got Journeys"));
                                 search->anyAnswer = true;
                                 // Requests may answer in any order, so each answer appends to
                                 // what earlier ones brought, and the extended copy is assigned
                                 // back in one step.
                                 auto rows = self.journeyNoneCycleListItems.get();
                                 for (auto& row : self.makeRows(answer))
                                     rows.push_back(std::move(row));
                                 self.journeyNoneCycleListItems = std::move(rows);
                                 self.updateJourneySearchList();
                                 // The first answer is enough to end loading, so its rows can show
                                 // while slower requests continue.
                                 self.isLoading = false;
                             }))
            .store(m_searchJourneyPlannerCancellables);
    }

    if (cycling)
        startCyclingProfile(search, SortType::sortByFastest);

    // Reached with an empty filter list: with no values and no cycling, no completion would ever
    // end loading.
    if (search->outstanding == 0)
        isLoading = false; // nothing to wait for
}

bool JourneySearchStore::isPTCycleCombinationFilter() const {
    return contains(m_filters, JourneyTransportType::publicTransport) &&
           contains(m_filters, JourneyTransportType::cycle);
}

bool JourneySearchStore::isPTWalkCombinationFilter() const {
    return contains(m_filters, JourneyTransportType::publicTransport) &&
           contains(m_filters, JourneyTransportType::walk);
}

// Asks for one cycling profile and keeps its rows in that profile's own list, after which all
// three lists are joined again. The fastest profile goes first and starts the other two itself.
void JourneySearchStore::startCyclingProfile(const std::shared_ptr<Search>& search, SortType profile) {
    print(QStringLiteral("SEARCH JOURNEY PLANNER ") + caseName(profile));
    ++search->outstanding;
    const auto departAt =
        search->dateSelectionType == DateSelectionType::departAt ? std::optional(search->date) : std::nullopt;
    const auto arriveBy =
        search->dateSelectionType == DateSelectionType::arriveBy ? std::optional(search->date) : std::nullopt;
    // Set by the answer handler, which then finishes the request itself; a request that completes
    // without an answer is finished by its completion, so loading always ends.
    auto answered = std::make_shared<bool>(false);
    m_dataSource
        .searchJourneyPlanner(search->from, search->to, QStringLiteral("bicycle"), departAt, arriveBy,
                              profile)
        .receiveOn(*m_scheduler)
        .sink(rx::weakly(this,
                         [search, profile, answered](JourneySearchStore& self,
                                                     const rx::Completion<AnyError>& completion) {
                             if (completion.isFinished()) {
                                 // The answer handler has taken over finishing an answered
                                 // request; counting it here as well would settle the search too
                                 // early.
                                 if (!*answered)
                                     self.requestFinished(search, std::nullopt);
                                 return;
                             }
                             const AnyError failure = completion.error();
                             // The fastest profile's error is published at once, even if other
                             // requests have answered. Failures of the later profiles go only
                             // through requestFinished, which waits for the last request.
                             if (profile == SortType::sortByFastest) {
                                 // The other profiles are only asked after this one answered.
                                 if (!failure.isCancellation()) {
                                     print(QStringLiteral("Error : ") + failure.description());
                                     self.error = failure;
                                 }
                                 self.isLoading = false;
                             }
                             self.requestFinished(search, failure);
                         }),
              rx::weakly(this,
                         [search, profile, answered](JourneySearchStore& self, const JourneyRoutes& answer) {
                             print(QStringLiteral("Got Journeys"));
                             if (std::exchange(*answered, true))
                                 return; // one answer per request
                             search->anyAnswer = true;
                             JourneyListItems rows = self.makeRows(answer);
                             if (profile == SortType::sortByFastest)
                                 self.m_fastest = std::move(rows);
                             else if (profile == SortType::sortBySafest)
                                 self.m_safest = std::move(rows);
                             else
                                 self.m_leastEffort = std::move(rows);
                             self.joinCyclingRoutes();
                             // Captured after the join, so the number sent is the size of the
                             // merged list, non-cycling rows included.
                             AnalyticsManager::sharedInstance().captureNamedEvent(
                                 AnalyticsConstants::NamedEvent::routes_returned_calculated, std::nullopt,
                                 qint64(self.journeyListItems.get().size()));
                             if (profile != SortType::sortByFastest) {
                                 self.requestFinished(search, std::nullopt);
                                 return;
                             }
                             // The fastest profile's rows are in; the other two profiles start on
                             // the next turn.
                             self.m_scheduler
                                 ->schedule([guard = QPointer<JourneySearchStore>(&self), search] {
                                     // This step's token is kept with the search's subscriptions,
                                     // so a new search drops it too; the guard only covers a store
                                     // that is gone. Otherwise the old search's profiles could
                                     // fill the new search's lists.
                                     if (!guard)
                                         return;
                                     print(QStringLiteral("Got Journeys"));
                                     // Both are started before this request is finished: with
                                     // cycling alone the count goes 1, 3, then 2, so it does not
                                     // touch zero between the profiles.
                                     guard->startCyclingProfile(search, SortType::sortBySafest);
                                     guard->startCyclingProfile(search, SortType::sortByLeastEffort);
                                     guard->isLoading = false;
                                     guard->requestFinished(search, std::nullopt);
                                 })
                                 .store(self.m_searchJourneyPlannerCancellables);
                         }))
        .store(m_searchJourneyPlannerCancellables);
}

void JourneySearchStore::requestFinished(const std::shared_ptr<Search>& search,
                                         const std::optional<AnyError>& failure) {
    if (search != m_search)
        return;
    // Cancelled requests still lower the count but are not remembered as the reason for a failure.
    if (failure && !failure->isCancellation())
        search->lastFailure = failure;
    if (--search->outstanding > 0)
        return;
    // Every request of the search has finished: loading ends, and a search that got no answer at
    // all says why.
    if (!search->anyAnswer && search->lastFailure && !error.get())
        error = search->lastFailure;
    // The error is set before this, so whoever reacts to the end of loading already finds it.
    // Loading may have ended earlier, at the first answer.
    if (isLoading.get())
        isLoading = false;
}

// Rebuilds the cycling list from the three profile lists after each cycling answer. Starting over
// each time lets the profiles arrive in any order and still give the same rows and badges.
void JourneySearchStore::joinCyclingRoutes() {
    const auto firstCycleOnly = [](const JourneyListItems& list) -> JourneyListItem* {
        for (const auto& row : list) {
            if (row->journey.isOnlyCycle())
                return row.get();
        }
        return nullptr;
    };
    JourneyListItem* fastestBadge = firstCycleOnly(m_fastest);
    JourneyListItem* safestBadge = firstCycleOnly(m_safest);
    JourneyListItem* leastEffortBadge = firstCycleOnly(m_leastEffort);
    // A row's own badges: its profile's badge when it is that profile's first cycle-only row,
    // otherwise the badges it came with.
    const auto own = [&](const JourneyListItem* row) -> std::vector<RouteCondition> {
        // The profile badge replaces the badges the row came with. While a profile has no rows its
        // pointer is null and matches no row.
        if (row == fastestBadge)
            return {RouteCondition::fastest};
        if (row == safestBadge)
            return {RouteCondition::leastCongested};
        if (row == leastEffortBadge)
            return {RouteCondition::leastEffort};
        auto base = m_baseConditions.find(row);
        return base != m_baseConditions.end() ? base->second : std::vector<RouteCondition>{};
    };

    JourneyListItems candidates;
    candidates.insert(candidates.end(), m_safest.begin(), m_safest.end());
    candidates.insert(candidates.end(), m_leastEffort.begin(), m_leastEffort.end());
    // Only cycle-only rows of the fastest profile take part, while the other two profiles give all
    // their rows. They come last, so on a shared trip the fastest profile's row is the one kept.
    for (const auto& row : m_fastest) {
        if (row->journey.isOnlyCycle())
            candidates.push_back(row);
    }

    // One row per trip: a later candidate takes the key and adds the badges held so far, each once.
    struct Held {
        std::shared_ptr<JourneyListItem> row;
        std::vector<RouteCondition> conditions;
    };
    std::vector<QString> order;
    std::unordered_map<QString, Held> held;
    for (const auto& row : candidates) {
        const QString key = row->idWithNoOrderIndex();
        std::vector<RouteCondition> conditions = own(row.get());
        auto found = held.find(key);
        if (found != held.end()) {
            // For a trip that is the first cycle-only row of all three profiles, the badges grow
            // from leastCongested to leastEffort, leastCongested, and end as fastest, leastEffort,
            // leastCongested.
            for (RouteCondition c : found->second.conditions) {
                if (std::find(conditions.begin(), conditions.end(), c) == conditions.end())
                    conditions.push_back(c);
            }
            // The trip keeps its first place in order; only the row and its badges change.
            found->second = Held{row, std::move(conditions)};
        } else {
            order.push_back(key);
            held.emplace(key, Held{row, std::move(conditions)});
        }
    }

    JourneyListItems merged;
    merged.reserve(order.size());
    for (const QString& key : order) {
        Held& entry = held.at(key);
        // Written only when the badges differ, so a repeated join leaves unchanged rows alone.
        if (entry.row->routeConditions.get() != entry.conditions)
            entry.row->routeConditions = entry.conditions;
        merged.push_back(entry.row);
    }
    journeyCycleListItems = std::move(merged);
    updateJourneySearchList();
}

void JourneySearchStore::updateJourneySearchList() {
    JourneyListItems list;
    std::unordered_set<QString> seen;
    // Cycling rows go first and the first row of a key wins, so a trip in both lists keeps its
    // badged version: A, B followed by B, C gives A, B, C with B from the cycling list.
    for (const auto* source : {&journeyCycleListItems.get(), &journeyNoneCycleListItems.get()}) {
        for (const auto& row : *source) {
            if (seen.insert(row->idWithNoOrderIndex()).second)
                list.push_back(row);
        }
    }
    journeyListItems = std::move(list);
}

} // namespace orvel

#include "moc_JourneySearchStore.cpp"
