/*
 * Carries out what the map's cards ask for: moving between cards, opening the planner, holding
 * favourites back until sign-in, ending guidance, and saving or dropping an edited favourite. The
 * methods mostly write published flags and selections on the view state, the card store and the
 * map store. Subscriptions made in the constructor answer those writes by building or dropping the
 * state behind a card, so the order of writes matters. Outcomes of the favourite card are put on
 * the scheduler, and while they run the subscriptions that rebuild that card stand back.
 */
#include "cards/MapPresentationActions.h"

#include "app/backend/UserStore.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UserLocationDataSource.h"
#include "app/common/WebPages.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/MapStore.h"
#include "app/parking/OffStreetParkingListModel.h"
#include "app/parking/ParkingFilterStore.h"
#include "app/parking/ParkingTimeStore.h"
#include "cards/CardPresentationStateCoordinator.h"
#include "cards/CardPresentationStore.h"
#include "cards/ParkingSearchTimePickerState.h"
#include "dashboard/SettingsViewState.h"
#include "favourites/EditFavouriteController.h"
#include "favourites/LimitedTextModel.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "parking/POIParkingDetailsStore.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneySearchStore.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/PointOfInterestDetailsStore.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <vector>

namespace orvel {

using namespace std::chrono_literals;
using Pending = CardPresentationViewState::PendingFavouriteAction;

namespace {

// Assigning this list removes the dropped pins from the map. The callers here follow it with
// reloadFavouriteAnnotations(), and new code that clears the pins should keep that pair together.
std::vector<std::shared_ptr<PinOnMapAnnotation>> noPins() {
    return {};
}

// The plain place of a picked result: its id, position, name and address, without a type.
std::shared_ptr<const LocationSearchResult> plainPlace(const LocationSearchResult& place) {
    // The copy is a DestinationResult whatever the original was, so a former FavouriteItem no
    // longer passes the dynamic_cast checks in this file. The id is kept, so a pin can still be
    // matched to the place.
    return std::make_shared<const DestinationResult>(place.id(), place.geometry(), place.name(),
                                                     place.address(), QString());
}

} // namespace

MapPresentationActions::MapPresentationActions(CardPresentationStore& store,
                                               CardPresentationViewState& viewState,
                                               CardPresentationStateCoordinator& coordinator,
                                               Services services, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_viewState(viewState)
    , m_coordinator(coordinator)
    , m_services(std::move(services)) {
    // The parking card's distance line follows what it is made of.
    connect(m_store.mapStore, &MapStore::selectedParkingAnnotationChanged, this,
            &MapPresentationActions::parkingDistanceInfoChanged);
    connect(m_store.mapStore, &MapStore::selectedSearchResultChanged, this,
            &MapPresentationActions::parkingDistanceInfoChanged);
    connect(&m_store, &CardPresentationStore::pOIParkingDetailsStoreChanged, this,
            &MapPresentationActions::parkingDistanceInfoChanged);
    // The coordinate itself is ignored: a new position only signals that parkingDistanceInfo()
    // should be read again, and that method fetches the current value for itself.
    m_services.usersLocation.usersLocation()
        .sink(rx::weakly(this,
                         [](MapPresentationActions& self, const std::optional<Coordinate>&) {
                             Q_EMIT self.parkingDistanceInfoChanged();
                         }))
        .store(m_cancellables);
    m_viewState.isSettingPresented.publisher()
        .sink(rx::weakly(this,
                         [](MapPresentationActions& self, bool presented) {
                             // Whether the state object exists serves as the record of the last
                             // flag handled. Writing the same value again changes nothing, so an
                             // open settings panel keeps its state.
                             if (presented == static_cast<bool>(self.m_settingsViewState))
                                 return;
                             self.m_settingsViewState =
                                 presented ? std::make_unique<SettingsViewState>() : nullptr;
                             Q_EMIT self.settingsViewStateChanged();
                         }))
        .store(m_cancellables);
    // A page's link to the map (the questions page's "on the map") shows the map: the settings
    // panel the page was opened from closes with its sheet, and the map shows the place.
    m_mapLinks = std::make_unique<MapLinkPresenter>(*m_store.mapStore, m_viewState);
    WebPages::mapRequests()
        .sink(rx::weakly(this,
                         [](MapPresentationActions& self, const QUrl& link) {
                             // Lowered before the place is shown, so the settings state is already
                             // gone when the link starts moving the map and opening cards.
                             self.m_viewState.isSettingPresented = false;
                             self.m_mapLinks->show(link);
                         }))
        .store(m_cancellables);
    // One favourite card state per opening of the card; the nickname outlives them all.
    m_nickNameInputModel = std::make_unique<LimitedTextModel>(25, m_services.scheduler);
    m_viewState.editFavoutiteItemCardPresented.publisher()
        .sink(rx::weakly(this,
                         [](MapPresentationActions& self, bool presented) {
                             // A repeated write of the same value must not rebuild an open card,
                             // since that would go through showEditFavouriteCard() again for no
                             // change.
                             if (presented == self.m_editFavouriteCardOpen)
                                 return;
                             self.m_editFavouriteCardOpen = presented;
                             if (presented)
                                 self.showEditFavouriteCard(self.m_store.selectedSearchResult.get(),
                                                            self.stopToEdit());
                             else
                                 self.dropEditFavouriteCard();
                         }))
        .store(m_cancellables);
    // The open card edits whatever place is selected now: a dropped pin's looked-up address, or
    // the favourite a picked place became, replaces the place the card opened on.
    m_store.selectedSearchResult.publisher()
        .sink(rx::weakly(
            this,
            [](MapPresentationActions& self, const std::shared_ptr<const LocationSearchResult>& place) {
                // With the card closed there is nothing to rebuild, and while an outcome is being
                // settled the selection changes as part of closing the card, not as a new thing to
                // edit.
                if (!self.m_viewState.editFavoutiteItemCardPresented.get() || self.m_settlingEditFavourite)
                    return;
                const auto* card = self.m_editFavouriteController.get();
                // A card that edits a stop does not depend on the selected place, so a change of
                // selection leaves it alone.
                if (card && card->isPublicTransport())
                    return;
                // This compares pointers, not contents: the same object published again is
                // skipped, while a new object for the same place, such as one with its address
                // filled in, rebuilds the card.
                if (card && self.m_editedPlace == place)
                    return;
                self.showEditFavouriteCard(place, self.stopToEdit());
            }))
        .store(m_cancellables);
    // Likewise it edits the stop the details store holds now: a stop that loads after the card
    // opened, or another stop, replaces the one it opened on.
    m_store.pointOfInterestDetailsStore.publisher()
        .sink(rx::weakly(
            this,
            [](MapPresentationActions& self, const std::shared_ptr<PointOfInterestDetailsStore>& details) {
                // Both publishers tell of a change before it is stored: the new stop is handed on.
                self.m_editedStopCancellable = {};
                // The subscription follows the stop inside the current details store and replaces
                // the one to the earlier store, so a late load in a store that was swapped out no
                // longer reaches the card. Without a store the card is told that there is no stop.
                if (details)
                    self.m_editedStopCancellable = details->pointOfInterest.publisher().sink(
                        rx::weakly(&self, [](MapPresentationActions& actions,
                                             const std::optional<PointOfInterest>& stop) {
                            actions.followEditedStop(stop);
                        }));
                else
                    self.followEditedStop(std::nullopt);
            }))
        .store(m_cancellables);
    m_viewState.pickerDateTimePresented.publisher()
        .combineLatest(m_viewState.isParkingTimePickerPresented.publisher())
        .sink(rx::weakly(this,
                         [](MapPresentationActions& self, const std::tuple<bool, bool>& flags) {
                             // Two flags can open the same picker and share one state object. It
                             // exists while either flag is up, so going from (true, false) to
                             // (true, true) keeps what the traveller has set so far.
                             const bool open = std::get<0>(flags) || std::get<1>(flags);
                             if (open == static_cast<bool>(self.m_parkingTimePickerState))
                                 return;
                             if (open) {
                                 ParkingTimeStore& window = self.m_store.mapStore->parkingTimeStore();
                                 // Has to come before the dates are read below, because the picker
                                 // state is built from the values that startDate and endDate hold
                                 // at that moment.
                                 window.refreshUnchosenWindow();
                                 self.m_parkingTimePickerState =
                                     std::make_unique<ParkingSearchTimePickerState>(
                                         window.startDate.get(), window.startDate.get(), window.endDate.get(),
                                         ParkingSearchTimePickerState::SelectionType::arriving);
                             } else {
                                 self.m_parkingTimePickerState.reset();
                             }
                             Q_EMIT self.parkingTimePickerStateChanged();
                         }))
        .store(m_cancellables);
    // The open parking card takes the live figures of every newly selected car park.
    m_store.mapStore->selectedParkingAnnotation.publisher()
        .sink(rx::weakly(
            this,
            [](MapPresentationActions& self, const std::shared_ptr<POIParkingAnnotation>& parking) {
                // A cleared selection arrives here as null and is skipped, so an open card keeps
                // the figures it last had instead of being emptied.
                if (const auto& details = self.m_store.pOIParkingDetailsStore.get(); details && parking)
                    details->updateParking(*parking);
            }))
        .store(m_cancellables);
    m_viewState.endOfTripFeedbackPresented.publisher()
        .sink(rx::weakly(this,
                         [](MapPresentationActions& self, bool presented) {
                             // A feedback card with no guided trip rates into a store of its own,
                             // kept while the card shows.
                             if (presented && !self.m_store.turnByTurnNavigationStore.get()) {
                                 // Created once per showing: if the flag is published as true
                                 // again, the existing store stays and the answers given so far
                                 // are not replaced by a blank one.
                                 if (!self.m_fallbackFeedbackStore)
                                     self.m_fallbackFeedbackStore =
                                         std::make_shared<FeedbackReasonSubmissionViewStore>();
                             } else if (!presented) {
                                 self.m_fallbackFeedbackStore.reset();
                             }
                             // Sent on both paths, also when a guided trip supplies the store,
                             // because feedbackStoreObject() chooses between the two sources at
                             // the time it is read.
                             Q_EMIT self.feedbackStoreChanged();
                         }))
        .store(m_cancellables);
}

// Defaulted in the source file, where the types behind the unique_ptr members, such as
// SettingsViewState and MapLinkPresenter, are complete. Deleting through a unique_ptr needs the
// complete type.
MapPresentationActions::~MapPresentationActions() = default;

// The guided trip's store wins over the fallback one. The first get() reads the published value
// and the second takes the raw pointer out of it, so the caller receives a pointer it does not own
// and that may be null.
FeedbackReasonSubmissionViewStore* MapPresentationActions::feedbackStoreObject() const {
    if (const auto& guided = m_store.turnByTurnNavigationStore.get())
        return guided->feedbackStore.get().get();
    return m_fallbackFeedbackStore.get();
}

// ---- moving between cards ---------------------------------------------------------------------

void MapPresentationActions::routeToDestination(std::shared_ptr<const LocationSearchResult> source,
                                                std::shared_ptr<const LocationSearchResult> target) {
    CardPresentationViewState& vs = m_viewState;
    // Raised before the other cards' flags fall, so between these writes there is no moment at
    // which all of them are down.
    vs.journeySearchViewPresented = true;
    vs.pinOnMapDetailInfoCardPresented = false;
    vs.searchItemsOnMapPresented = false;
    vs.findingOnMapPresented = false;
    vs.pointOfInterestDetailsCardPresented = false;
    vs.pOIParkingDetailsCardPresented = false;
    m_store.mapStore->pinOnMapAnnotations = noPins();
    m_store.mapStore->reloadFavouriteAnnotations();
    // Sent last, once the flags and pins have settled. Either end may be null, which leaves that
    // end of the journey without a place chosen here.
    vs.presentJourneySearchView.send(JourneySearchRequest{std::move(source), std::move(target)});
}

void MapPresentationActions::routeSelectedSearchResult() {
    // Here the planner's other end is not passed on: the result fills the end being picked and the
    // other goes as null. Without a planner the result becomes the destination.
    const auto& journey = m_store.journeySearchStore.get();
    if (journey && journey->searchResultFor() == JourneySearchStore::SearchResultFor::from)
        routeToDestination(m_store.selectedSearchResult.get(), nullptr);
    else
        routeToDestination(nullptr, m_store.selectedSearchResult.get());
}

void MapPresentationActions::routeSelectedPinOnMap() {
    // Unlike routeSelectedSearchResult(), this keeps the planner's other end. With a journey from
    // A and the destination being picked, a pin P gives A to P; with the start being picked and a
    // destination B, it gives P to B.
    const auto& journey = m_store.journeySearchStore.get();
    const auto place = m_store.selectedSearchResult.get();
    if (journey && journey->searchResultFor() == JourneySearchStore::SearchResultFor::from)
        routeToDestination(place, journey->toDestination.get());
    else
        routeToDestination(journey ? journey->fromDestination.get() : nullptr, place);
}

void MapPresentationActions::routeToSelectedStop() {
    // A details store can exist before its stop has loaded. Until the stop is there nothing
    // happens, so the planner is never opened from here with an empty stop.
    const auto& details = m_store.pointOfInterestDetailsStore.get();
    if (!details || !details->pointOfInterest.get())
        return;
    // The fetched stop carries its position in its feature, not in its properties: the details
    // store keeps the stop as a journey end for this.
    std::shared_ptr<const LocationSearchResult> place = details->locationSearchResult.get();
    // The fallback builds a journey end from the fetched stop itself, with no address and an empty
    // type, for the case that the details store has not kept one.
    if (!place) {
        const PointOfInterest& stop = *details->pointOfInterest.get();
        place = std::make_shared<const DestinationResult>(stop.id, stop.geometry, stop.name, std::nullopt,
                                                          QString());
    }
    // An open planner keeps its other end: the stop takes the end it is picking. Without one the
    // planner goes from the traveller's position to the stop.
    const auto& journey = m_store.journeySearchStore.get();
    if (!journey)
        routeToDestination(nullptr, std::move(place));
    else if (journey->searchResultFor() == JourneySearchStore::SearchResultFor::from)
        routeToDestination(std::move(place), journey->toDestination.get());
    else
        routeToDestination(journey->fromDestination.get(), std::move(place));
}

void MapPresentationActions::openOffStreetParking(OffStreetParkingListModel* list, int row) {
    if (!list)
        return;
    // A row without a car park yields an empty result and sends nothing, so a row that has gone
    // stale does not open a blank card.
    if (auto parking = list->parkingAt(row))
        m_viewState.presentPOIParkingDetailsCard.send(std::move(parking));
}

void MapPresentationActions::backToDestinationOrJourneySearch() {
    CardPresentationViewState& vs = m_viewState;
    vs.pinOnMapDetailInfoCardPresented = false;
    // Read before the two flags are cleared below, which would otherwise make the answer depend on
    // the favourite flag alone. It decides whether the traveller returns to a search or to the
    // dashboard.
    const bool wasPicking = vs.findingOnMapPresented.get() || vs.searchItemsOnMapPresented.get() ||
                            vs.isAddNewFavouriteViaLocationSearch.get();
    vs.findingOnMapPresented = false;
    vs.searchItemsOnMapPresented = false;
    // An empty list of items takes earlier search results off the map; the second value tells
    // whether the public transport filter is active at this moment.
    vs.presentSearchItemsOnMap.send(
        SearchItemsOnMapRequest{{}, m_store.mapStore->filterActive.get() == FilterPOIType::public_transport});
    // Nothing was being picked, so there is no search to return to. This path also drops the
    // planner and closes the favourite card.
    if (!wasPicking) {
        resetToShowDashboard();
        return;
    }
    vs.dashboardCardPresented = false;
    // An existing planner takes precedence over the destination search, which is reached only
    // without one. If either end is set, the planner returns with its search open so that the
    // picking can go on.
    if (const auto& journey = m_store.journeySearchStore.get()) {
        if (journey->toDestination.get() || journey->fromDestination.get()) {
            vs.journeySearchViewPresented = true;
            journey->isSearchPresented = true;
        }
        return;
    }
    vs.searchDestinationViewPresented = true;
}

// Clears the flags, the planner and the pins that would stand over the dashboard, but does not
// write dashboardCardPresented itself. Lowering the favourite card's flag also drops its
// controller and nickname through the constructor's subscription.
void MapPresentationActions::resetToShowDashboard() {
    CardPresentationViewState& vs = m_viewState;
    vs.pinOnMapDetailInfoCardPresented = false;
    vs.searchItemsOnMapPresented = false;
    vs.findingOnMapPresented = false;
    vs.editFavoutiteItemCardPresented = false;
    vs.isAddNewFavouriteViaLocationSearch = false;
    m_store.journeySearchStore = nullptr;
    m_store.mapStore->pinOnMapAnnotations = noPins();
    m_store.mapStore->reloadFavouriteAnnotations();
}

// ---- search result and dropped-pin cards ------------------------------------------------------

void MapPresentationActions::backFromSearchResult() {
    // The search is raised before the result card falls, so one of the two is up throughout the
    // change.
    m_viewState.searchDestinationViewPresented = true;
    m_viewState.selectedSearchResultCardPresented = false;
    m_store.selectedSearchResult = nullptr;
    m_viewState.pOIParkingDetailsCardPresented = false;
    m_store.mapStore->selectedParkingAnnotation = nullptr;
}

void MapPresentationActions::closeSearchResult() {
    // A copy of the shared pointer, not a reference: the store's own pointer is cleared next, and
    // the id of the closed place is still needed to find its pin.
    const auto closed = m_store.selectedSearchResult.get();
    if (!closed)
        return;
    m_store.selectedSearchResult = nullptr;
    MapStore& map = *m_store.mapStore;
    // With pins a, b and c and the closed place b, the new list is a and c. Null entries are kept,
    // as they have no id to compare. The card's flag is not touched here, so a caller that wants
    // the card gone lowers it too.
    std::vector<std::shared_ptr<PinOnMapAnnotation>> kept;
    for (const auto& pin : map.pinOnMapAnnotations.get())
        if (!pin || pin->pointId != closed->id())
            kept.push_back(pin);
    map.pinOnMapAnnotations = std::move(kept);
    map.reloadFavouriteAnnotations();
}

void MapPresentationActions::backFromDroppedPin() {
    MapStore& map = *m_store.mapStore;
    // The card store and the map store each hold a selected result, and both are cleared here.
    // Clearing just one would leave the parking card's distance line or the favourite card with
    // the old place.
    m_store.selectedSearchResult = nullptr;
    map.selectedSearchResult = nullptr;
    map.reloadFavouriteAnnotations();
    backToDestinationOrJourneySearch();
    // Read again: going back may have changed the filter.
    if (map.filterActive.get() == FilterPOIType::parking)
        m_viewState.dashboardCardPresented = true;
}

// Does less than backFromDroppedPin(): the map store's selected result stays, and the dashboard is
// not raised again for the parking filter.
void MapPresentationActions::backFromPinOnMapCard() {
    m_store.selectedSearchResult = nullptr;
    m_store.mapStore->reloadFavouriteAnnotations();
    backToDestinationOrJourneySearch();
}

// ---- favourite gate ---------------------------------------------------------------------------

void MapPresentationActions::favouriteGate(Pending continuation) {
    // A signed-in traveller goes straight on, and Pending::none then does nothing. Otherwise the
    // wish is remembered in pendingFavouriteAction, which the alert's cancel button resets.
    if (m_services.userStore.isSignedIn()) {
        if (continuation == Pending::favouriteSearchResult)
            m_coordinator.continueHandleFavouriteSeachItemAction();
        else if (continuation == Pending::favouriteStop)
            m_coordinator.continueHandleFavouriteItemAction();
        return;
    }
    OrvelAlert::presentAlertPublisher().send(requiresSignInAlert());
    // The card that asked decides what resumes after the sign-in.
    m_viewState.pendingFavouriteAction = continuation;
}

void MapPresentationActions::handleAddNewFavouriteAction() {
    if (m_services.userStore.isSignedIn()) {
        // Set before the search opens, because this flag changes what the later steps do: going
        // back returns to the search, and saving, discarding or deleting take their add-new paths.
        m_viewState.isAddNewFavouriteViaLocationSearch = true;
        m_viewState.presentSearchDestinationView.send();
        return;
    }
    OrvelAlert::presentAlertPublisher().send(requiresSignInAlert());
    // Adding by search has a flag of its own, as it resumes with a search and not with a place or
    // stop that is already selected.
    m_viewState.shouldContinueHandleAddFavouriteItem = true;
}

OrvelAlert::Alert MapPresentationActions::requiresSignInAlert() {
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::signIn;
    alert.title = LocalizedString::SignInRequired::offers_title();
    alert.message = LocalizedString::SignInRequired::offers_message();
    alert.preferredStyle = AlertStyle::Alert;
    // Asks for the sign-in and leaves the remembered wish in place, so that it can be resumed
    // afterwards.
    alert.primaryAction = OrvelAlert::Alert::AlertAction{
        capitalized(LocalizedString::SignInRequired::sign_in()), AlertActionStyle::Default,
        [] { UserStore::requiresSignInPublisher().send(true); }};
    // The same alert serves favouriteGate() and handleAddNewFavouriteAction(), so cancelling
    // clears what either may have remembered. Otherwise a later, unrelated sign-in could find an
    // old wish still set. The weak binding covers an alert that outlives this object.
    alert.cancelAction =
        OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::cancel()), std::nullopt,
                                       rx::weakly(this, [](MapPresentationActions& self) {
                                           self.m_viewState.pendingFavouriteAction = Pending::none;
                                           self.m_viewState.shouldContinueHandleAddFavouriteItem = false;
                                       })};
    return alert;
}

