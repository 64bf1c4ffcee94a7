/*
 * Keeps the traveller's favourite places and stops in memory, with one store per stop, and mirrors
 * them to a single server document. A fetch fills the lists and opens them for editing; an
 * accepted change edits a copy of a list, assigns it back and uploads both lists whole. Since an
 * upload carries everything, changes are refused until the document has been received. Stops and
 * their stores are kept in the same order, so an index found in one serves for the other. Fetches
 * and saves share one status, and a flag for the last failure steers the retry.
 */
#include "FavouriteManager.h"

#include "app/backend/NetworkManager.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/common/DebugLog.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/ScheduledDeparturesConfiguration.h"
#include "stops/ScheduledDeparturesStore.h"

#include <algorithm>
#include <map>

namespace orvel {

namespace {

// Not owned. While null, defaultStore() falls back to its own static manager.
FavouriteManager* installedStore = nullptr;

// What a favourites document holds, for the log: how many favourites of each kind, never their
// labels, addresses or positions ("home 1, other 2, stops 3").
QString favouriteKinds(const std::vector<Favouritable>& records) {
    // The map sorts by key, so the log line has the same order whatever the order of the records;
    // a kind not met before starts at 0.
    std::map<QString, int> counts;
    for (const Favouritable& record : records) {
        if (const auto* address = std::get_if<FavouriteAddress>(&record))
            ++counts[toRaw(address->toItem().type())];
        else
            ++counts[QStringLiteral("stops")];
    }
    QStringList parts;
    for (const auto& [kind, count] : counts)
        parts << kind + QLatin1Char(' ') + QString::number(count);
    return parts.join(QStringLiteral(", "));
}

} // namespace

FavouriteManager::FavouriteManager(FavouritesDataSource& dataSource, FavouriteStopServices stops,
                                   rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_stops(stops)
    , m_scheduler(scheduler) {
    // Assigning to one of these fields is what raises its Qt signal, so the methods below replace
    // whole lists rather than emit by hand.
    favouriteItems.setNotify([this] { Q_EMIT favouriteItemsChanged(); });
    favouritePOIItems.setNotify([this] { Q_EMIT favouritePOIItemsChanged(); });
    favouritePOIItemsStore.setNotify([this] { Q_EMIT favouritePOIItemsStoreChanged(); });
    status.setNotify([this] { Q_EMIT statusChanged(); });
}

FavouriteManager::~FavouriteManager() {
    // Both requests end before the members they write to are destroyed. The save's value handler
    // has no weak guard of its own, since it holds only the caller's onSuccess.
    m_fetchFavouritesCancellable.cancel();
    m_saveFavouritesCancellable.cancel();
}

FavouriteManager& FavouriteManager::defaultStore() {
    // Checked before the statics, so a call made with a manager installed does not construct the
    // network-backed one.
    if (installedStore)
        return *installedStore;
    // The manager keeps using this clock, so it is static too; being constructed first, it is
    // destroyed after the manager.
    static SystemClock clock;
    NetworkManager& backend = NetworkManager::sharedInstance();
    static FavouriteManager store(
        backend, FavouriteStopServices{backend, backend, ScheduledDeparturesConfiguration::shared(), clock},
        rx::MainLoopScheduler::shared());
    return store;
}

// Returns the manager installed before, so a test can put it back afterwards; passing null brings
// back the static one.
FavouriteManager* FavouriteManager::setDefaultStoreForTesting(FavouriteManager* manager) {
    return std::exchange(installedStore, manager);
}

// ---- fetch ------------------------------------------------------------------------------------

rx::AnyPublisher<Unit, AnyError> FavouriteManager::fetchFavouritesFromServer() {
    // A newer fetch takes the place of one still running, so two replies cannot both fill the
    // lists.
    m_fetchFavouritesCancellable.cancel();
    status = FavouritesStoreStatus::fetchingData;
    rx::PassthroughSubject<Unit, AnyError> result;
    // Started now; the result is kept for whoever subscribes, now or later.
    auto replay = result.eraseToAnyPublisher().startAndReplay();
    m_fetchFavouritesCancellable =
        m_dataSource.fetchFavourites()
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [result](FavouriteManager& self, const rx::Completion<AnyError>& end) {
                                 // The value handler has already filled the lists and finished the
                                 // result by now, so only the status is left to settle.
                                 if (!end.failure) {
                                     self.status = FavouritesStoreStatus::idle;
                                     return;
                                 }
                                 const AnyError& error = *end.failure;
                                 print(QStringLiteral("Error : ") + error.description());
                                 // Counted as a successful load: it sets the document as loaded,
                                 // which lets the very first favourite be added and uploaded.
                                 if (error.isStatusCode(404)) {
                                     // No document yet: a traveller without favourites.
                                     self.documentReceived({});
                                     result.send(Unit{});
                                     result.complete(rx::Completion<AnyError>{});
                                     self.status = FavouritesStoreStatus::idle;
                                     return;
                                 }
                                 self.status = FavouritesStoreStatus::idle;
                                 // Set before the error status, so whoever reacts to that status
                                 // by calling retry() gets a new fetch and not an upload. The
                                 // lists and the loaded flag stay as they were.
                                 self.m_lastFailureWasSave = false;
                                 self.status = FavouritesStoreStatus::hasFetchingError;
                                 result.complete(rx::Completion<AnyError>{error});
                             }),
                  rx::weakly(this, [result](FavouriteManager& self, const QByteArray& body) {
                      auto decoded = decodeFavouritableResults(body);
                      if (!decoded.ok()) {
                          const AnyError error(decoded.error());
                          print(QStringLiteral("Error : ") + error.description());
                          // Ends the subscription first: the request itself succeeded, and its
                          // normal completion would otherwise set the status back to idle over the
                          // error below.
                          self.m_fetchFavouritesCancellable.cancel();
                          self.status = FavouritesStoreStatus::idle;
                          self.m_lastFailureWasSave = false;
                          self.status = FavouritesStoreStatus::hasFetchingError;
                          result.complete(rx::Completion<AnyError>{error});
                          return;
                      }
                      print(QStringLiteral("Recieved %1 Favourites:").arg(decoded.value().size()),
                            favouriteKinds(decoded.value()));
                      // The lists are filled before the result is sent, so a subscriber can read
                      // them as soon as it hears of the success.
                      self.documentReceived(decoded.value());
                      result.send(Unit{});
                      result.complete(rx::Completion<AnyError>{});
                  }));
    return replay;
}

