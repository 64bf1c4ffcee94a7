/*
 * Turns pins on the map into the selected place and its card. A new pin is shown at once with a
 * provisional place while its address is looked up, and the answer, or an unknown-place fallback,
 * goes through the same selection step again. The pin and its placeholder are remembered during
 * the lookup, so that a late answer applies only while that placeholder is still selected. Two
 * subscribers handle the other sources: a batch of search items replaces the pins, and a tapped
 * favourite is presented after a short delay.
 */
#include "cards/CardPresentationStateCoordinator.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/MapStore.h"
#include "app/model/GeoJSONDecoder.h"
#include "app/model/PinAnnotations.h"
#include "cards/CardPresentationStore.h"
#include "cards/CardPresentationViewState.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchDestinationListItem.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvel {

using namespace std::chrono_literals;
using Self = CardPresentationStateCoordinator;

// ---- dropped pins -----------------------------------------------------------------------------

void CardPresentationStateCoordinator::handlePinEvent(const std::shared_ptr<PinOnMapAnnotation>& pin,
                                                      bool isForReviewing) {
    // Stop and parking selections are cleared before anything else, for a new pin and a reviewed
    // one alike. This happens even when the long press is then turned down.
    CardPresentationViewState& vs = m_viewState;
    MapStore& map = mapStore();
    vs.pointOfInterestDetailsCardPresented = false;
    map.selectedAnnotation = nullptr;
    vs.pOIParkingDetailsCardPresented = false;
    map.selectedParkingAnnotation = nullptr;

    // Both stay empty for a new pin until the lookup answers. A reviewed pin already carries its
    // texts, so they are taken from it and no lookup is started.
    QString name;
    QString address;
    if (isForReviewing) {
        name = pin->name;
        address = pin->address;
    } else {
        if (!map.shouldAllowLongPress)
            return;
        // A new pin replaces the previous one, its lookup included.
        cancelPendingPinWork();
    }
    // The provisional place takes the pin's own id, which may be empty. The same object is passed
    // to the selection and later kept as the placeholder, because the two are compared as
    // pointers.
    const Coordinate point = pin->pointAnnotation.point;
    auto provisional = std::make_shared<const DestinationResult>(
        pin->pointId, Geometry::fromPosition(point.latitude, point.longitude), name, address, QString());
    // The place is selected before the lookup starts, so the card can open without waiting for the
    // address.
    handleDestinationResult(pin, provisional, isForReviewing);
    if (!isForReviewing) {
        searchDestination(Coordinate{point.latitude, point.longitude, -1, -1}, pin);
        // Set after searchDestination, because that call begins by cancelling pending pin work,
        // and this placeholder belongs to the lookup it has just started.
        m_lookupPlaceholder = provisional;
    } else if (pin == m_lookupPin && m_store.selectedSearchResult.get() == provisional) {
        // A tap on the pin whose address is still being looked up: its placeholder is the one
        // the answer now replaces, so the card does not wait for ever.
        m_lookupPlaceholder = provisional;
    }
}

// Makes a place the selection, opens its card and ties it to its pin. A new pin passes through
// twice: first with the provisional place, when it is not yet on the map and is added, then with
// the looked-up place, when it is found as the same object and only takes over the new id.
void CardPresentationStateCoordinator::handleDestinationResult(
    const std::shared_ptr<PinOnMapAnnotation>& annotation,
    const std::shared_ptr<const DestinationResult>& result, bool isForReviewing) {
    CardPresentationViewState& vs = m_viewState;
    MapStore& map = mapStore();
    // The place already selected: nothing to do. A place without an id is a dropped pin's
    // provisional place, which is never the same as another one.
    if (const auto& selected = m_store.selectedSearchResult.get();
        selected && !result->id().isEmpty() && selected->id() == result->id())
        return;
    // An empty id skips the early return above, so two dropped pins without ids each get their own
    // selection.
    m_store.selectedSearchResult = result;
    if (!result->id().isEmpty())
        map.reloadFavouriteAnnotations();
    // While a favourite is being added through the location search, the place opens the edit card;
    // otherwise it opens the pin's detail card.
    withAnimation([&] {
        if (vs.isAddNewFavouriteViaLocationSearch.get())
            vs.editFavoutiteItemCardPresented = true;
        else
            vs.pinOnMapDetailInfoCardPresented = true;
    });

    // The pin is matched as the object it is, so an answer always lands on its own pin.
    auto pins = map.pinOnMapAnnotations.get();
    // Ids are compared only when the annotation has one. Otherwise two pins with empty ids would
    // count as the same pin.
    const auto shown =
        std::find_if(pins.begin(), pins.end(), [&](const std::shared_ptr<PinOnMapAnnotation>& pin) {
            return pin == annotation ||
                   (pin && !annotation->pointId.isEmpty() && pin->pointId == annotation->pointId);
        });
    // The list is a copy but its pins are shared, so the id written here reaches the pin on the
    // map without publishing the list again.
    if (shown != pins.end()) {
        (*shown)->pointId = result->id();
        // When the place is already a favourite, the selection is replaced by the saved item. For
        // example, an answer with id "a1" and a favourite with id "a1" leave a FavouriteItem
        // selected instead of the plain result.
        for (const FavouriteItem& favourite : m_services.favouriteManager.favouriteItems.get()) {
            const auto& selected = m_store.selectedSearchResult.get();
            if (selected && selected->id() == favourite.id()) {
                m_store.selectedSearchResult = std::make_shared<const FavouriteItem>(favourite);
                // The loop has to end here: the assignment replaced the value that the local
                // reference was taken from, and one match is enough.
                break;
            }
        }
        return;
    }
    // A new pin stands alone, so the others are removed first. A reviewed pin that was not found
    // joins them: with 2 pins shown, the list grows to 3.
    if (!isForReviewing)
        map.pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{};
    pins = map.pinOnMapAnnotations.get();
    pins.push_back(annotation);
    map.pinOnMapAnnotations = std::move(pins);
    map.reloadFavouriteAnnotations();
}

