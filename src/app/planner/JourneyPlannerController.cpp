/*
 * Connects the planner screen to a JourneySearchStore: store signals come in and refresh the
 * result rows, the results state and the time row, while filter taps, sorting, swapping and
 * favourites go back to the store. The starting filters are settled once per store, as soon as
 * both a store and a search type are known, in either order. A tap on a result opens the details
 * card or hands the route to a maps provider. Without a store the actions on it do nothing and the
 * getters return defaults.
 */
#include "planner/JourneyPlannerController.h"

#include "app/common/AnalyticsManager.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/SystemMapsProvider.h"
#include "app/common/WebMapsProvider.h"
#include "favourites/FavouriteManager.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneyListItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"

#include <QVariantMap>

namespace orvel {

JourneyPlannerController::JourneyPlannerController(QObject* parent)
    : QObject(parent) {}

JourneyPlannerController::~JourneyPlannerController() {
    // QObject drops its connections only after this class's members are destroyed. Cutting them
    // here keeps a store signal from reaching updateResults when m_results is already gone.
    for (const auto& connection : m_connections)
        disconnect(connection);
}

void JourneyPlannerController::setStore(JourneySearchStore* store) {
    if (m_store == store)
        return;
    // Without this the previous store would go on driving this screen, and its signals would mix
    // with those of the new one.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_storeCancellables.clear();
    m_store = store;
    // Lets start() run again, since the new store may hold other filters.
    m_started = false;
    if (store) {
        for (auto signal :
             {&JourneySearchStore::isLoadingChanged, &JourneySearchStore::errorChanged,
              &JourneySearchStore::journeyListItemsChanged, &JourneySearchStore::searchCriteriaMetChanged})
            m_connections.push_back(connect(store, signal, this, &JourneyPlannerController::updateResults));
        for (auto signal :
             {&JourneySearchStore::selectedDateChanged, &JourneySearchStore::dateSelectionTypeChanged})
            m_connections.push_back(
                connect(store, signal, this, &JourneyPlannerController::timeRowTextChanged));
        // The time row is worded relative to now, and stands for now itself when no date is
        // chosen, so it goes stale as minutes pass even if the store does not change.
        m_connections.push_back(connect(&store->clock(), &Clock::minuteTick, this,
                                        &JourneyPlannerController::timeRowTextChanged));
        m_connections.push_back(connect(store, &JourneySearchStore::sortTypeChanged, this,
                                        &JourneyPlannerController::sortTypeChanged));
        // The current error first, then every later one.
        store->error.publisher()
            .sink([this](const std::optional<AnyError>& error) { errorReceived(error); })
            .store(m_storeCancellables);
    }
    Q_EMIT storeChanged();
    Q_EMIT timeRowTextChanged();
    Q_EMIT sortTypeChanged();
    // start() needs both a store and a search type. Whichever setter comes second gets it going:
    // this branch when the type was set first, setSearchType otherwise.
    if (m_searchTypeSet)
        start();
    // Runs last, so the first state shown already reflects whatever start() set off in the store.
    updateResults();
}

void JourneyPlannerController::setSearchType(int type) {
    // Numbers outside the enum's range are ignored, which keeps the cast below valid. The check
    // relies on publicTransport being the lowest value and all the highest.
    if (type < int(JourneySearchType::publicTransport) || type > int(JourneySearchType::all))
        return;
    // The first call counts as a change even when the type equals the member's initial value. A
    // later change only emits the signal, because start() does not run twice for one store.
    const bool changed = !m_searchTypeSet || int(m_searchType) != type;
    m_searchType = JourneySearchType(type);
    m_searchTypeSet = true;
    if (changed)
        Q_EMIT searchTypeChanged();
    start();
}

void JourneyPlannerController::start() {
    // Once per store: a rebuilt screen must not send its starting list over the traveller's choice.
    if (m_started || !m_store)
        return;
    // Set before anything is emitted or sent, so a call that comes back in while others react
    // returns at once.
    m_started = true;
    const FirstFilters first = firstFilters(m_store->filters(), m_store->wasSentFilters(), m_searchType);
    m_activeFilters = first.selection;
    Q_EMIT activeFiltersChanged();
    // The selection is shown either way, but the store hears of it only when firstFilters asks for
    // that.
    if (first.send)
        m_store->searchFilterChanged.send(m_activeFilters);
}

QStringList JourneyPlannerController::activeFilterNames() const {
    QStringList names;
    for (JourneyTransportType type : m_activeFilters)
        names.append(toRaw(type));
    return names;
}

QVariantList JourneyPlannerController::pills() const {
    QVariantList list;
    for (JourneyTransportType type : transportFilters()) {
        QVariantMap pill;
        pill.insert(QStringLiteral("raw"), toRaw(type));
        pill.insert(QStringLiteral("title"), filterTitle(type));
        pill.insert(QStringLiteral("icon"), filterImage(type).value_or(QString()));
        list.append(pill);
    }
    return list;
}

void JourneyPlannerController::tapFilter(const QString& raw) {
    // Text that names no transport type, or names the unknown one, leaves the selection untouched.
    const auto type = journeyTransportTypeFromRaw(raw);
    if (!type || *type == JourneyTransportType::unknown)
        return;
    m_activeFilters = toggleFilter(m_activeFilters, *type);
    Q_EMIT activeFiltersChanged();
    // With no store the tap changes only the local selection, which start() overwrites once a
    // store arrives.
    if (m_store)
        m_store->searchFilterChanged.send(m_activeFilters);
}

void JourneyPlannerController::updateResults() {
    // The rows are set first because the error case below reads their count.
    if (m_store)
        m_results.setItems(m_store->journeyListItems.get());
    else
        m_results.setItems({});
    // The order of the cases is the priority. Loading hides an earlier error, and an error takes
    // over only when there are no rows: with 3 trips still listed, a failed refresh leaves the
    // state at List.
    ResultsState state = ResultsState::List;
    if (!m_store)
        state = ResultsState::NoJourneys;
    else if (m_store->isLoading.get())
        state = ResultsState::Loading;
    else if (m_store->error.get() && m_results.count() == 0)
        state = ResultsState::Error;
    else if (m_store->hasNoJourneyFound())
        state = ResultsState::NoJourneys;
    // The no-journeys text shares the state's signal: either change is told, nothing else.
    const QString text = noJourneysText();
    // Several store signals lead here for one search, so repeats are dropped. The text is compared
    // too, because it can change while the state stays at NoJourneys.
    if (state == m_resultsState && text == m_shownNoJourneysText)
        return;
    m_resultsState = state;
    m_shownNoJourneysText = text;
    Q_EMIT resultsStateChanged();
}

void JourneyPlannerController::errorReceived(const std::optional<AnyError>& error) {
    // Only a pinning failure: this build can no longer reach the backend, and only an update
    // helps. The error view shows as for any other failure.
    if (!error || !error->isCancelledURLError())
        return;
    // The alert can outlive this controller, so its action holds a QPointer, which turns null on
    // destruction, and not a bare this.
    OrvelAlert::appUpdateAlert(
        OrvelAlert::OrvelAlertId::searchDestination,
        [guard = QPointer<JourneyPlannerController>(this)] {
            if (guard)
                guard->refresh();
        },
        false);
}

QString JourneyPlannerController::noJourneysText() const {
    return m_store && m_store->searchCriteriaMet() ? LocalizedString::Journey::none_available()
                                                   : LocalizedString::Journey::search_criteria_not_met();
}

QString JourneyPlannerController::timeRowText() const {
    if (!m_store)
        return {};
    const QString label = capitalized(m_store->dateSelectionType.get() == DateSelectionType::arriveBy
                                          ? LocalizedString::Journey::arrive_by()
                                          : LocalizedString::Journey::depart_at());
    // Read once and used twice, as the fallback date and as the reference for the relative
    // wording, so the two cannot fall on either side of a minute.
    const QDateTime now = m_store->clock().now();
    const QDateTime date = m_store->selectedDate.get().value_or(now);
    return label + u' ' + OrvelDateFormatters::Output::relativeTimeDateOutput(date, deviceTimeZone(), now);
}

int JourneyPlannerController::sortType() const {
    return int(m_store ? m_store->sortType.get() : SortType::sortByFastest);
}

QVariantList JourneyPlannerController::sortItems() const {
    QVariantList list;
    for (SortType type : {SortType::sortByFastest, SortType::sortBySafest}) {
        QVariantMap item;
        // The enum's number is the value applySort takes back, and also what sortType() returns
        // for the current choice.
        item.insert(QStringLiteral("value"), int(type));
        item.insert(QStringLiteral("title"), title(type));
        list.append(item);
    }
    return list;
}

void JourneyPlannerController::chooseTrip(int row) {
    // The row counts in display order, so it must index m_results and not the store's list, which
    // is unsorted by arrival.
    if (!m_store || row < 0 || row >= m_results.count())
        return;
    // The handle is copied, so the trip stays alive even if a handler called below replaces the
    // result rows.
    const auto item = m_results.items()[std::size_t(row)];
    const auto from = m_store->fromDestination.get();
    const auto to = m_store->toDestination.get();
    if (!from || !to)
        return;
    auto detail = std::make_shared<JourneyDetailItem>(*item, from, to);
    // Logged before the branch, so both the details card and the hand-off to maps are counted.
    AnalyticsUseCase& analytics = AnalyticsManager::sharedInstance();
    analytics.trackEvent(AnalyticsConstants::AppEvent::PT_returned_routes_tapped);
    analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::PT_returned_routes_tapped,
                                toRaw(item->journey.transportType));
    if (detail->isCycleJourney)
        analytics.trackState(AnalyticsConstants::value(AnalyticsConstants::ScreenName::bike_route_result),
                             QMap<QString, QString>());