void FavouriteManager::documentReceived(const std::vector<Favouritable>& records) {
    // The document is the whole truth: an empty one empties the lists, so nothing deleted on
    // another device comes back with the next upload.
    std::vector<FavouriteItem> places;
    std::vector<PointOfInterest> stops;
    for (const Favouritable& record : records) {
        if (const auto* address = std::get_if<FavouriteAddress>(&record))
            places.push_back(address->toItem());
        else if (const auto* transport = std::get_if<FavouriteTransport>(&record))
            stops.push_back(transport->placeholderStop());
    }
    // Sorted while still local, so observers of favouriteItems do not see the unsorted list.
    reOrderFavouriteItemsIfNeeded(places);
    favouriteItems = std::move(places);
    favouritePOIItems = std::move(stops);
    // Must follow the assignment of favouritePOIItems, from which the stores are built.
    rebuildFavouritedPOIStore();
    // Last, so that whoever hears canEditChanged finds both lists and the stores already in place.
    setDocumentLoaded(true);
}

// Makes a new store for each listed stop, in the same order. The old stores are told to stop
// fetching first, because other holders of the shared pointers may keep them alive after they
// leave the list.
void FavouriteManager::rebuildFavouritedPOIStore() {
    for (const auto& store : favouritePOIItemsStore.get())
        if (store)
            store->cancelFetch();
    favouritePOIItemsStore = std::vector<std::shared_ptr<FavouritePointOfInterestDetailsStore>>{};
    std::vector<std::shared_ptr<FavouritePointOfInterestDetailsStore>> stores;
    for (const PointOfInterest& stop : favouritePOIItems.get()) {
        auto store = makeStopStore(stop);
        setDefaultSelectedRouteStop(*store, stop);
        stores.push_back(std::move(store));
    }
    favouritePOIItemsStore = std::move(stores);
}

std::shared_ptr<FavouritePointOfInterestDetailsStore>
FavouriteManager::makeStopStore(const PointOfInterest& stop) {
    // The factory captures a copy of the services and a pointer to the scheduler, not the manager,
    // so the scheduler must outlive each store that may still call it.
    const auto departures = [stops = m_stops, scheduler = &m_scheduler](
                                const QString& id, rx::AnyPublisher<std::vector<Route>, rx::Never> filters) {
        return std::make_shared<ScheduledDeparturesStore>(id, stops.departures, stops.configuration, filters,
                                                          *scheduler, stops.clock);
    };
    return std::make_shared<FavouritePointOfInterestDetailsStore>(
        stop.id, m_stops.details, stop.favouritedRoutes, this, m_scheduler, departures);
}

void FavouriteManager::setDefaultSelectedRouteStop(FavouritePointOfInterestDetailsStore& store,
                                                   const PointOfInterest& poi) {
    // A stop without chosen routes gets an empty filter, meaning all lines. Otherwise only the
    // first route is preselected: with routes 4, 12 and 21 chosen, the filter starts as just 4.
    if (poi.favouritedRoutes.empty())
        store.selectedRoutesFilters = std::vector<Route>{};
    else
        store.selectedRoutesFilters = std::vector<Route>{poi.favouritedRoutes.front()};
}