// ---- end of guidance and trip feedback --------------------------------------------------------

void MapPresentationActions::resetToHomeScreenFromTBT(bool isFinished) {
    CardPresentationViewState& vs = m_viewState;
    vs.journeyDetailsCardPresented = false;
    vs.journeySearchViewPresented = false;
    vs.turnbyTurnNavigationPresented = false;
    // Home, as before the trip: the card of the place the trip was planned from goes too, so no
    // card is left and the dashboard's return gives the map back the traveller's filter.
    if (vs.selectedSearchResultCardPresented.get()) {
        // The flag is lowered here because closeSearchResult() removes the selection and its pin
        // but leaves the flag as it is.
        vs.selectedSearchResultCardPresented = false;
        closeSearchResult();
    }
    const auto& guided = m_store.turnByTurnNavigationStore.get();
    if (guided)
        guided->stopTracking();

    // Feedback stays off unless one of the cases below turns it on. In the Orvel flavour none of
    // them is reached, so the route id is always cleared further down.
    bool offerFeedback = false;
    if (!m_services.isOrvelFlavour) {
        if (isFinished) {
            offerFeedback = true;
        } else if (const auto& position = m_services.usersLocation.usersLocation().value();
                   position && guided) {
            // A trip that was broken off still counts as done near its end. With a limit of 50
            // metres, stopping 30 metres from the destination offers feedback and stopping 80
            // metres away does not; an unknown position, destination or distance does not either.
            const auto& trip = guided->journeyDetailItem.get();
            if (trip && trip->toDestination) {
                const Geometry destination = trip->toDestination->geometry();
                const auto distance =
                    distanceMeters(GeoCoordinate{position->latitude, position->longitude},
                                   GeoCoordinate{destination.latitude, destination.longitude});
                offerFeedback = distance && *distance <= m_services.destinationCompleteMeters();
            }
        }
    }
    // The trip's id goes out with every request while it is set: it ends with the trip unless the
    // feedback card still needs it.
    if (!offerFeedback)
        m_services.userStore.mainRouteId = std::nullopt;
    else
        m_feedbackDelay =
            m_services.scheduler.scheduleAfter(500ms, rx::weakly(this, [](MapPresentationActions& self) {
                                                   // If there is no guided trip store by the time this
                                                   // flag goes up, the constructor's subscription
                                                   // supplies a fallback store for the card.
                                                   self.m_viewState.endOfTripFeedbackPresented = true;
                                               }));
    m_repositionDelay =
        m_services.scheduler.scheduleAfter(500ms, rx::weakly(this, [](MapPresentationActions& self) {
                                               // Runs for finished and abandoned trips alike, after
                                               // the same 500 ms as the feedback card. The weak
                                               // binding makes it do nothing if this object is gone
                                               // by then.
                                               self.m_store.mapStore->repositionWithUsersLocation();
                                           }));
    m_store.mapStore->reloadFavouriteAnnotations();
}

