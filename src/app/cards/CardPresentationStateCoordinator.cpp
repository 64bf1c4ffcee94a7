/*
 * Opens and closes the map screen's cards in answer to events and flag changes of the view state.
 * An opening event typically builds a new store, puts it in the card store and then raises the
 * card's flag; CardGeometryLayout reads both. Stop, parking and trip cards close the other way
 * round: lowering the flag is enough, and a subscriber here clears the store and the map's
 * selection. Handlers that open or close cards run on the services' scheduler, while those that
 * refresh parking, set map hints or end pin work act inside the write that triggered them.
 */
#include "cards/CardPresentationStateCoordinator.h"

#include "app/backend/UserStore.h"
#include "app/favourites/FavouriteManager.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/kit/Theme.h"
#include "app/map/MapStore.h"
#include "app/model/PinAnnotations.h"
#include "app/parking/ParkingTimeStore.h"
#include "cards/CardPresentationStore.h"
#include "cards/CardPresentationViewState.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "parking/POIParkingDetailsStore.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneySearchStore.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationStore.h"
#include "stops/PointOfInterestDetailsStore.h"
#include "stops/ScheduledDeparturesStore.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvel {

using namespace std::chrono_literals;
using Self = CardPresentationStateCoordinator;

namespace {

// Gives the centre for a new place or journey search, or nothing while the map has no region, so
// the search stores must accept a missing centre.
std::optional<Coordinate> mapCentre(const MapStore& map) {
    if (const auto& region = map.mapRegion.get())
        return region->centerCoordinate;
    return std::nullopt;
}

bool isFalse(const bool& value) {
    return !value;
}

// Same place: both absent, or both present with equal ids.
bool samePlace(const std::shared_ptr<const LocationSearchResult>& a,
               const std::shared_ptr<const LocationSearchResult>& b) {
    if (!a || !b)
        return !a && !b;
    return a->id() == b->id();
}

} // namespace

CardPresentationStateCoordinator::CardPresentationStateCoordinator(CardPresentationStore& store,
                                                                   CardPresentationViewState& viewState,
                                                                   CardCoordinatorServices services,
                                                                   QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_viewState(viewState)
    , m_services(std::move(services)) {
    // mapStore() dereferences this pointer without a test, and several setup calls below subscribe
    // to the map store's properties, so it has to be set before the coordinator is built.
    Q_ASSERT(store.mapStore);
    // The order of these decides which handler runs first when one write reaches several.
    setupDashboardCardSubscribers();
    setupSelectedPointOfInterestSubscribers();
    setupSelectedParkingSubscribers();
    setupSearchDestinationSubscribers();
    setupSearchResultSubscribers();
    setupJourneySearchSubscribers();
    setupJourneyDetailsSubscribers();
    setupMapLoadingErrorSubscribers();
    setupPickerDateTimeSubscribers();
    setupTurnByTurnSubscribers();
    setupPinOnMapSubscribers();
    setupViewSearchItemsOnMapSubscribers();
    setupFavouritePinOnMapSubscribers();
    setupParkingTimeChangedSubscriber();
    setupSortByParkingTimeChangedSubscriber();
    setupZoomInToViewDetailSubscriber();
    setupLongPressAllowanceSubscriber();
    setupFavouriteDataBasedOnUserInfoSubscriber();
    setupFullScreenSubscriber();
}

CardPresentationStateCoordinator::~CardPresentationStateCoordinator() = default;

MapStore& CardPresentationStateCoordinator::mapStore() const {
    return *m_store.mapStore;
}

// Callers pass lambdas that capture locals by reference, and some write more flags afterwards, so
// the change has to run before runInCardAnimation returns.
void CardPresentationStateCoordinator::withAnimation(const std::function<void()>& change) {
    m_viewState.runInCardAnimation(change);
}

// ---- frame ------------------------------------------------------------------------------------

void CardPresentationStateCoordinator::setupFullScreenSubscriber() {
    m_viewState.requiresFullScreenPublisher()
        .receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, bool requiresFullScreen) {
                             CardPresentationViewState& vs = self.m_viewState;
                             if (requiresFullScreen) {
                                 vs.dashboardCardPresented = false;
                                 return;
                             }
                             self.withAnimation([&] { vs.dashboardCardPresented = true; });
                             // A card may have switched the map to another filter (a cycling trip).
                             MapStore& map = self.mapStore();
                             // With filterActive at cycling and lastFilterActive at parking, the
                             // map goes back to parking. An unchanged filter is not written, since
                             // an equal write would still reach the filter's subscribers.
                             if (map.filterActive.get() != map.lastFilterActive.get())
                                 map.filterActive = map.lastFilterActive.get();
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupDashboardCardSubscribers() {
    // shouldOnHomePage() is asked when the scheduler delivers the value, so it sees the flags as
    // they stand then, including those written after the dashboard was raised.
    m_viewState.dashboardCardPresented.publisher()
        .receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, bool shown) {
                             if (shown && self.shouldOnHomePage())
                                 self.m_store.reset();
                         }))
        .store(m_cancellables);
}