void CardPresentationStateCoordinator::searchDestination(
    const Coordinate& coordinate, const std::shared_ptr<PinOnMapAnnotation>& annotation) {
    cancelPendingPinWork();
    // Remembered so that a tap on this same pin during the lookup can make its new provisional
    // place the placeholder.
    m_lookupPin = annotation;
    // The result keeps the position of the pin, not that of the place found. A pin at latitude
    // 51.50 whose nearest address lies at 51.51 stays at 51.50.
    const Geometry geometry = Geometry::fromPosition(coordinate.latitude, coordinate.longitude);
    // The answer applies only while the pin's placeholder is still the selection: a card the
    // traveller closed (or replaced) stays closed.
    auto apply = [annotation](Self& self, const DestinationResult& place) {
        // The test has to be made before the two fields are cleared. They are cleared even when
        // the answer is dropped, because the lookup is over either way.
        const bool waiting =
            self.m_lookupPlaceholder && self.m_store.selectedSearchResult.get() == self.m_lookupPlaceholder;
        self.m_lookupPin = nullptr;
        self.m_lookupPlaceholder = nullptr;
        if (!waiting)
            return;
        self.handleDestinationResult(annotation, std::make_shared<const DestinationResult>(place), false);
    };
    auto fallback = [annotation, geometry] {
        const QString unknown = LocalizedString::Map::FindingOnMap::unknown_location_pin();
        // A pin without an id falls back on its reuse identifier. The localised unknown text
        // serves as both name and address.
        const QString id =
            annotation->pointId.isEmpty() ? annotation->reuseIdentifier() : annotation->pointId;
        return DestinationResult(id, geometry, unknown, unknown, std::nullopt);
    };
    // Keeping the subscription in a member lets a later lookup or cancellation end this one. Both
    // handlers run through the coordinator's scheduler.
    m_placeSearchCancellable =
        m_services.searchPlaceData(coordinate)
            .receiveOn(m_services.scheduler)
            .sink(rx::weakly(this,
                             [apply, fallback](Self& self, const rx::Completion<AnyError>& completion) {
                                 // A lookup replaced by a newer one is no failure.
                                 if (!completion.failure || completion.failure->isCancellation())
                                     return;
                                 print(QStringLiteral("Error : ") + completion.failure->description());
                                 apply(self, fallback());
                             }),
                  rx::weakly(this, [apply, fallback, geometry](Self& self, const QByteArray& body) {
                      // Three kinds of answer lead to the fallback: a body that cannot be decoded,
                      // an empty list and a first place without an address. Each returns at once,
                      // so the selection is updated once per answer.
                      auto places = GeoJSONDecoder::decodeSearchDestinationResults(body);
                      if (!places.ok()) {
                          print(QStringLiteral("Error : ") + AnyError(places.error()).description());
                          apply(self, fallback());
                          return;
                      }
                      if (places.value().empty()) {
                          apply(self, fallback());
                          return;
                      }
                      // Only the first place is used, even when the answer lists several. The
                      // empty check above makes this access valid.
                      const DestinationResult& first = places.value().front();
                      // A place without an address names nothing the card could show: it stands
                      // for an unknown place, so the card does not wait for ever.
                      if (first.address().value_or(QString()).isEmpty()) {
                          apply(self, fallback());
                          return;
                      }
                      // The address is also used as the name, so the card's title is the address
                      // found for the pin.
                      apply(self, DestinationResult(first.id(), geometry, first.address().value_or(QString()),
                                                    first.address(), first.type()));
                  }));
}