void MapPresentationActions::dismissEndOfTripFeedback() {
    // Completes what resetToHomeScreenFromTBT() put off: the route id was kept for the feedback
    // card and must end with it, or later requests would still carry the finished trip.
    m_viewState.endOfTripFeedbackPresented = false;
    m_services.userStore.mainRouteId = std::nullopt;
}

// ---- favourite card outcomes ------------------------------------------------------------------

void MapPresentationActions::discardEditingItem() {
    // Held until the method returns. The writes below publish new selections, which the
    // constructor's subscriptions would otherwise take for new things to edit and rebuild the card
    // that is closing.
    const SettlingEditFavourite settling(*this);
    CardPresentationViewState& vs = m_viewState;
    MapStore& map = *m_store.mapStore;
    // While a favourite is being added, going back returns to the search, because
    // backToDestinationOrJourneySearch() counts this flag as picking. The flag is not lowered
    // here, so the traveller can pick another place to add.
    if (vs.isAddNewFavouriteViaLocationSearch.get()) {
        map.pinOnMapAnnotations = noPins();
        map.reloadFavouriteAnnotations();
        backToDestinationOrJourneySearch();
    } else {
        if (const auto pin = m_store.selectedSearchResult.get()) {
            const auto& saved = m_services.favouriteManager.favouriteItems.get();
            // Matched by id and not by pointer, since the edited place may be a different object
            // from the saved favourite.
            const bool isSaved = std::any_of(saved.begin(), saved.end(), [&](const FavouriteItem& item) {
                return item.id() == pin->id();
            });
            // An edited favourite is shown as it is; a plain place is first wrapped in a draft of
            // type other. The second argument is true when the place is not among the saved
            // favourites, as it is after a deletion, and false after a save.
            if (const auto* favourite = dynamic_cast<const FavouriteItem*>(pin.get()))
                m_coordinator.presentFavouriteItemOnMap(*favourite, !isSaved);
            else
                m_coordinator.presentFavouriteItemOnMap(FavouriteItem::draftItem(*pin, FavouriteType::other),
                                                        true);
            if (!isSaved)
                m_store.selectedSearchResult = plainPlace(*pin);
        }
        if (const auto annotation = map.selectedAnnotation.get()) {
            // The annotation is a shared object, so changing its field alone tells nobody.
            // Assigning the same pointer again publishes it, and the marker can be drawn without
            // its editing look.
            annotation->isOnEditing = false;
            map.selectedAnnotation = annotation;
        }
    }
    // Lowered last: the subscription to this flag drops the controller, the edited place and the
    // edited stop, which should not go while the selection is still being put right.
    vs.editFavoutiteItemCardPresented = false;
}

