/*
 * Keeps the map's favourite markers in step with the signed-in user and carries a favourite action
 * across a sign-in. A change of user either fetches favourites or clears them, and both paths end
 * by rebuilding the favourite annotations and publishing the stop markers again. An action that
 * needs an account waits as state in the view state; the sign-in notifications then resume it or
 * drop it. The quick-select methods take a saved place or stop, set the selection in the stores
 * and open the matching card.
 */
#include "cards/CardPresentationStateCoordinator.h"

#include "app/backend/UserStore.h"
#include "app/common/OrvelConstants.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/MapStore.h"
#include "app/model/PinAnnotations.h"
#include "cards/CardPresentationStore.h"
#include "cards/CardPresentationViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/WeakOwner.h"

#include <algorithm>
#include <utility>

namespace orvel {

using Self = CardPresentationStateCoordinator;

// ---- favourites, sign-in, quick routing -------------------------------------------------------

void CardPresentationStateCoordinator::setupFavouriteDataBasedOnUserInfoSubscriber() {
    // Only the presence of a user is passed on, so a switch from one account to another arrives as
    // another signed-in event and starts a new fetch.
    m_services.userStore.user.publisher()
        .receiveOn(m_services.scheduler)
        .sink(rx::weakly(
            this, [](Self& self, const std::optional<User>& user) { self.userChanged(user.has_value()); }))
        .store(m_cancellables);
    m_services.notificationCenter.publisher(QString(NotificationName::signInSuccessNotification))
        .sink(rx::weakly(this, [](Self& self, const Notification&) { self.signInSucceeded(); }))
        .store(m_cancellables);
    // This flag is what the failure handler below reads to tell a failed step, with the sheet
    // still up, from a sheet that was closed.
    UserStore::requiresSignInPublisher()
        .sink(rx::weakly(this, [](Self& self, bool sheetUp) { self.m_signInSheetUp = sheetUp; }))
        .store(m_cancellables);
    m_services.notificationCenter.publisher(QString(NotificationName::signInFailorCancelNotification))
        .sink(rx::weakly(this,
                         [](Self& self, const Notification&) {
                             // The sheet stays up after a failed step, and the traveller tries
                             // again there: the favourite waits until the sheet is closed.
                             if (self.m_signInSheetUp)
                                 return;
                             // Both intentions are dropped together. If either stayed set, a later
                             // sign-in made for another reason would open a favourite card or the
                             // destination search.
                             self.m_viewState.pendingFavouriteAction =
                                 CardPresentationViewState::PendingFavouriteAction::none;
                             self.m_viewState.shouldContinueHandleAddFavouriteItem = false;
                         }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::userChanged(bool hasUser) {
    FavouriteManager& favourites = m_services.favouriteManager;
    // The markers are refreshed when the fetch delivers its value, not here. A failed fetch
    // delivers only a completion, which is ignored, so no rebuild follows it.
    if (hasUser) {
        // One fetch at a time: a newer user's fetch replaces one still running.
        m_favouritesFetch = favourites.fetchFavouritesFromServer().sink(
            [](const rx::Completion<AnyError>&) {},
            rx::weakly(this, [](Self& self, const Unit&) { self.favouritesLoaded(); }));
        return;
    }
    // Signed out: a fetch still running must not bring the favourites back.
    m_favouritesFetch.cancel();
    // The favourites are cleared before the rebuild, so that the annotations are built from the
    // empty list.
    favourites.clearFavourites();
    mapStore().rebuildFavouriteAnnotationsItem();
    republishStopMarkers();
}

void CardPresentationStateCoordinator::favouritesLoaded() {
    mapStore().rebuildFavouriteAnnotationsItem();
    republishStopMarkers();
}

// Publishes the stop markers again after the favourites have changed. Without a user it first
// takes the favourite mark off each marker; with a user the marks are left as they are.
void CardPresentationStateCoordinator::republishStopMarkers() {
    MapStore& map = mapStore();
    // The copied list holds the same marker objects, so a flag changed below also changes on the
    // markers already shown. The copy also keeps the list alive while the property is emptied.
    auto copy = map.pointAnnotations.get().value_or(MapStore::PointOfInterestList{});
    if (!m_services.userStore.user.get()) {
        for (const auto& annotation : copy)
            if (annotation)
                annotation->isFavourited = false;
    }
    // Two writes, so every observer draws the markers again.
    if (map.pointAnnotations.get()) {
        // With 12 markers, observers receive a list of 0 and then the 12 again. When the property
        // holds no list at all, nothing is written and it stays unset.
        map.pointAnnotations = MapStore::PointOfInterestList{};
        map.pointAnnotations = std::move(copy);
    }
}

void CardPresentationStateCoordinator::signInSucceeded() {
    CardPresentationViewState& vs = m_viewState;
    using Pending = CardPresentationViewState::PendingFavouriteAction;
    // The waiting action runs once: a later, unrelated sign-in must not replay it.
    switch (std::exchange(vs.pendingFavouriteAction, Pending::none)) {
    case Pending::favouriteStop:
        continueHandleFavouriteItemAction();
        return;
    case Pending::favouriteSearchResult:
        continueHandleFavouriteSeachItemAction();
        return;
    case Pending::none:
        break;
    }
    // Reached only when no favourite action was waiting. The flag is cleared as it is read, so the
    // search opens once, and the add-favourite mode is set before the view is asked to appear.
    if (std::exchange(vs.shouldContinueHandleAddFavouriteItem, false)) {
        vs.isAddNewFavouriteViaLocationSearch = true;
        vs.presentSearchDestinationView.send();
    }
}

// Resumes favouriting a stop: the edit card is opened even when no stop is selected, and a
// selected stop is marked as being edited.
void CardPresentationStateCoordinator::continueHandleFavouriteItemAction() {
    m_viewState.editFavoutiteItemCardPresented = true;
    MapStore& map = mapStore();
    if (auto annotation = map.selectedAnnotation.get()) {
        annotation->isOnEditing = true;
        // The flag was changed through the shared pointer, which the property cannot notice, so
        // the same pointer is assigned again.
        map.selectedAnnotation = annotation;
    }
}

void CardPresentationStateCoordinator::continueHandleFavouriteSeachItemAction() {
    // The selection is held in a local before it is cleared, since it is needed again to build the
    // favourite.
    const auto remembered = m_store.selectedSearchResult.get();
    m_store.selectedSearchResult = nullptr;
    m_viewState.editFavoutiteItemCardPresented = true;
    if (!remembered)
        return;
    // The selection may already be a saved favourite, in which case its own data is copied. A
    // plain search result becomes a draft of type other instead.
    const auto* saved = dynamic_cast<const FavouriteItem*>(remembered.get());
    const FavouriteItem favourite =
        saved ? *saved : FavouriteItem::draftItem(*remembered, FavouriteType::other);
    presentFavouriteItemOnMap(favourite, false);
    // The selection is restored as a favourite, so code that reads it later finds a FavouriteItem
    // whichever kind was remembered.
    m_store.selectedSearchResult = std::make_shared<const FavouriteItem>(favourite);
}

void CardPresentationStateCoordinator::quickSelectFavouriteItemForRouting(const FavouriteItem& item) {
    // Earlier pin work is cancelled first, so that it does not land on top of the favourite chosen
    // here.
    cancelPendingPinWork();
    MapStore& map = mapStore();
    map.pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{};
    presentFavouriteItemOnMap(item, false);
    auto favourite = std::make_shared<const FavouriteItem>(item);
    // One shared object goes to both stores, so the card and the map refer to the same selection.
    // It is set before the annotations are reloaded and the card is opened.
    m_store.selectedSearchResult = favourite;
    map.selectedSearchResult = favourite;
    map.reloadFavouriteAnnotations();
    m_viewState.pinOnMapDetailInfoCardPresented = true;
}

void CardPresentationStateCoordinator::quickSelectFavouritePOIItemForRouting(const PointOfInterest& stop) {
    MapStore& map = mapStore();
    map.lastFilterActive = FilterPOIType::public_transport;
    map.filterActive = FilterPOIType::public_transport;
    // A marker already on the map is reused, so the favourite mark and the selection apply to the
    // object being shown. Otherwise a marker is built from the stop's type, id and position; it is
    // selected but not added to the published list.
    std::shared_ptr<PointOfInterestAnnotation> annotation;
    if (const auto& shown = map.pointAnnotations.get()) {
        const auto found = std::find_if(shown->begin(), shown->end(), [&](const auto& marker) {
            return marker && marker->pointID == stop.id;
        });
        if (found != shown->end())
            annotation = *found;
    }
    if (!annotation) {
        annotation = std::make_shared<PointOfInterestAnnotation>(stop.type, stop.id);
        annotation->pointAnnotation.id = stop.id;
        annotation->pointAnnotation.point = Coordinate{stop.geometry.latitude, stop.geometry.longitude};
    }
    annotation->isFavourited = true;
    map.selectedAnnotation = annotation;
    m_viewState.presentPointOfInterestDetailsCard.send(annotation);
}

void CardPresentationStateCoordinator::quickSelectFavouriteItemAt(int index) {
    const auto& items = m_services.favouriteManager.favouriteItems.get();
    // With 3 favourites, indexes 0 to 2 are accepted, while -1 and 3 do nothing. The item is
    // copied, so the selection does not depend on a reference into the list.
    if (index >= 0 && std::size_t(index) < items.size())
        quickSelectFavouriteItemForRouting(FavouriteItem(items[std::size_t(index)]));
}

void CardPresentationStateCoordinator::quickSelectFavouritePOIItemAt(int index) {
    const auto& stops = m_services.favouriteManager.favouritePOIItems.get();
    // The sign is tested before the cast, because a negative index turned into std::size_t would
    // become a huge number.
    if (index >= 0 && std::size_t(index) < stops.size())
        quickSelectFavouritePOIItemForRouting(PointOfInterest(stops[std::size_t(index)]));
}

} // namespace orvel