bool CardPresentationStateCoordinator::shouldOnHomePage() const {
    // One of these four being up means the dashboard shows as part of another task, and the card
    // store must keep its contents. Stop, parking and trip cards are not asked about.
    const CardPresentationViewState& vs = m_viewState;
    return !(vs.findingOnMapPresented.get() || vs.searchItemsOnMapPresented.get() ||
             vs.pinOnMapDetailInfoCardPresented.get() || vs.journeySearchViewPresented.get());
}

void CardPresentationStateCoordinator::cancelPendingPinWork() {
    // Both kinds of waiting pin work end together: the place lookup, with the pin and placeholder
    // kept for it, and the delayed favourite pin. This runs when a stop card opens and when the
    // dropped-pin card closes, whether or not anything is waiting.
    m_placeSearchCancellable.cancel();
    m_lookupPin = nullptr;
    m_lookupPlaceholder = nullptr;
    m_favouritePinDelay.cancel();
}

void CardPresentationStateCoordinator::hidePinOnMapDetailPopup() {
    // Pending work ends first, so that a lookup answer cannot refill the selection cleared next.
    // Clearing the selection also clears the map store's copy, through the subscriber in
    // setupSearchResultSubscribers().
    cancelPendingPinWork();
    m_store.selectedSearchResult = nullptr;
    m_viewState.selectedSearchResultCardPresented = false;
    // The pins on the map belong to the search items shown there.
    if (m_viewState.searchItemsOnMapPresented.get())
        return;
    mapStore().pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{};
    mapStore().reloadFavouriteAnnotations();
}

void CardPresentationStateCoordinator::hideBanner() {
    m_services.alertStore.hideBanner();
}

// ---- stop and parking selection ---------------------------------------------------------------

