/*
 * Works out what the search sheet shows and where a picked place goes. The store's results and the
 * recent searches are fed into two list models, content() derives the visible section from those
 * models and the store's state, and contentChanged tells QML to read it again. Tapped rows pass
 * through pickItem(), which locks the list and waits a turn, while favourites skip that step; both
 * end in pickLocationItem(), which tells saved favourites from other places. Leaving the sheet
 * means setting named flags on the view state and raising closed(). The store, card store, view
 * state and favourite manager sit in guarded pointers, so each is checked before use.
 */
#include "search/SearchDestinationViewController.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/Favourites.h"
#include "favourites/FavouriteManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchCardHost.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationListModel.h"
#include "search/SearchDestinationStore.h"

#include <QJsonObject>
#include <QVariantList>

#include <algorithm>

namespace orvel {

// Both models are children of the controller, so they live exactly as long as it does and the
// constant QML properties never need to be read again.
SearchDestinationViewController::SearchDestinationViewController(QObject* parent)
    : QObject(parent)
    , m_results(new SearchDestinationListModel(this))
    , m_recents(new SearchDestinationListModel(this)) {}

FavouriteManager* SearchDestinationViewController::favouriteManager() const {
    return m_favourites.data();
}

void SearchDestinationViewController::setFavouriteManager(FavouriteManager* manager) {
    if (m_favourites == manager)
        return;
    m_favourites = manager;
    // Ends the subscription to the previous manager first; otherwise its changes would still raise
    // favouritesChanged here.
    m_favouriteCancellables.clear();
    // The first value is the list as it stands, and it is skipped because the signal at the end of
    // this method already announces it. That signal also covers a null manager, where nothing is
    // subscribed.
    if (manager)
        manager->favouriteItems.publisher()
            .dropFirst()
            .sink(
                rx::weakly(this, [](SearchDestinationViewController& self,
                                    const std::vector<FavouriteItem>&) { Q_EMIT self.favouritesChanged(); }))
            .store(m_favouriteCancellables);
    Q_EMIT favouritesChanged();
}

const std::vector<FavouriteItem>& SearchDestinationViewController::favourites() const {
    // An empty list that outlives the call, so a reference can be returned without a manager.
    // Callers use the reference straight away and do not keep it, since it otherwise points into
    // the manager's own value.
    static const std::vector<FavouriteItem> none;
    return m_favourites ? m_favourites->favouriteItems.get() : none;
}

SearchDestinationViewController::~SearchDestinationViewController() = default;

// ---- inputs -------------------------------------------------------------------------------------

void SearchDestinationViewController::setStore(SearchDestinationStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // Rebinding comes before the signals, so whoever reads the rows in response sees those of the
    // new store.
    rebindStore();
    Q_EMIT storeChanged();
    Q_EMIT contentChanged();
}

void SearchDestinationViewController::setCardStore(QObject* cardStore) {
    if (m_cardStore == cardStore)
        return;
    m_cardStore = cardStore;
    rebindRecents();
    Q_EMIT cardStoreChanged();
    Q_EMIT contentChanged();
}

void SearchDestinationViewController::setViewState(QObject* viewState) {
    if (m_viewState == viewState)
        return;
    m_viewState = viewState;
    Q_EMIT viewStateChanged();
}

void SearchDestinationViewController::setSearchForOrigin(bool value) {
    if (m_searchForOrigin == value)
        return;
    m_searchForOrigin = value;
    Q_EMIT searchForOriginChanged();
}

void SearchDestinationViewController::setRecentSearchItems(
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>* recents) {
    // Only the pointer is kept, so the list must outlive its use here. A card store takes
    // precedence over it: while one is set, this list is remembered but neither shown nor written.
    m_ownRecents = recents;
    rebindRecents();
    Q_EMIT contentChanged();
}

rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>*
SearchDestinationViewController::recentItems() const {
    // The cast gives null both for no card store and for an object of another type. Either way the
    // controller's own list is used, which may be null too, so callers check the result.
    if (auto* cards = qobject_cast<SearchCardStore*>(m_cardStore.data()))
        return &cards->searchRecents();
    return m_ownRecents;
}

void SearchDestinationViewController::rebindStore() {
    // Both the subscriptions and the signal connections of the previous store have to go, or a
    // replaced store would go on changing the rows and raising contentChanged.
    m_storeCancellables.clear();
    for (const QMetaObject::Connection& connection : m_storeConnections)
        disconnect(connection);
    m_storeConnections.clear();
    if (!m_store) {
        m_results->setItems({});
        return;
    }
    // The rows follow the published value as it is sent (before the store holds it); what shows
    // is worked out from the rows, so it is right at that moment too.
    m_store->searchResults.publisher()
        .sink(rx::weakly(this,
                         [](SearchDestinationViewController& self,
                            const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) {
                             // Each time the rows are shown they measure from where the traveller
                             // is now, as the recent searches do.
                             const auto here =
                                 self.m_store->usersLocationDataSource().usersLocation().value();
                             for (const auto& item : items)
                                 if (item)
                                     item->refreshDistance(here);
                             // The model is filled before the signal because content() counts the
                             // model's rows.
                             self.m_results->setItems(items);
                             Q_EMIT self.contentChanged();
                         }))
        .store(m_storeCancellables);
    // These two need connections of their own because they can change without new rows: a failed
    // search, for instance, sets the error and publishes no results.
    auto changed = [this] { Q_EMIT contentChanged(); };
    m_storeConnections.push_back(
        connect(m_store, &SearchDestinationStore::hasPerformedSearchChanged, this, changed));
    m_storeConnections.push_back(connect(m_store, &SearchDestinationStore::errorChanged, this, changed));
}

void SearchDestinationViewController::rebindRecents() {
    m_recentCancellables.clear();
    auto* recents = recentItems();
    if (!recents) {
        m_recents->setItems({});
        return;
    }
    // Writes made by pickItem() and clearRecentSearch() come back through this subscription, which
    // is why those methods do not touch the model themselves.
    recents->publisher()
        .sink(rx::weakly(this,
                         [](SearchDestinationViewController& self,
                            const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) {
                             self.m_recents->setItems(items);
                             Q_EMIT self.contentChanged();
                         }))
        .store(m_recentCancellables);
}

// ---- what shows ---------------------------------------------------------------------------------

QString SearchDestinationViewController::placeholder() const {
    return m_searchForOrigin ? LocalizedString::Search::where_from() : LocalizedString::Search::where_to();
}

SearchDestinationViewController::Content SearchDestinationViewController::content() const {
    // The order of the tests is the rule. An error outranks rows left from an earlier search. A
    // finished search with 0 rows gives NothingFound even when there are 2 recent searches; once
    // the text is cleared the flag is false, and the same 0 rows and 2 recents give Recents.
    if (m_store && m_store->error.get())
        return Content::Failure;
    const bool performed = m_store && m_store->hasPerformedSearch.get();
    const bool hasResults = m_results->count() > 0;
    if (performed && !hasResults)
        return Content::NothingFound;
    if (hasResults)
        return Content::Results;
    if (m_recents->count() > 0)
        return Content::Recents;
    return Content::FindOnMapOnly;
}

bool SearchDestinationViewController::showsNotFoundLine() const {
    // Follows the flag alone, so it is also true when the search did find rows.
    return m_store && m_store->hasPerformedSearch.get();
}

QString SearchDestinationViewController::errorText() const {
    // Goes by content(), so the text always matches the section on show. A failure gets a generic
    // heading here, and the store's own description appears in errorSubtext().
    switch (content()) {
    case Content::Failure:
        return OrvelAlert::genericErrorMessage();
    case Content::NothingFound:
        return LocalizedString::lookup(QStringLiteral("error_search_failure_heading"));
    default:
        return {};
    }
}

QString SearchDestinationViewController::errorSubtext() const {
    switch (content()) {
    case Content::Failure:
        return m_store ? m_store->errorDescription() : QString();
    case Content::NothingFound:
        return LocalizedString::lookup(QStringLiteral("error_search_failure_subtitle"));
    default:
        return {};
    }
}

bool SearchDestinationViewController::showsFavourites() const {
    // Depends on the flavour and the launch configuration only; it can be true with no manager set
    // or with an empty list.
    return !OrvelStaticContent::isOrvelFlavour() &&
           LaunchConfigurationStore::sharedInstance().isFavouritesEnabled();
}

QStringList SearchDestinationViewController::favouriteNames() const {
    // Names and icons are built from the same list in the same order, so one index fits both, as
    // well as selectFavourite() and favouriteSelected().
    QStringList names;
    for (const FavouriteItem& item : favourites())
        names.append(item.name());
    return names;
}

QStringList SearchDestinationViewController::favouriteIcons() const {
    QStringList icons;
    for (const FavouriteItem& item : favourites())
        icons.append(favouriteTypeIcon(item.type()));
    return icons;
}

// ---- picks --------------------------------------------------------------------------------------

std::vector<std::shared_ptr<SearchDestinationListItem>> SearchDestinationViewController::cachingRecent(
    std::vector<std::shared_ptr<SearchDestinationListItem>> recents,
    const std::shared_ptr<SearchDestinationListItem>& item) {
    // Places are compared by id, and null entries are passed over. With recents A, B, C, picking D
    // gives D, A, B, while picking B leaves A, B, C as they were.
    const bool known = std::any_of(recents.begin(), recents.end(), [&](const auto& entry) {
        return entry && item && entry->id() == item->id();
    });
    if (item && !known)
        recents.insert(recents.begin(), item);
    // Runs even when nothing was inserted, so a longer list handed in is cut to three as well.
    if (recents.size() > maxRecentSearchItems)
        recents.resize(maxRecentSearchItems);
    return recents;
}

void SearchDestinationViewController::writeRecentSearchItems(
    UserDefaults& defaults, const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) {
    // The whole list is written each time, without null entries. An empty list is stored as such,
    // which is how clearing replaces what was saved before.
    QVariantList stored;
    for (const auto& item : items)
        if (item)
            stored.append(item->toJson().toVariantMap());
    defaults.setValue(QLatin1String(SearchDestinationListItem::recentSearchItemsKey), stored);
}

void SearchDestinationViewController::setSelectionDisabled(bool value) {
    if (m_selectionDisabled == value)
        return;
    m_selectionDisabled = value;
    Q_EMIT selectionDisabledChanged();
}

void SearchDestinationViewController::selectResult(int row) {
    pickItem(m_results->itemAt(row), false);
}

void SearchDestinationViewController::selectRecent(int row) {
    pickItem(m_recents->itemAt(row), true);
}

void SearchDestinationViewController::pickItem(const std::shared_ptr<SearchDestinationListItem>& item,
                                               bool isRecent) {
    // The store is required because its scheduler runs the pick. Returning here, before anything
    // is written, keeps a refused tap out of the recent searches.
    if (!item || m_selectionDisabled || !m_store)
        return;
    if (!isRecent) {
        if (auto* recents = recentItems()) {
            // One updated copy serves both the published list and the user defaults, so what is
            // shown and what is saved agree.
            auto updated = cachingRecent(recents->get(), item);
            *recents = updated;
            writeRecentSearchItems(m_defaults ? *m_defaults : UserDefaults::sharedInstance(), updated);
        }
    }
    // Only this method locks the list, and the deferred step below unlocks it, so no more than one
    // pick waits at a time.
    setSelectionDisabled(true);
    // The pick lands on the next turn, so a second tap in between finds the list disabled.
    auto place = std::make_shared<const DestinationResult>(item->destinationResult);
    // The closure holds its own copy of the place, since new results may replace the row before
    // the turn comes. The token is kept in a member because letting go of it would cancel the
    // pick.
    m_deferredPick = m_store->scheduler().schedule([guard = QPointer(this), place] {
        if (!guard)
            return;
        // Unlocked before the pick is announced, so handlers that run in response find the list
        // usable again.
        guard->setSelectionDisabled(false);
        guard->pickLocationItem(place);
    });
}

void SearchDestinationViewController::selectFavourite(int index) {
    // A favourite takes neither the lock nor the deferral and is not added to the recents. Its id
    // is in the list by definition, so pickLocationItem() ends in favouriteSelected().
    const auto& items = favourites();
    if (index < 0 || std::size_t(index) >= items.size())
        return;
    pickLocationItem(std::make_shared<const FavouriteItem>(items[std::size_t(index)]));
}

void SearchDestinationViewController::pickLocationItem(
    const std::shared_ptr<const LocationSearchResult>& place) {
    // The match is by id, not by where the tap came from: a result or recent search that is also a
    // saved favourite takes the favourite's path.
    const auto& items = favourites();
    const auto favourite = std::find_if(items.begin(), items.end(),
                                        [&](const FavouriteItem& item) { return item.id() == place->id(); });
    if (favourite != items.end()) {
        setFlag("isAddNewFavouriteViaLocationSearch", false);
        setFlag("searchDestinationViewPresented", false);
        // The distance from the start of the list is the index, so the third favourite is reported
        // as 2. The place is not sent on selectedSearchResult in this case.
        Q_EMIT favouriteSelected(int(favourite - items.begin()));
        return;
    }
    // No flag is changed for other places; what happens to the sheet is left to those who receive
    // the pick.
    selectedSearchResult.send(place);
    if (auto* events = qobject_cast<SearchCardEvents*>(m_viewState.data()))
        events->presentPickedPlace(place);
}

void SearchDestinationViewController::selectUserLocation() {
    print(QStringLiteral("Selected Your Location"));
    // Permission is asked for at the moment of the tap. A position without permission, or
    // permission without a position, leads to the alert.
    const bool permitted = m_store && m_store->usersLocationDataSource().hasLocationPermissions();
    if (m_store && m_store->userLocationResult.get() && permitted) {
        // Sent directly and not through pickLocationItem(), so the traveller's position is never
        // matched against the favourites, and it does not enter the recents.
        auto place = std::make_shared<const UserLocationResult>(*m_store->userLocationResult.get());
        selectedSearchResult.send(place);
        if (auto* events = qobject_cast<SearchCardEvents*>(m_viewState.data()))
            events->presentPickedPlace(place);
    } else {
        OrvelAlert::Alert alert;
        alert.id = OrvelAlert::OrvelAlertId::searchDestination;
        alert.title = LocalizedString::lookup(QStringLiteral("error_location_title"));
        alert.message = LocalizedString::lookup(QStringLiteral("error_location_message"));
        OrvelAlert::presentAlertPublisher().send(alert);
    }
    // Captured on both paths, so the event counts taps and not successful picks.
    AnalyticsManager::sharedInstance().captureNamedEvent(
        AnalyticsConstants::NamedEvent::journey_planner_user_location_tapped,
        LocalizedString::Search::your_location());
}

void SearchDestinationViewController::clearRecentSearch() {
    // The published list and the saved copy are separate, so both are emptied. The saved one is
    // cleared even when no list is bound.
    if (auto* recents = recentItems())
        *recents = std::vector<std::shared_ptr<SearchDestinationListItem>>{};
    writeRecentSearchItems(m_defaults ? *m_defaults : UserDefaults::sharedInstance(), {});
}

void SearchDestinationViewController::setFlag(const char* name, bool value) {
    // The flag is found by its name at run time. Qt does not stop at a name the object does not
    // declare but stores it as a dynamic property, so the spelling must match the view state's
    // property exactly. Without a view state nothing happens.
    if (m_viewState)
        m_viewState->setProperty(name, value);
}

void SearchDestinationViewController::animated(const std::function<void()>& change) {
    // The change has to take place either way: with no host to animate it, it runs at once, so the
    // flags are still set.
    if (auto* events = qobject_cast<SearchCardEvents*>(m_viewState.data()))
        events->runInCardAnimation(change);
    else
        change();
}

void SearchDestinationViewController::findOnMap() {
    // The sheet's owner hears of the close before the flags take its layer away: a layer that goes
    // takes its handlers with it.
    Q_EMIT closed();
    // The flags change inside one call, so the sheet goes and the map overlay comes in the same
    // animation.
    animated([this] {
        setFlag("searchDestinationViewPresented", false);
        setFlag("journeySearchViewPresented", false);
        setFlag("findingOnMapPresented", true);
    });
}

void SearchDestinationViewController::viewOnMap() {
    // The store pointer and its rows are taken before closed() is raised, because a handler may
    // replace the store or clear its results.
    QPointer<SearchDestinationStore> store = m_store;
    std::vector<std::shared_ptr<SearchDestinationListItem>> results;
    if (store)
        results = store->searchResults.get();
    Q_EMIT closed();
    animated([this] {
        setFlag("searchDestinationViewPresented", false);
        setFlag("journeySearchViewPresented", false);
        // The choose-on-map overlay is switched off explicitly, as it and the pins are separate
        // flags.
        setFlag("findingOnMapPresented", false);
        setFlag("searchItemsOnMapPresented", true);
    });
    // The guarded pointer is tested again because the store may have been destroyed while closed()
    // and the flag changes ran. The pins come from the rows copied earlier.
    if (auto* events = qobject_cast<SearchCardEvents*>(m_viewState.data()); events && store) {
        SearchItemsOnMapRequest request;
        for (const auto& item : results)
            request.data.emplace_back(item);
        request.forceHideDashboard = true;
        events->presentItemsOnMap(request);
    }
}

void SearchDestinationViewController::back() {
    // Going back also drops this flag, as picking a favourite does; findOnMap() and viewOnMap()
    // leave it as it is.
    setFlag("isAddNewFavouriteViaLocationSearch", false);
    animated([this] { setFlag("searchDestinationViewPresented", false); });
    Q_EMIT closed();
}

void SearchDestinationViewController::trackAppearance() const {
    // Nothing in this class calls this; the sheet does so when it appears, and every call records
    // one more state.
    AnalyticsManager::sharedInstance().trackState(QStringLiteral("orvel:search:home"),
                                                  QMap<QString, QString>{});
}

} // namespace orvel

#include "moc_SearchDestinationViewController.cpp"