void MapPresentationActions::saveAndSelectEditedItem(const EditedItem& item) {
    const SettlingEditFavourite settling(*this);
    CardPresentationViewState& vs = m_viewState;
    MapStore& map = *m_store.mapStore;
    // The item holds either a place or a stop. A null place matches neither branch below, so the
    // card then just closes.
    const auto* place = std::get_if<std::shared_ptr<const LocationSearchResult>>(&item);
    if (place && *place) {
        m_store.selectedSearchResult = *place;
        if (vs.isAddNewFavouriteViaLocationSearch.get())
            vs.pinOnMapDetailInfoCardPresented = true;
    } else if (const auto* stop = std::get_if<PointOfInterest>(&item)) {
        if (const auto annotation = map.selectedAnnotation.get()) {
            annotation->isFavourited = true;
            map.selectedAnnotation = annotation;
        }
        // This publishes the stop and so reaches followEditedStop(), which returns early while the
        // outcome is being settled. Without that the saved stop could rebuild the card that is
        // about to close.
        if (const auto& details = m_store.pointOfInterestDetailsStore.get())
            details->pointOfInterest = *stop;
        vs.pointOfInterestDetailsCardPresented = true;
    }
    vs.editFavoutiteItemCardPresented = false;
    if (place && *place)
        if (const auto* favourite = dynamic_cast<const FavouriteItem*>(place->get()))
            m_coordinator.presentFavouriteItemOnMap(*favourite, false);
    // Cleared at the end because the place branch above still reads it to decide whether the pin's
    // card must be opened.
    vs.isAddNewFavouriteViaLocationSearch = false;
}

