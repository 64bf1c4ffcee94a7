#pragma once

#include "app/backend/AnyError.h"
#include "app/common/Coordinate.h"
#include "app/map/FilterPOIType.h"
#include "app/map/MapStore.h"
#include "app/stops/StopDataSources.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class CardPresentationStore;
class CardPresentationViewState;
class DestinationResult;
class FavouriteItem;
class FavouriteManager;
class JourneyDetailItem;
class JourneySearchDataSource;
class NotificationCenter;
class OrvelBannerStore;
class PinOnMapAnnotation;
class POIParkingDetailsDataSource;
class SearchDestinationDataSource;
class UserLocationDataSource;
class UserStore;
struct PointOfInterest;
namespace rx {
class Scheduler;
}

// What the card coordinator works with besides the card store and the view state.
struct CardCoordinatorServices {
    // The reverse lookup of a dropped pin: the raw place collection at a coordinate.
    using PlaceLookup = std::function<rx::AnyPublisher<QByteArray, AnyError>(const Coordinate&)>;

    rx::Scheduler& scheduler;
    OrvelBannerStore& alertStore;
    UserStore& userStore;
    FavouriteManager& favouriteManager;
    NotificationCenter& notificationCenter;
    StopDataSources stopDetails;
    POIParkingDetailsDataSource& parkingDetails;
    SearchDestinationDataSource& searchDestinations;
    JourneySearchDataSource& journeySearch;
    const UserLocationDataSource& usersLocation;
    PlaceLookup searchPlaceData;
    // A fresh map store for each guided trip.
    GuidanceMapStoreFactory makeGuidanceMapStore;
    // Whether the app is drawn dark (trip legs without a route colour take the mode's colour for
    // it); unset, the app's theme decides.
    std::function<bool()> darkAppearance = {};
};

// Turns every card event into the right stores and flags. It is the only subscriber of the view
// state's events; it also follows some flags, the map store and the signed-in user.
//
// Rules it keeps:
// - Events are handled on a later turn of the scheduler than the send; the card a handler opens
//   is switched on inside the card animation, cards it closes are switched off without it.
// - The dashboard hides while any full-screen card shows and returns (animated) when none does;
//   then a map filter that a card changed goes back to the traveller's last choice, and, unless
//   the traveller is still choosing on the map, looking at items or a dropped pin on it, or
//   planning a journey, the journey state is reset.
// - A card's requests and delayed work end with the card: closing the dropped-pin card or
//   selecting something else cancels the pending reverse lookup and the delayed favourite pin, and
//   a late answer never reopens a card the traveller closed. A cancelled request is no error.
// - Whatever the traveller changes about parking (the parking filter, the parking window,
//   the sort order, the picked place under the parking filter) refetches or re-sorts parking.
// - A favourite action that waits for sign-in resumes once, after the next successful sign-in,
//   with the continuation of the card that asked.
// Main thread. Dropping the coordinator cancels everything it started.
class CardPresentationStateCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")

public:
    CardPresentationStateCoordinator(CardPresentationStore& store, CardPresentationViewState& viewState,
                                     CardCoordinatorServices services, QObject* parent = nullptr);
    ~CardPresentationStateCoordinator() override;

    CardPresentationStore& store() const { return m_store; }
    CardPresentationViewState& viewState() const { return m_viewState; }
    MapStore& mapStore() const;

    // Clears the picked place and its card and, unless search items are on the map, the dropped
    // pins. Also ends the dropped pin's pending lookup and a delayed favourite pin.
    Q_INVOKABLE void hidePinOnMapDetailPopup();
    // Starts guidance of the trip the details card shows (a shared JourneyDetailItem).
    Q_INVOKABLE void presentTurnByTurnNavigation(const QVariant& journeyDetailItem);
    // Shows `item` as a favourite pin on the map (replacing the pin of the same place, else added
    // at the end), drawn unfavourited when `unFavourited`; hides the dashboard.
    void presentFavouriteItemOnMap(const FavouriteItem& item, bool unFavourited);

    // The favourite continuations a card's favourite button runs once the traveller is signed in.
    Q_INVOKABLE void continueHandleFavouriteItemAction();
    Q_INVOKABLE void continueHandleFavouriteSeachItemAction();
    // Quick selections from the dashboard's favourites.
    void quickSelectFavouriteItemForRouting(const FavouriteItem& item);
    void quickSelectFavouritePOIItemForRouting(const PointOfInterest& stop);
    // The same for the favourite place or stop at `index` of the favourites (nothing when out of range).
    Q_INVOKABLE void quickSelectFavouriteItemAt(int index);
    Q_INVOKABLE void quickSelectFavouritePOIItemAt(int index);

    // Runs `change` inside the card animation: card flags written there animate on screen.
    void withAnimation(const std::function<void()>& change);

private:
    void setupDashboardCardSubscribers();
    void setupSelectedPointOfInterestSubscribers();
    void setupSelectedParkingSubscribers();
    void setupSearchDestinationSubscribers();
    void setupSearchResultSubscribers();
    void setupJourneySearchSubscribers();
    void setupJourneyDetailsSubscribers();
    void setupMapLoadingErrorSubscribers();
    void setupPickerDateTimeSubscribers();
    void setupTurnByTurnSubscribers();
    void setupPinOnMapSubscribers();
    void setupViewSearchItemsOnMapSubscribers();
    void setupFavouritePinOnMapSubscribers();
    void setupParkingTimeChangedSubscriber();
    void setupSortByParkingTimeChangedSubscriber();
    void setupZoomInToViewDetailSubscriber();
    void setupLongPressAllowanceSubscriber();
    void setupFavouriteDataBasedOnUserInfoSubscriber();
    void setupFullScreenSubscriber();

    bool shouldOnHomePage() const;
    void hideBanner();
    void showTrip(const std::shared_ptr<JourneyDetailItem>& item);
    void handlePinEvent(const std::shared_ptr<PinOnMapAnnotation>& pin, bool isForReviewing);
    void handleDestinationResult(const std::shared_ptr<PinOnMapAnnotation>& annotation,
                                 const std::shared_ptr<const DestinationResult>& result, bool isForReviewing);
    void searchDestination(const Coordinate& coordinate,
                           const std::shared_ptr<PinOnMapAnnotation>& annotation);
    void cancelPendingPinWork();
    void userChanged(bool hasUser);
    void favouritesLoaded();
    void republishStopMarkers();
    void signInSucceeded();

    CardPresentationStore& m_store;
    CardPresentationViewState& m_viewState;
    CardCoordinatorServices m_services;
    rx::CancellableSet m_cancellables;
    // The dropped pin's reverse lookup; at most one.
    rx::AnyCancellable m_placeSearchCancellable;
    // The pin that lookup is for, and the placeholder place its answer replaces: the answer lands
    // only while that placeholder is still the selection.
    std::shared_ptr<PinOnMapAnnotation> m_lookupPin;
    std::shared_ptr<const DestinationResult> m_lookupPlaceholder;
    // The delayed favourite pin after a tap on a favourite marker; at most one.
    rx::AnyCancellable m_favouritePinDelay;
    // The delayed parking fetch after a switch to the parking filter.
    rx::AnyCancellable m_parkingFetchDelay;
    // The favourites fetch of the signed-in user; replaced by a new user, cancelled at sign-out.
    rx::AnyCancellable m_favouritesFetch;
    // Whether the sign-in sheet is up: a failed step inside it (a wrong, expired or resent code)
    // keeps the favourite action waiting for sign-in; only a failure or cancel with the sheet
    // closed drops it.
    bool m_signInSheetUp = false;
};

} // namespace orvel