// ---- upload -----------------------------------------------------------------------------------

void FavouriteManager::saveFavouritesToServer(std::function<void()> onSuccess) {
    // Dropping an upload still under way loses no change, because each one carries the full lists:
    // if a place is added and then a stop, the second upload holds both. The onSuccess of the
    // dropped upload is not called.
    m_saveFavouritesCancellable.cancel();
    status = FavouritesStoreStatus::savingFavourites;
    // Built from the current lists, places first and then stops. Empty lists give an empty
    // document, which is how deleting the last favourite reaches the server.
    std::vector<Favouritable> document;
    for (const FavouriteItem& item : favouriteItems.get())
        document.emplace_back(FavouriteAddress::fromItem(item));
    for (const PointOfInterest& stop : favouritePOIItems.get())
        document.emplace_back(toCompactFavourite(stop));
    m_saveFavouritesCancellable =
        m_dataSource.saveFavourites(document)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [](FavouriteManager& self, const rx::Completion<AnyError>& end) {
                                 self.status = FavouritesStoreStatus::idle;
                                 if (end.failure) {
                                     print(QStringLiteral("Error : ") + end.failure->description());
                                     // Recorded before the error status is published, so a
                                     // listener that calls retry() at once finds it set. The local
                                     // lists keep the change that failed to upload, and a retry
                                     // sends them again.
                                     self.m_lastFailureWasSave = true;
                                     self.status = FavouritesStoreStatus::hasSavingError;
                                 }
                             }),
                  [onSuccess = std::move(onSuccess)](const QByteArray&) {
                      // Runs when the reply arrives, before the completion handler above puts the
                      // status back to idle.
                      if (onSuccess)
                          onSuccess();
                  });
}

void FavouriteManager::retry() {
    // Uploads again after a failed save, even if the status has since moved on, provided the
    // document is still loaded and no fetch has failed. The loaded check matters after
    // clearFavourites(): the lists are then empty, and uploading them would wipe the server's
    // document, so a fetch is made instead.
    if (hasSavingError() || (m_lastFailureWasSave && m_documentLoaded && !hasFetchingError()))
        saveFavouritesToServer();
    else
        fetchFavouritesFromServer();
}

// ---- changes ----------------------------------------------------------------------------------

bool FavouriteManager::acceptsChange() {
    // Guards each change. Before the first load the lists are empty, so adding one place and
    // uploading would replace, say, five stored favourites with that single one.
    if (m_documentLoaded)
        return true;
    print(QStringLiteral("Favourites not loaded yet: change refused"));
    // The refused change is not queued: the caller has to repeat it once the fetch started here,
    // or the one already running, has filled the lists.
    if (!isFetching())
        fetchFavouritesFromServer();
    return false;
}

void FavouriteManager::setDocumentLoaded(bool loaded) {
    // Keeps canEditChanged to real changes, so fetching again while already loaded does not emit
    // it.
    if (m_documentLoaded == loaded)
        return;
    m_documentLoaded = loaded;
    Q_EMIT canEditChanged();
}

void FavouriteManager::upsertPlace(std::vector<FavouriteItem>& places, const FavouriteItem& item) const {
    // Types that may exist only once are matched by type, others by id. Adding a home with id B
    // while home A is listed overwrites A, whereas an "other" place with a new id is appended. If
    // just one of the two is a single-use type, ids decide, so a place that changes type under the
    // same id can still be found.
    const auto match = std::find_if(places.begin(), places.end(), [&](const FavouriteItem& listed) {
        if (itemCouldExistOne(item.type()) && itemCouldExistOne(listed.type()))
            return listed.type() == item.type();
        return listed.id() == item.id();
    });
    if (match != places.end())
        *match = item;
    else
        places.push_back(item);
    // An overwritten entry may now have a different type, and an appended one sits at the end, so
    // the order is settled again in both cases.
    reOrderFavouriteItemsIfNeeded(places);
}

// True means the change was accepted and its upload started, not that the server has stored it; a
// failed upload shows in the status. The other change methods return the same.
bool FavouriteManager::addFavouriteItem(const FavouriteItem& added) {
    if (!acceptsChange())
        return false;
    const FavouriteItem location = added; // `added` may be an element of the list replaced below
    std::vector<FavouriteItem> places = favouriteItems.get();
    upsertPlace(places, location);
    favouriteItems = std::move(places);
    saveFavouritesToServer();
    return true;
}

bool FavouriteManager::deleteFavouriteItem(const FavouriteItem& location) {
    if (!acceptsChange())
        return false;
    const QString id = location.id();
    std::vector<FavouriteItem> places = favouriteItems.get();
    // An id that is not listed removes nothing, yet the lists are still uploaded and the call
    // returns true.
    std::erase_if(places, [&](const FavouriteItem& item) { return item.id() == id; });
    favouriteItems = std::move(places);
    saveFavouritesToServer();
    return true;
}