// ---- items on the map, favourite pins ---------------------------------------------------------

void CardPresentationStateCoordinator::setupViewSearchItemsOnMapSubscribers() {
    m_viewState.presentSearchItemsOnMap.receiveOn(m_services.scheduler)
        .sink(rx::weakly(
            this,
            [](Self& self, const SearchItemsOnMapRequest& request) {
                MapStore& map = self.mapStore();
                // The old pins are removed before the new ones are collected, and the full list is
                // then published in one write. A request without usable items therefore leaves the
                // map without pins.
                map.pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{};
                std::vector<std::shared_ptr<PinOnMapAnnotation>> pins;
                for (const SearchItemOnMap& element : request.data) {
                    // An element is either a finished pin, which is used as it is, or a search
                    // list item, from which a pin is built. Null pointers of either kind are
                    // skipped.
                    if (const auto* pin = std::get_if<std::shared_ptr<PinOnMapAnnotation>>(&element)) {
                        if (*pin)
                            pins.push_back(*pin);
                        continue;
                    }
                    const auto& item = std::get<std::shared_ptr<SearchDestinationListItem>>(element);
                    if (!item)
                        continue;
                    const Geometry place = item->destinationResult.geometry();
                    auto pin =
                        std::make_shared<PinOnMapAnnotation>(Coordinate{place.latitude, place.longitude});
                    pin->pointId = item->destinationResult.id();
                    pin->name = item->name;
                    pin->address = item->address.value_or(QString());
                    // A missing type, or a raw value that matches no location type, leaves the pin
                    // with the type it was constructed with.
                    if (item->type)
                        if (auto type = locationTypeFromRaw(*item->type))
                            pin->setLocationType(*type);
                    pins.push_back(std::move(pin));
                }
                // The pins are published before the favourite annotations are reloaded, so the
                // reload works with the new list.
                map.pinOnMapAnnotations = std::move(pins);
                map.reloadFavouriteAnnotations();
                if (request.forceHideDashboard)
                    self.withAnimation([&] { self.m_viewState.dashboardCardPresented = false; });
            }))
        .store(m_cancellables);
}

void CardPresentationStateCoordinator::setupFavouritePinOnMapSubscribers() {
    m_viewState.presentFavouritedPinOnMapCard.receiveOn(m_services.scheduler)
        .sink(rx::weakly(this,
                         [](Self& self, const std::shared_ptr<FavouriteItemAnnotation>& annotation) {
                             if (!annotation)
                                 return;
                             CardPresentationViewState& vs = self.m_viewState;
                             MapStore& map = self.mapStore();
                             // The other cards and selections are closed before the favourite is
                             // looked up. They stay closed even when the tapped id belongs to no
                             // saved favourite.
                             vs.pOIParkingDetailsCardPresented = false;
                             map.selectedParkingAnnotation = nullptr;
                             vs.pointOfInterestDetailsCardPresented = false;
                             map.selectedAnnotation = nullptr;
                             vs.selectedSearchResultCardPresented = false;
                             const auto& favourites = self.m_services.favouriteManager.favouriteItems.get();
                             const auto favourite = std::find_if(
                                 favourites.begin(), favourites.end(),
                                 [&](const FavouriteItem& item) { return item.id() == annotation->pointId; });
                             if (favourite == favourites.end())
                                 return;
                             // From here the favourite is known to exist, so the pins and the
                             // selection can be emptied during the 100 ms wait.
                             map.pinOnMapAnnotations = std::vector<std::shared_ptr<PinOnMapAnnotation>>{};
                             self.m_store.selectedSearchResult = nullptr;
                             // Replaces a favourite pin still waiting: the last tap wins.
                             self.m_favouritePinDelay = self.m_services.scheduler.scheduleAfter(
                                 100ms, rx::weakly(&self, [item = *favourite](Self& later) {
                                     // The item was copied into the callback, so a favourites list
                                     // that changes during the wait cannot invalidate it. The
                                     // selection is set before the annotations are reloaded, and
                                     // the card is opened last.
                                     later.presentFavouriteItemOnMap(item, false);
                                     later.m_store.selectedSearchResult =
                                         std::make_shared<const FavouriteItem>(item);
                                     later.mapStore().reloadFavouriteAnnotations();
                                     later.m_viewState.pinOnMapDetailInfoCardPresented = true;
                                 }));
                         }))
        .store(m_cancellables);
}

} // namespace orvel