void CardPresentationStateCoordinator::setupSelectedPointOfInterestSubscribers() {
    m_viewState.presentPointOfInterestDetailsCard.receiveOn(m_services.scheduler)
        .sink(rx::weakly(
            this,
            [](Self& self, const std::shared_ptr<PointOfInterestAnnotation>& annotation) {
                if (!annotation)
                    return;
                CardPresentationViewState& vs = self.m_viewState;
                MapStore& map = self.mapStore();
                self.hideBanner();
                self.hidePinOnMapDetailPopup();
                // Lowering the flag clears the parking store and selection later, through the
                // scheduler. The selection is cleared here as well, so that the map does not hold
                // a car park and a stop at the same time.
                vs.pOIParkingDetailsCardPresented = false;
                map.selectedParkingAnnotation = nullptr;
                // This must come before the store and flag below: CardGeometryLayout lowers the
                // flag of a stop card when a details store exists but no stop is selected on the
                // map.
                map.selectedAnnotation = annotation;
                if (const auto& old = self.m_store.pointOfInterestDetailsStore.get())
                    old->fetchDetailsCancellable.cancel();

                // A favourite stop opens with the routes the traveller follows there.
                const FavouriteManager& favourites = self.m_services.favouriteManager;
                std::vector<QString> routeIds;
                for (const auto& favouriteStore : favourites.favouritePOIItemsStore.get()) {
                    if (favouriteStore && favouriteStore->pointOfInterestId == annotation->pointID) {
                        if (favouriteStore->scheduledDeparturesStore)
                            routeIds = favouriteStore->scheduledDeparturesStore->filteredRouteIds.get();
                        break;
                    }
                }
                // favouriteRoutes takes the stop's saved routes, selectedRoutes those among them
                // that its favourite store filters by. With A, B and C saved and a filter of B,
                // the first list is A, B, C and the second is B. Both stay empty for a stop that
                // is not a favourite.
                std::vector<Route> selectedRoutes;
                std::vector<Route> favouriteRoutes;
                const auto& stops = favourites.favouritePOIItems.get();
                const auto favourite =
                    std::find_if(stops.begin(), stops.end(),
                                 [&](const PointOfInterest& stop) { return stop.id == annotation->pointID; });
                if (favourite != stops.end()) {
                    favouriteRoutes = favourite->favouritedRoutes;
                    for (const Route& route : favourite->favouritedRoutes)
                        if (std::find(routeIds.begin(), routeIds.end(), route.id) != routeIds.end())
                            selectedRoutes.push_back(route);
                }
                // A failed load closes the card; its banner's retry opens the card on this stop
                // again, with a fresh fetch.
                auto details = std::make_shared<PointOfInterestDetailsStore>(
                    annotation->pointID, self.m_services.stopDetails, self.m_services.scheduler,
                    std::move(selectedRoutes), std::move(favouriteRoutes),
                    [guard = QPointer<Self>(&self), annotation] {
                        // The callback can outlast the coordinator, so it holds it through a
                        // QPointer and does nothing once it is gone. Sending the event again takes
                        // the whole path above, including the cancelling of the failed store's
                        // fetch.
                        if (guard)
                            guard->m_viewState.presentPointOfInterestDetailsCard.send(annotation);
                    });
                details->setAlertStore(&self.m_services.alertStore);
                // The lookup captures the manager's address, not the coordinator, so the favourite
                // manager must outlive the details store.
                details->setFavouriteLookup([manager = &self.m_services.favouriteManager](const QString& id) {
                    return manager->isPOIFavourited(id);
                });
                // The star and the saved routes follow the favourites while the card is open.
                details->followFavouriteStops(self.m_services.favouriteManager.favouritePOIItems.publisher());
                // The pointer is compared for identity: a late failure of a replaced store must
                // not close the card that took its place. It is a raw pointer because a shared
                // one, held by the object's own connection, would keep that object alive. Passing
                // &self as the context ends the connection with the coordinator.
                QObject::connect(details.get(), &PointOfInterestDetailsStore::loadFailed, &self,
                                 [&self, failed = details.get()] {
                                     if (self.m_store.pointOfInterestDetailsStore.get().get() != failed)
                                         return;
                                     self.withAnimation([&] {
                                         self.m_viewState.pointOfInterestDetailsCardPresented = false;
                                     });
                                 });
                // The store goes in before the flag goes up, since the layout shows the card when
                // both are there. Failure and favourites are already connected at this point.
                self.m_store.pointOfInterestDetailsStore = details;
                self.withAnimation([&] { vs.pointOfInterestDetailsCardPresented = true; });
                // Editing hides the stop card in the layout, so a card opened while a favourite is
                // being edited appears once this falls.
                vs.editFavoutiteItemCardPresented = false;
            }))
        .store(m_cancellables);

    // Whether a failed load or the layout's clean-up lowers the flag, the rest of the closing is
    // done here. Filtering before receiveOn keeps raised values off the scheduler.
    m_viewState.pointOfInterestDetailsCardPresented.publisher()
        .filter(isFalse)
        .receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, bool) {
                             self.m_store.pointOfInterestDetailsStore = nullptr;
                             self.mapStore().selectedAnnotation = nullptr;
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupSelectedParkingSubscribers() {
    m_viewState.presentPOIParkingDetailsCard.receiveOn(m_services.scheduler)
        .sink(rx::weakly(
            this,
            [](Self& self, const std::shared_ptr<POIParkingAnnotation>& parking) {
                if (!parking)
                    return;
                MapStore& map = self.mapStore();
                self.hideBanner();
                // The same car park again changes nothing (markers are equal by id).
                if (const auto& selected = map.selectedParkingAnnotation.get();
                    selected && *selected == *parking)
                    return;
                map.selectedParkingAnnotation = parking;
                // The map's parking time store is handed to the new details store below, so the
                // temporary time left from an earlier car park is reset first.
                map.parkingTimeStore().resetTmpParkingTime();
                if (const auto& old = self.m_store.pOIParkingDetailsStore.get())
                    old->fetchDetailsCancellable.cancel();
                auto details = std::make_shared<POIParkingDetailsStore>(
                    parking->pointID, parking->type, map.parkingTimeStore(), self.m_services.parkingDetails,
                    self.m_services.usersLocation, self.m_services.scheduler, map.selectedSearchResult.get());
                details->setAlertStore(&self.m_services.alertStore);
                self.m_store.pOIParkingDetailsStore = details;
                self.withAnimation([&] { self.m_viewState.pOIParkingDetailsCardPresented = true; });
            }))
        .store(m_cancellables);

    m_viewState.pOIParkingDetailsCardPresented.publisher()
        .filter(isFalse)
        .receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, bool) {
                             self.m_store.pOIParkingDetailsStore = nullptr;
                             // Reopening depends on this too: while the annotation stays selected,
                             // choosing the same car park again returns early above and no card
                             // would open.
                             self.mapStore().selectedParkingAnnotation = nullptr;
                         }))
        .store(m_cancellables);
}