// Removal and insertion go out as one list change and one upload. Turning an "other" place into
// home drops the old entry, and a home already listed is overwritten by upsertPlace, so no second
// home appears.
bool FavouriteManager::replaceFavouriteItem(const QString& previous, const FavouriteItem& added) {
    if (!acceptsChange())
        return false;
    const QString previousId = previous;
    const FavouriteItem location = added;
    std::vector<FavouriteItem> places = favouriteItems.get();
    std::erase_if(places, [&](const FavouriteItem& item) { return item.id() == previousId; });
    upsertPlace(places, location);
    favouriteItems = std::move(places);
    saveFavouritesToServer();
    return true;
}

bool FavouriteManager::adddFavouritePOIItem(const PointOfInterest& stop) {
    if (!acceptsChange())
        return false;
    const PointOfInterest poi = stop; // `stop` may be an element of the list replaced below

    std::vector<PointOfInterest> stops = favouritePOIItems.get();
    const auto found = std::find_if(stops.begin(), stops.end(),
                                    [&](const PointOfInterest& listed) { return listed.id == poi.id; });
    if (found != stops.end()) {
        // Worked out before the list is moved away, while found and stops.begin() still belong to
        // the same vector.
        const auto position = std::size_t(found - stops.begin());
        *found = poi;
        favouritePOIItems = std::move(stops);
        // An already listed stop keeps its store, and only the selected route is reset to match
        // the new choice. The bounds and null checks cover a store list that does not line up with
        // the stops.
        const auto& stores = favouritePOIItemsStore.get();
        if (position < stores.size() && stores[position])
            setDefaultSelectedRouteStop(*stores[position], poi);
    } else {
        stops.push_back(poi);
        favouritePOIItems = std::move(stops);
        auto store = makeStopStore(poi);
        setDefaultSelectedRouteStop(*store, poi);
        // Appended at the end just like the stop, which keeps the two lists in step.
        auto stores = favouritePOIItemsStore.get();
        stores.push_back(std::move(store));
        favouritePOIItemsStore = std::move(stores);
    }
    saveFavouritesToServer();
    return true;
}

bool FavouriteManager::deleteFavouritePOIItem(const PointOfInterest& poi) {
    if (!acceptsChange())
        return false;
    // A copy: `poi` may be an element of the list replaced below.
    const QString id = poi.id;
    std::vector<PointOfInterest> stops = favouritePOIItems.get();
    std::erase_if(stops, [&](const PointOfInterest& stop) { return stop.id == id; });
    favouritePOIItems = std::move(stops);
    auto stores = favouritePOIItemsStore.get();
    // Stores are matched by stop id rather than by index, and a removed one stops fetching before
    // it is released. Null entries are left where they are.
    std::erase_if(stores, [&](const std::shared_ptr<FavouritePointOfInterestDetailsStore>& store) {
        if (!store || store->pointOfInterestId != id)
            return false;
        store->cancelFetch();
        return true;
    });
    favouritePOIItemsStore = std::move(stores);
    saveFavouritesToServer();
    return true;
}

bool FavouriteManager::isPOIFavourited(const QString& id) const {
    const auto& stops = favouritePOIItems.get();
    return std::any_of(stops.begin(), stops.end(),
                       [&](const PointOfInterest& stop) { return stop.id == id; });
}

// The ids come in the order of the stop list.
QStringList FavouriteManager::favouriteStopIds() const {
    QStringList ids;
    for (const PointOfInterest& stop : favouritePOIItems.get())
        ids.append(stop.id);
    return ids;
}

// Forgets the favourites on this device only; nothing is uploaded, so the server's document stays
// as it is.
void FavouriteManager::clearFavourites() {
    // Both requests are cancelled first, so a late reply cannot refill the lists or change the
    // status after the reset.
    m_fetchFavouritesCancellable.cancel();
    m_saveFavouritesCancellable.cancel();
    // Editing closes before the lists are emptied: a change made by a listener while they empty is
    // refused instead of uploading a half-cleared document.
    setDocumentLoaded(false);
    favouriteItems = std::vector<FavouriteItem>{};
    for (const auto& store : favouritePOIItemsStore.get())
        if (store)
            store->cancelFetch();
    // The stores go before the stops, so observers do not find stores left over for stops that are
    // no longer listed.
    favouritePOIItemsStore = std::vector<std::shared_ptr<FavouritePointOfInterestDetailsStore>>{};
    favouritePOIItems = std::vector<PointOfInterest>{};
    status = FavouritesStoreStatus::idle;
}

} // namespace orvel

#include "moc_FavouriteManager.cpp"