    // This branch returns even when no handler is set, so a trip meant for the card does not fall
    // through to the maps.
    if (tripTapEffect(item->journey) == TripTapEffect::detailsCard) {
        if (m_store->onJourneyDetailItemSelected)
            m_store->onJourneyDetailItemSelected(detail);
        return;
    }
    const Coordinate origin{from->geometry().latitude, from->geometry().longitude};
    const Coordinate destination{to->geometry().latitude, to->geometry().longitude};
    // One mode chosen from the chain is translated for each provider. Whatever is neither driving
    // nor cycling becomes walking in both.
    const HandOffMode mode = handOffMode(detail->journeyTripChain);
    const auto webMode = mode == HandOffMode::driving   ? WebMapsProvider::DirectionsMode::driving
                         : mode == HandOffMode::cycling ? WebMapsProvider::DirectionsMode::cycling
                                                        : WebMapsProvider::DirectionsMode::walking;
    const auto systemMode = mode == HandOffMode::driving   ? SystemMapsProvider::DirectionsMode::driving
                            : mode == HandOffMode::cycling ? SystemMapsProvider::DirectionsMode::cycling
                                                           : SystemMapsProvider::DirectionsMode::walking;
    const QString fromName = from->name();
    const QString toName = to->name();
    // The web maps come first, and the system maps are tried only if that reports failure. The
    // callback copies the names, coordinates and mode and does not use this, so it may run after
    // the controller is gone.
    WebMapsProvider::openJourneyRoute(origin, destination, webMode, [=](bool opened) {
        if (!opened)
            SystemMapsProvider::openJourneyRoute({fromName, origin}, {toName, destination}, systemMode);
    });
}