void MapPresentationActions::deleteFavouriteOrDraftItem(const EditedItem& item) {
    const SettlingEditFavourite settling(*this);
    CardPresentationViewState& vs = m_viewState;
    MapStore& map = *m_store.mapStore;
    if (vs.isAddNewFavouriteViaLocationSearch.get()) {
        // A draft in the add-new flow has no earlier card to return to, so the item is ignored:
        // the pins go and the search comes back, as in discardEditingItem().
        map.pinOnMapAnnotations = noPins();
        map.reloadFavouriteAnnotations();
        backToDestinationOrJourneySearch();
    } else if (const auto* place = std::get_if<std::shared_ptr<const LocationSearchResult>>(&item)) {
        if (*place) {
            // The deleted favourite stays selected as a plain place with the same id, so its card
            // can remain while nothing treats it as a favourite any more.
            m_store.selectedSearchResult = plainPlace(**place);
            if (const auto* favourite = dynamic_cast<const FavouriteItem*>(place->get()))
                m_coordinator.presentFavouriteItemOnMap(*favourite, true);
        }
    } else if (const auto* stop = std::get_if<PointOfInterest>(&item)) {
        if (const auto& details = m_store.pointOfInterestDetailsStore.get())
            details->pointOfInterest = *stop;
        if (const auto annotation = map.selectedAnnotation.get()) {
            // Both marks are taken off before the pointer is assigned again, so subscribers are
            // told once and see the finished state.
            annotation->isFavourited = false;
            annotation->isOnEditing = false;
            map.selectedAnnotation = annotation;
        }
    }
    vs.editFavoutiteItemCardPresented = false;
}