// ---- parking refresh, zoom hint, long press ---------------------------------------------------
// These run inside the write of their source, before the new value is stored.

void CardPresentationStateCoordinator::setupParkingTimeChangedSubscriber() {
    mapStore()
        .filterActive.publisher()
        .oldAndNew()
        .sink(rx::weakly(this,
                         [](Self& self, const std::pair<FilterPOIType, FilterPOIType>& change) {
                             // Acts on a real switch into the parking filter, not on a repeated
                             // write of it. With no picked place the map is first told to go to
                             // the user's location and the fetch waits 300 ms; with a picked place
                             // the map is not moved and the fetch goes out at once.
                             if (change.first == change.second || change.second != FilterPOIType::parking)
                                 return;
                             MapStore& map = self.mapStore();
                             if (!self.m_store.selectedSearchResult.get()) {
                                 map.repositionWithUsersLocation(true);
                                 self.m_parkingFetchDelay = self.m_services.scheduler.scheduleAfter(
                                     300ms, rx::weakly(&self, [](Self& later) {
                                         later.mapStore().retryFetchPOIParking(true, false);
                                     }));
                             } else {
                                 map.retryFetchPOIParking(false, false);
                             }
                         }))
        .store(m_cancellables);

    // Closing the picker fetches again and opening it does not; removeDuplicates drops a repeated
    // false.
    m_viewState.isParkingTimePickerPresented.publisher()
        .removeDuplicates()
        .sink(rx::weakly(this,
                         [](Self& self, bool presented) {
                             if (!presented)
                                 self.mapStore().retryFetchPOIParking(false, true);
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupSortByParkingTimeChangedSubscriber() {
    m_viewState.showSortByParkingTimePickerPresented.publisher()
        .removeDuplicates()
        .sink(rx::weakly(this, [](Self& self, bool) { self.mapStore().resortParking(); }))
        .store(m_cancellables);

    using Place = std::shared_ptr<const LocationSearchResult>;
    mapStore()
        .selectedSearchResult.publisher()
        .oldAndNew()
        .sink(rx::weakly(this,
                         [](Self& self, const std::pair<Place, Place>& change) {
                             MapStore& map = self.mapStore();
                             // Places are compared by id, so swapping the selected object for
                             // another with the same id does not fetch again. Going from a place
                             // to none does count as a change, and the fetch then gets a null
                             // place.
                             if (map.lastFilterActive.get() != FilterPOIType::parking ||
                                 samePlace(change.first, change.second))
                                 return;
                             // The store still holds the old place here: the fetch is centred on the
                             // new one explicitly.
                             map.retryFetchPOIParking(false, true, change.second);
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupZoomInToViewDetailSubscriber() {
    mapStore()
        .filterActive.publisher()
        .combineLatest(mapStore().mapRegion.publisher())
        .sink(rx::weakly(this,
                         [](Self& self, const std::tuple<FilterPOIType, std::optional<MapRegion>>& latest) {
                             const auto& [filter, region] = latest;
                             // Under the parking filter, zoom 14.0 gives the hint and 14.1 does
                             // not; a map without a region gives none.
                             const bool hint =
                                 filter == FilterPOIType::parking && region && region->zoomLevel <= 14.0;
                             MapStore& map = self.mapStore();
                             // The region can change many times while the map moves, so the flag
                             // is written when the answer differs and its followers are not
                             // notified for each new region.
                             if (map.shouldShowZoomingToViewParkings.get() != hint)
                                 map.shouldShowZoomingToViewParkings = hint;
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupLongPressAllowanceSubscriber() {
    CardPresentationViewState& vs = m_viewState;
    vs.selectedSearchResultCardPresented.publisher()
        .combineLatest(vs.dashboardCardPresented.publisher(), vs.findingOnMapPresented.publisher(),
                       vs.pinOnMapDetailInfoCardPresented.publisher())
        .sink(rx::weakly(this,
                         [](Self& self, const std::tuple<bool, bool, bool, bool>& flags) {
                             // The values come from the tuple because this runs inside the write:
                             // reading the flags from the view state could give the old value of
                             // the one being changed. An open result card rules long presses out;
                             // without it, one of the other three is enough. The dashboard alone
                             // gives true, the dashboard with a result card gives false, and so
                             // does nothing shown.
                             const auto& [resultCard, dashboard, finding, pin] = flags;
                             self.mapStore().shouldAllowLongPress =
                                 !resultCard && (dashboard || finding || pin);
                         }))
        .store(m_cancellables);
}

// ---- destination search and picked places -----------------------------------------------------

void CardPresentationStateCoordinator::setupSearchDestinationSubscribers() {
    m_viewState.presentSearchDestinationView.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const Unit&) {
                             if (const auto& search = self.m_store.searchDestinationStore.get()) {
                                 // The running search is stopped before the text and results are
                                 // emptied, so its answer cannot fill the list again. The map
                                 // centre is passed when a store is created, not when one is
                                 // reused.
                                 search->searchDestinationsCancellable.cancel();
                                 search->searchText = QString();
                                 search->searchResults =
                                     std::vector<std::shared_ptr<SearchDestinationListItem>>{};
                             } else {
                                 self.m_store.searchDestinationStore =
                                     std::make_shared<SearchDestinationStore>(
                                         self.m_services.searchDestinations, self.m_services.usersLocation,
                                         mapCentre(self.mapStore()), self.m_services.scheduler);
                             }
                             // The picked place goes as the search opens, so its card does not
                             // come back when the search closes without a new pick.
                             self.withAnimation([&] {
                                 self.m_store.selectedSearchResult = nullptr;
                                 self.m_viewState.selectedSearchResultCardPresented = false;
                                 self.m_viewState.searchDestinationViewPresented = true;
                             });
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupSearchResultSubscribers() {
    m_viewState.presentSelectedSearchResultView.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const std::shared_ptr<const LocationSearchResult>& result) {
                             if (!result)
                                 return;
                             CardPresentationViewState& vs = self.m_viewState;
                             self.withAnimation([&] {
                                 // When a favourite is being added, the picked place becomes a
                                 // draft of type other, with the edit card and a pin on the map
                                 // instead of the result card. The selected place can therefore be
                                 // a FavouriteItem as well as a plain result.
                                 if (vs.isAddNewFavouriteViaLocationSearch.get()) {
                                     const FavouriteItem draft =
                                         FavouriteItem::draftItem(*result, FavouriteType::other);
                                     vs.editFavoutiteItemCardPresented = true;
                                     self.presentFavouriteItemOnMap(draft, false);
                                     self.m_store.selectedSearchResult =
                                         std::make_shared<const FavouriteItem>(draft);
                                 } else {
                                     self.m_store.selectedSearchResult = result;
                                     vs.selectedSearchResultCardPresented = true;
                                 }
                             });
                         }))
        .store(m_cancellables);

    // The search card gives way to the card of what was picked in it.
    for (rx::Published<bool>* flag :
         {&m_viewState.selectedSearchResultCardPresented, &m_viewState.editFavoutiteItemCardPresented}) {
        // A falling flag is ignored, which matters because opening the search lowers the result
        // flag itself and must not close the search it has just raised. The search flag is tested
        // so that picks made elsewhere start no animation.
        flag->publisher()
            .dropFirst()
            .receiveOn(m_services.scheduler)
            .sink(rx::weakly(this,
                             [](Self& self, bool shown) {
                                 if (shown && self.m_viewState.searchDestinationViewPresented.get())
                                     self.withAnimation(
                                         [&] { self.m_viewState.searchDestinationViewPresented = false; });
                             }))
            .store(m_cancellables);
    }

    // The map store's copy follows within the same write, with no scheduler between. A parking
    // card opened right afterwards reads the map's copy and so gets the new place. This link runs
    // one way, from the card store to the map.
    m_store.selectedSearchResult.publisher()
        .sink(rx::weakly(this,
                         [](Self& self, const std::shared_ptr<const LocationSearchResult>& result) {
                             self.mapStore().selectedSearchResult = result;
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::presentFavouriteItemOnMap(const FavouriteItem& item,
                                                                 bool unFavourited) {
    // This refers to the map store's own vector and the iterator below points into it, so the
    // map's pins must not change until the request has been filled.
    const auto& pins = mapStore().pinOnMapAnnotations.get();
    const auto existing =
        std::find_if(pins.begin(), pins.end(), [&](const std::shared_ptr<PinOnMapAnnotation>& pin) {
            return pin && pin->pointId == item.id();
        });
    auto pin = std::make_shared<FavouritePinOnMapAnnotation>(Coordinate{item.lat(), item.lng()});
    pin->pointId = item.id();
    pin->name = item.name();
    pin->address = item.address().value_or(QString());
    pin->setLocationType(LocationType::location);
    // An item taken off the favourites can still be shown; its pin is then sent with favourited
    // off.
    pin->favourited = !unFavourited;
    pin->updateAnotationImage();
    pin->favType = item.type();
    pin->updateAnotationImage();

    SearchItemsOnMapRequest request;
    request.forceHideDashboard = true;
    // The request gets one entry per shown pin, in the same order and with null entries copied
    // too, so that the index of the existing pin fits request.data. With pins A, B and C, an item
    // with B's id gives A, the new B, C; an unknown id gives A, B, C and the new pin.
    for (const auto& shown : pins)
        request.data.emplace_back(shown);
    if (existing != pins.end())
        request.data[std::size_t(existing - pins.begin())] = std::shared_ptr<PinOnMapAnnotation>(pin);
    else
        request.data.emplace_back(std::shared_ptr<PinOnMapAnnotation>(pin));
    m_viewState.presentSearchItemsOnMap.send(request);
}

// ---- journeys ---------------------------------------------------------------------------------

void CardPresentationStateCoordinator::setupJourneySearchSubscribers() {
    m_viewState.presentJourneySearchView.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const JourneySearchRequest& request) {
                             MapStore& map = self.mapStore();
                             // The filter is remembered here because a chosen trip changes
                             // filterActive in showTrip(); the return from full screen puts
                             // lastFilterActive back.
                             map.lastFilterActive = map.filterActive.get();
                             if (const auto& previous = self.m_store.journeySearchStore.get())
                                 previous->reset();
                             auto journeys = std::make_shared<JourneySearchStore>(
                                 request.source, request.target, mapCentre(map),
                                 self.m_services.journeySearch, self.m_services.usersLocation,
                                 &self.m_services.scheduler);
                             // The planner's place search asks the same backend as the map screen's.
                             journeys->setSearchDestinationSources(&self.m_services.searchDestinations,
                                                                   &self.m_services.usersLocation);
                             // The planner's chosen trip opens its details card.
                             journeys->onJourneyDetailItemSelected =
                                 [viewState = QPointer<CardPresentationViewState>(&self.m_viewState)](
                                     const std::shared_ptr<JourneyDetailItem>& trip) {
                                     // The planner store keeps this callback and may outlive the
                                     // view state, hence the QPointer. Sending the event brings
                                     // the trip to showTrip().
                                     if (viewState)
                                         viewState->presentJourneyDetailsCard.send(trip);
                                 };
                             // The place-search sources and the callback are set before this line,
                             // since a subscriber may use the new planner as soon as it is
                             // published.
                             self.m_store.journeySearchStore = std::move(journeys);
                             self.withAnimation([&] {
                                 self.m_viewState.journeySearchViewPresented = true;
                                 self.m_store.selectedSearchResult = nullptr;
                                 self.m_viewState.selectedSearchResultCardPresented = false;
                             });
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupJourneyDetailsSubscribers() {
    m_viewState.presentJourneyDetailsCard.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const std::shared_ptr<JourneyDetailItem>& item) {
                             if (item)
                                 self.showTrip(item);
                         }))
        .store(m_cancellables);

    m_viewState.journeyDetailsCardPresented.publisher()
        .filter(isFalse)
        .receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, bool) {
                             // Undoes what showTrip() put on the map: the trip, its ends, its
                             // lines and the cycling style. The filter is not touched here; it is
                             // restored on the return from full screen.
                             self.withAnimation([&] {
                                 MapStore& map = self.mapStore();
                                 self.m_store.journeyDetailsItem = nullptr;
                                 map.journeyDetailsItem = nullptr;
                                 map.fromToCoordinates = std::nullopt;
                                 map.polylineRoutes = std::nullopt;
                                 map.preferCycleStyle = false;
                             });
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::presentTurnByTurnNavigation(const QVariant& journeyDetailItem) {
    // A variant that holds some other type converts to a null pointer, and then nothing is sent.
    // For a real trip the event leads to setupTurnByTurnSubscribers(), where guidance is built.
    if (auto trip = journeyDetailItem.value<std::shared_ptr<JourneyDetailItem>>())
        m_viewState.presentTbTNavigation.send(trip);
}

void CardPresentationStateCoordinator::showTrip(const std::shared_ptr<JourneyDetailItem>& item) {
    // Step lengths from the distance still to go before and after each step. A step next to one
    // without a remaining distance keeps the values it came with: a missing distance is unknown,
    // not zero.
    if (item->directions && item->directions->size() >= 2) {
        // The steps are changed in place, so other holders of the trip see the new lengths. With
        // 1000, 700, nothing and 300 metres still to go, step 1 gets 300, steps 2 and 3 keep their
        // own lengths, and step 0 is left alone because no step comes before it.
        auto& directions = *item->directions;
        for (std::size_t i = 1; i < directions.size(); ++i) {
            const auto& before = directions[i - 1].remaining.distanceMeters;
            const auto& after = directions[i].remaining.distanceMeters;
            if (before && after)
                directions[i].setDistanceForward(*before - *after);
        }
    }
    // Set before the trip appears, so that requests sent from here on carry this trip's route id.
    m_services.userStore.mainRouteId = item->routeId;

    MapStore& map = mapStore();
    m_store.journeyDetailsItem = item;
    map.journeyDetailsItem = item;
    map.fromToCoordinates = FromToCoordinates{item->fromDestination, item->toDestination};
    // Read once per call, so the lines are built for the appearance at this moment. The services'
    // function is used when there is one, else the shared theme.
    const bool dark = m_services.darkAppearance ? m_services.darkAppearance() : kit::Theme::shared()->dark();
    map.polylineRoutes = polylineRoutes(item->journeyTripChain, dark);
    // A trip that is only cycling shows on the cycling map, every other one on the
    // public-transport map in its own style.
    map.preferCycleStyle = item->isOnlyCycleJourney;
    map.filterActive = item->isOnlyCycleJourney ? FilterPOIType::cycling : FilterPOIType::public_transport;
    withAnimation([&] { m_viewState.journeyDetailsCardPresented = true; });
}

// ---- guidance, map loading error, date picker -------------------------------------------------

void CardPresentationStateCoordinator::setupMapLoadingErrorSubscribers() {
    m_viewState.mapLoadingError.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const std::optional<AnyError>& error) {
                             // An event without an error closes the panel;
                             // CardGeometryLayout::clearMapLoadingError() sends one for the retry.
                             // This handler keeps the flag and not the error itself.
                             self.withAnimation(
                                 [&] { self.m_viewState.mapLoadingErrorPresented = error.has_value(); });
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupPickerDateTimeSubscribers() {
    m_viewState.presentPickerDateTimeView.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const Unit&) {
                             self.withAnimation([&] { self.m_viewState.pickerDateTimePresented = true; });
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupTurnByTurnSubscribers() {
    m_viewState.presentTbTNavigation.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const std::shared_ptr<JourneyDetailItem>& item) {
                             if (!item)
                                 return;
                             self.withAnimation([&] {
                                 // Never two guided trips at once.
                                 if (const auto& previous = self.m_store.turnByTurnNavigationStore.get())
                                     previous->reset();
                                 // Guidance gets a map store from the factory instead of the one
                                 // behind the cards. The factory is called without a test for
                                 // being set, unlike darkAppearance in showTrip(), so the services
                                 // must provide it.
                                 auto guidanceMap = self.m_services.makeGuidanceMapStore();
                                 self.m_store.turnByTurnNavigationStore =
                                     std::make_shared<TurnByTurnNavigationStore>(
                                         TurnByTurnNavigationStore::Services{
                                             .scheduler = self.m_services.scheduler,
                                             .usersLocation = self.m_services.usersLocation,
                                             .journeySearch = self.m_services.journeySearch,
                                             .userStore = self.m_services.userStore,
                                             .notificationCenter = self.m_services.notificationCenter,
                                             .darkAppearance = self.m_services.darkAppearance},
                                         std::move(guidanceMap), item, false, false);
                                 // Store and state are both in place before the flag rises. The
                                 // layout needs both for the guidance overlay, and with the flag
                                 // up it considers no other overlay.
                                 self.m_store.turnByTurnNavigationState =
                                     std::make_shared<TurnByTurnNavigationViewState>();
                                 self.m_viewState.turnbyTurnNavigationPresented = true;
                             });
                         }))
        .store(m_cancellables);
}

// ---- dropped pins -----------------------------------------------------------------------------

void CardPresentationStateCoordinator::setupPinOnMapSubscribers() {
    // Opening and closing take different routes. A new pin goes through the scheduler to
    // handlePinEvent(), and a null pin is ignored. The falling flag is handled inside its own
    // write, because waiting for the scheduler would leave time for a lookup answer to arrive
    // after the card has closed.
    m_viewState.presentPinOnMapCard.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const PinOnMapRequest& request) {
                             if (request.pin)
                                 self.handlePinEvent(request.pin, request.isForReviewing);
                         }))
        .store(m_cancellables);

    // Closing the dropped-pin card ends its lookup: a late answer must not reopen it.
    m_viewState.pinOnMapDetailInfoCardPresented.publisher()
        .dropFirst()
        .filter(isFalse)
        .sink(rx::weakly(this, [](Self& self, bool) { self.cancelPendingPinWork(); }))
        .store(m_cancellables);
}

} // namespace orvel

#include "moc_CardPresentationStateCoordinator.cpp"