void JourneyPlannerController::swapEnds() {
    if (m_store)
        m_store->swapToAndFromDestinations();
}

void JourneyPlannerController::logSwapTapped() {
    // Only logs; swapEnds does the swap and logs nothing, so a tap needs both calls.
    AnalyticsManager::sharedInstance().captureNamedEvent(
        AnalyticsConstants::NamedEvent::reverse_origin_dest_tapped);
}

void JourneyPlannerController::timeRowTapped() {
    // Sends the text as shown at the moment of the tap, which is empty without a store.
    AnalyticsManager::sharedInstance().captureNamedEvent(AnalyticsConstants::NamedEvent::date_time_tapped,
                                                         timeRowText());
}

void JourneyPlannerController::applySort(int sortType) {
    if (m_store)
        m_store->setSortTypeValue(sortType);
}

void JourneyPlannerController::refresh() {
    if (m_store)
        m_store->refresh();
}

void JourneyPlannerController::selectFavourite(FavouriteManager* favourites, int index) {
    if (!m_store || !favourites)
        return;
    const auto& items = favourites->favouriteItems.get();
    // The index is checked against the list as it is now, since it may have shrunk after the view
    // was drawn. The sign test comes first because a negative number would turn huge in the cast.
    if (index < 0 || std::size_t(index) >= items.size())
        return;
    // Sends a copy of its own, so the selection does not depend on the favourites list staying
    // unchanged.
    m_store->selectedSearchResult.send(std::make_shared<const FavouriteItem>(items[std::size_t(index)]));
}

void JourneyPlannerController::screenShown() {
    AnalyticsManager::sharedInstance().trackState(
        AnalyticsConstants::value(AnalyticsConstants::ScreenName::journey_planner_home),
        QMap<QString, QString>());
}

} // namespace orvel

#include "moc_JourneyPlannerController.cpp"