void MapPresentationActions::onTrySwitchFavouriteType(const FavouriteItem& draft) {
    m_coordinator.presentFavouriteItemOnMap(draft, false);
}

std::optional<PointOfInterest> MapPresentationActions::stopToEdit() const {
    const auto& details = m_store.pointOfInterestDetailsStore.get();
    // A details store can remain after its card has closed, so its stop counts only while the stop
    // card is up. Otherwise a card opened for a place would edit an older stop.
    if (!m_viewState.pointOfInterestDetailsCardPresented.get() || !details)
        return std::nullopt;
    return details->pointOfInterest.get();
}

void MapPresentationActions::followEditedStop(const std::optional<PointOfInterest>& held) {
    if (!m_viewState.editFavoutiteItemCardPresented.get() || m_settlingEditFavourite)
        return;
    // The value handed in is used instead of stopToEdit(), which would still read the old stop, as
    // the change is published before it is stored.
    const auto stop = m_viewState.pointOfInterestDetailsCardPresented.get() ? held : std::nullopt;
    // The card changes only when what it shows of the stop does: a stop that is (un)starred
    // meanwhile is still the same stop to edit.
    const auto showsTheSame = [](const std::optional<PointOfInterest>& a,
                                 const std::optional<PointOfInterest>& b) {
        if (!a || !b)
            return !a && !b;
        // For example, a stop whose routes arrive after the card opened differs here and rebuilds
        // the card, while a copy that differs only in its favourite mark does not.
        return a->id == b->id && a->name == b->name && a->type == b->type && a->address == b->address &&
               a->routes == b->routes;
    };
    if (m_editFavouriteController && showsTheSame(stop, m_editedStop))
        return;
    // With no controller and no stop there is nothing to replace and nothing new to show, so no
    // change is signalled.
    if (!m_editFavouriteController && !stop)
        return;
    // When the stop has gone, the remembered place takes over; with neither, the call ends without
    // a controller and the view is told so.
    showEditFavouriteCard(m_editedPlace, stop);
}

void MapPresentationActions::showEditFavouriteCard(const std::shared_ptr<const LocationSearchResult>& place,
                                                   const std::optional<PointOfInterest>& stop) {
    // The type the traveller picked on the card survives a change of place or stop, and the routes
    // picked survive a newer copy of the same stop.
    std::optional<FavouriteType> chosenType;
    std::optional<std::vector<Route>> chosenRoutes;
    // A choice counts as the traveller's own only if it differs from what the controller opened
    // with. If the card opened on type other and still shows it, nothing is carried over and the
    // new controller's own type stands.
    if (const auto* card = m_editFavouriteController.get()) {
        if (card->favType() != m_editFavouriteOpeningType)
            chosenType = card->favType();
        if (card->selectedRoutesFilters() != m_editFavouriteOpeningRoutes)
            chosenRoutes = card->selectedRoutesFilters();
    }
    // Has to be taken before m_editedStop is overwritten below; it shows later whether the new
    // stop is a newer copy of the same one.
    const std::optional<QString> previousStopId =
        m_editedStop ? std::optional<QString>(m_editedStop->id) : std::nullopt;
    // The card's view reads the old controller until it is told of the new one (or of none): the
    // old one goes only after that, at the end of this call.
    const std::unique_ptr<EditFavouriteController> previous = std::move(m_editFavouriteController);
    // When followEditedStop() calls, the parameter refers to this very member, and assigning a
    // shared_ptr to itself leaves it unchanged.
    m_editedPlace = place;
    m_editedStop = stop;
    // What the card edits: the stop whose card is open, else the selected place. With neither
    // there is nothing to edit and no card.
    EditFavouriteController::Target target;
    if (m_editedStop) {
        target.isPublicTransport = true;
        target.pointOfInterest = m_editedStop;
    } else if (place) {
        target.pinItem = place;
    } else {
        Q_EMIT editFavouriteControllerChanged();
        return;
    }
    m_editFavouriteController = makeEditFavouriteController(std::move(target));
    // Recorded before the traveller's choices are applied again. A choice carried over therefore
    // still differs from the opening value and survives the next replacement as well.
    m_editFavouriteOpeningType = m_editFavouriteController->favType();
    m_editFavouriteOpeningRoutes = m_editFavouriteController->selectedRoutesFilters();
    if (chosenType && *chosenType != m_editFavouriteOpeningType)
        m_editFavouriteController->chooseType(toRaw(*chosenType));
    // Routes belong to one stop, so they are carried over only if the id is unchanged. A chosen
    // type has no such tie and is kept for a different stop too.
    if (chosenRoutes && m_editedStop && previousStopId == m_editedStop->id) {
        // Toggling depends on what is already selected, so it has to start from a known state. If
        // the new controller opened with routes 1 and 2 and the traveller had 2 and 3, toggling
        // straight away would switch 2 off.
        m_editFavouriteController->chooseAllLines();
        for (const Route& route : *chosenRoutes)
            m_editFavouriteController->toggleRoute(route.id);
    }
    // Signalled once the choices are back in place, so the view does not first show the new
    // controller's defaults.
    Q_EMIT editFavouriteControllerChanged();
}

void MapPresentationActions::dropEditFavouriteCard() {
    // However the card went (Escape included), the next one starts afresh.
    m_nickNameInputModel->text = QString();
    m_nickNameInputModel->shouldkeepPrevious = false;
    m_editedPlace.reset();
    m_editedStop.reset();
    // The card may have opened with neither a place nor a stop, in which case the view already
    // knows there is no controller and needs no signal.
    if (!m_editFavouriteController)
        return;
    // Told first, gone after: the view never reads a controller that is being destroyed.
    const std::unique_ptr<EditFavouriteController> previous = std::move(m_editFavouriteController);
    Q_EMIT editFavouriteControllerChanged();
}

std::unique_ptr<EditFavouriteController>
MapPresentationActions::makeEditFavouriteController(EditFavouriteController::Target target) {
    EditFavouriteController::Actions actions;
    // The actions are stored in the controller and in scheduled work, either of which may call
    // after this object has gone. The QPointer then reads as null and the call is dropped.
    const QPointer<MapPresentationActions> self(this);
    // The card's outcomes close it, which drops the card's state: they run on a later turn, after
    // the card's own call has returned.
    const auto later = [self](std::function<void(MapPresentationActions&)> work) {
        if (!self)
            return;
        // The pointer is tested again inside, because this object can be destroyed between the
        // scheduling and the turn on which the work runs.
        self->m_editFavouriteOutcome = self->m_services.scheduler.schedule([self, work] {
            if (self)
                work(*self);
        });
    };
    actions.back = [later] { later([](MapPresentationActions& a) { a.discardEditingItem(); }); };
    // Runs at once, unlike the outcomes: switching the type redraws the favourite on the map but
    // leaves the card open, so the calling controller is not destroyed under its own call.
    actions.trySwitchFavouriteType = [self](const FavouriteItem& draft) {
        if (self)
            self->onTrySwitchFavouriteType(draft);
    };
    actions.selectFavouriteItem = [later](const EditedItem& item) {
        // The item is captured by value, since the reference belongs to the card's call and may be
        // gone when the work runs.
        later([item](MapPresentationActions& a) { a.saveAndSelectEditedItem(item); });
    };
    actions.deleteFavouriteItem = [later](const EditedItem& item) {
        later([item](MapPresentationActions& a) { a.deleteFavouriteOrDraftItem(item); });
    };
    actions.rebuildFavouriteAnnotations = [self] {
        if (self)
            self->m_store.mapStore->rebuildFavouriteAnnotationsItem();
    };
    // The nickname model is passed by reference and belongs to this object. What the traveller
    // typed therefore stays when the controller is replaced on an open card, and is cleared only
    // by dropEditFavouriteCard().
    return std::make_unique<EditFavouriteController>(m_services.favouriteManager, *m_nickNameInputModel,
                                                     std::move(target), std::move(actions));
}

// ---- stop and parking cards ------------------------------------------------------------------

ParkingETAInfo MapPresentationActions::parkingDistanceInfo() const {
    // Builds the line from the current selections on each read, which is why the constructor
    // signals a change for the car park, the place, the details store and the position. The origin
    // is the selected place, else the traveller's position, else empty.
    const MapStore& map = *m_store.mapStore;
    const auto& place = map.selectedSearchResult.get();
    QString origin;
    if (place)
        origin = LocalizedString::Shared::from() + QLatin1Char(' ') + place->name();
    else if (m_services.usersLocation.usersLocation().value())
        origin = LocalizedString::NewParking::moving_from_current_location();
    const auto& parking = map.selectedParkingAnnotation.get();
    // The mode and distance of the car park list's line, with the card's own price and text.
    ParkingETAInfo info = makeParkingDistanceInfo(parking.get(), place != nullptr);
    // -1 marks the absence of a selected car park, which keeps it apart from a car park whose cost
    // is 0.
    info.cost = parking ? parking->cost : -1.0f;
    QString driveText;
    QString walkText;
    // Without travel times both texts stay empty and only the origin is shown.
    if (parking && parking->eta) {
        driveText = parking->eta->etaText(JourneyLegType::drive);
        walkText = parking->eta->etaText(JourneyLegType::walk);
    }
    // With a drive text of "5 min", a place named Museum and "from" as the localized word, this
    // gives "5 min from Museum". If the place is nearby, a bullet and the walking text follow.
    info.text = driveText.trimmed() + QLatin1Char(' ') + origin;
    if (info.nearbyDestination)
        info.text += QStringLiteral(" \u2022 ") + walkText;
    return info;
}

void MapPresentationActions::openParkingTimePicker() {
    // If the first picker was open, lowering its flag before raising the other passes through
    // (false, false). The old picker state is dropped there, and the parking picker opens with a
    // new one built from the current window.
    m_viewState.pickerDateTimePresented = false;
    m_viewState.isParkingTimePickerPresented = true;
}

// ---- parking pickers --------------------------------------------------------------------------

void MapPresentationActions::parkingTimePickerDone() {
    // Either flag may have opened the picker, and its state goes only when both are down, so both
    // are lowered whichever it was.
    m_viewState.isParkingTimePickerPresented = false;
    m_viewState.pickerDateTimePresented = false;
}

void MapPresentationActions::sortPickerCancel() {
    m_viewState.showSortByParkingTimePickerPresented = false;
}

void MapPresentationActions::sortPickerApply(int sortType) {
    // The cast accepts any integer, so the value is checked against the two known orders
    // afterwards. An unknown one changes nothing and leaves the picker open.
    const auto chosen = static_cast<ParkingSortType>(sortType);
    if (chosen != ParkingSortType::distance && chosen != ParkingSortType::price)
        return;
    // Without a parking filter there is nowhere to store the order, but the picker still closes.
    if (const auto& filter = m_store.mapStore->filterParkingState.get())
        filter->isSortBy = chosen;
    m_viewState.showSortByParkingTimePickerPresented = false;
}

} // namespace orvel

#include "moc_MapPresentationActions.cpp"
