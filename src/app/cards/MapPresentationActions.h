#pragma once

#include "app/model/Favourites.h"
#include "app/model/PointOfInterest.h"
#include "cards/CardPresentationViewState.h"
#include "cards/MapLinkPresenter.h"
#include "cards/ParkingETAInfo.h"
#include "favourites/EditFavouriteController.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

Q_MOC_INCLUDE("cards/ParkingSearchTimePickerState.h")
Q_MOC_INCLUDE("parking/OffStreetParkingListModel.h")
Q_MOC_INCLUDE("dashboard/SettingsViewState.h")
Q_MOC_INCLUDE("favourites/FavouriteManager.h")
Q_MOC_INCLUDE("guidance/FeedbackReasonSubmissionViewStore.h")

namespace orvel {

class CardPresentationStateCoordinator;
class CardPresentationStore;
class FavouriteItem;
class FavouriteManager;
class FeedbackReasonSubmissionViewStore;
class LimitedTextModel;
class LocationSearchResult;
class OffStreetParkingListModel;
class ParkingSearchTimePickerState;
class SettingsViewState;
class UserLocationDataSource;
class UserStore;
namespace OrvelAlert {
struct Alert;
}
namespace rx {
class Scheduler;
}

// The map screen's own actions, the ones its cards share: moving between cards, the favourite
// sign-in gate, the end of guidance and its feedback card, the outcomes of the favourite card and
// the parking pickers. The screen's views only call these; cards open through the view state's
// flags and events, never by building stores here.
//
// It also keeps the working state of the settings menu and of the parking time picker: one object
// per opening, made when the panel opens and dropped when it closes, so rebuilding the screen never
// resets what the traveller is editing.
// Main thread.
class MapPresentationActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(orvel::SettingsViewState* settingsViewState READ settingsViewStateObject NOTIFY
                   settingsViewStateChanged)
    Q_PROPERTY(orvel::ParkingSearchTimePickerState* parkingTimePickerState READ parkingTimePickerStateObject
                   NOTIFY parkingTimePickerStateChanged)
    Q_PROPERTY(orvel::FeedbackReasonSubmissionViewStore* feedbackStore READ feedbackStoreObject NOTIFY
                   feedbackStoreChanged)
    // The favourites, for the dashboard's list.
    Q_PROPERTY(orvel::FavouriteManager* favouriteManager READ favouriteManagerObject CONSTANT)
    Q_PROPERTY(orvel::ParkingETAInfo parkingDistanceInfo READ parkingDistanceInfo NOTIFY
                   parkingDistanceInfoChanged)
    // The favourite card's state: made when the card opens, dropped when it closes.
    Q_PROPERTY(orvel::EditFavouriteController* editFavouriteController READ editFavouriteControllerObject
                   NOTIFY editFavouriteControllerChanged)

public:
    struct Services {
        rx::Scheduler& scheduler;
        UserStore& userStore;
        FavouriteManager& favouriteManager;
        const UserLocationDataSource& usersLocation;
        // The arrival distance of guidance, in metres (30 unless configured).
        std::function<double()> destinationCompleteMeters;
        bool isOrvelFlavour = false;
    };

    // What the favourite card hands back: a place (a saved favourite or another place) or a stop.
    using EditedItem = std::variant<std::shared_ptr<const LocationSearchResult>, PointOfInterest>;

    MapPresentationActions(CardPresentationStore& store, CardPresentationViewState& viewState,
                           CardPresentationStateCoordinator& coordinator, Services services,
                           QObject* parent = nullptr);
    ~MapPresentationActions() override;

    // ---- moving between cards ----------------------------------------------------------------
    // Opens the planner between two places (no origin: the traveller's position).
    void routeToDestination(std::shared_ptr<const LocationSearchResult> source,
                            std::shared_ptr<const LocationSearchResult> target);
    // The search-result card's route button: the picked place becomes the end the planner is
    // picking (the origin when it picks one), the other end none.
    Q_INVOKABLE void routeSelectedSearchResult();
    // The dropped-pin card's route button: the place becomes the end the planner is picking, and
    // the planner's other end stays.
    Q_INVOKABLE void routeSelectedPinOnMap();
    // The stop card's route button.
    Q_INVOKABLE void routeToSelectedStop();
    // A row of the home card's car park list: its card opens as a tap on its marker does.
    Q_INVOKABLE void openOffStreetParking(orvel::OffStreetParkingListModel* list, int row);
    // Leaves choosing on the map, items on the map or a dropped pin for the search or planner it
    // came from, else for the dashboard.
    Q_INVOKABLE void backToDestinationOrJourneySearch();
    // Clears every pick-on-map and favourite-editing state so that the dashboard can return.
    Q_INVOKABLE void resetToShowDashboard();

    // ---- search result and dropped-pin cards -------------------------------------------------
    // The result card's back button: back to the destination search, without the picked place and
    // without a selected car park.
    Q_INVOKABLE void backFromSearchResult();
    // The result card's close control: drops the picked place and its dropped pins (other pins
    // stay). The card clears its own flag.
    Q_INVOKABLE void closeSearchResult();
    // The back button above the dropped-pin card: drops the picked place on the card and on the map,
    // goes back as backToDestinationOrJourneySearch() does, and under the parking filter brings the
    // dashboard with its car parks straight back.
    Q_INVOKABLE void backFromDroppedPin();
    // The dropped-pin card's own back control: drops the picked place and goes back as
    // backToDestinationOrJourneySearch() does; the map's copy of the place follows the card store.
    Q_INVOKABLE void backFromPinOnMapCard();

    // ---- favourite gate ----------------------------------------------------------------------
    // The favourite buttons of the stop card, the dropped-pin card and the search result card.
    Q_INVOKABLE void favouriteStop() {
        favouriteGate(CardPresentationViewState::PendingFavouriteAction::favouriteStop);
    }
    Q_INVOKABLE void favouritePinOnMap() {
        favouriteGate(CardPresentationViewState::PendingFavouriteAction::favouriteStop);
    }
    Q_INVOKABLE void favouriteSearchResult() {
        favouriteGate(CardPresentationViewState::PendingFavouriteAction::favouriteSearchResult);
    }
    // Signed in: runs the card's continuation. A guest gets the sign-in alert, and the action
    // waits for the sign-in.
    void favouriteGate(CardPresentationViewState::PendingFavouriteAction continuation);
    // The dashboard's add-favourite chip.
    Q_INVOKABLE void handleAddNewFavouriteAction();
    // The sign-in alert the gate raises; built anew on each call.
    OrvelAlert::Alert requiresSignInAlert();

    // ---- end of guidance and trip feedback ---------------------------------------------------
    Q_INVOKABLE void resetToHomeScreenFromTBT(bool isFinished);
    // Closing or skipping the feedback card.
    Q_INVOKABLE void dismissEndOfTripFeedback();

    // ---- favourite card outcomes -------------------------------------------------------------
    Q_INVOKABLE void discardEditingItem();
    void saveAndSelectEditedItem(const EditedItem& item);
    void deleteFavouriteOrDraftItem(const EditedItem& item);
    // Another favourite type picked for the place: the pin shows it.
    void onTrySwitchFavouriteType(const FavouriteItem& draft);

    // ---- stop and parking cards --------------------------------------------------------------
    // The parking card's distance line for the selected car park, from its travel estimate; it
    // follows the selected car park, the picked place, the traveller's position and the card.
    orvel::ParkingETAInfo parkingDistanceInfo() const;
    // The parking card's time control: the parking time picker opens over the card.
    Q_INVOKABLE void openParkingTimePicker();

    // ---- parking pickers ---------------------------------------------------------------------
    Q_INVOKABLE void parkingTimePickerDone();
    Q_INVOKABLE void sortPickerCancel();
    Q_INVOKABLE void sortPickerApply(int sortType);

    SettingsViewState* settingsViewStateObject() const { return m_settingsViewState.get(); }
    ParkingSearchTimePickerState* parkingTimePickerStateObject() const {
        return m_parkingTimePickerState.get();
    }
    FeedbackReasonSubmissionViewStore* feedbackStoreObject() const;
    FavouriteManager* favouriteManagerObject() const { return &m_services.favouriteManager; }
    EditFavouriteController* editFavouriteControllerObject() const { return m_editFavouriteController.get(); }
    // The map screen's one nickname, shared by every favourite card it opens.
    LimitedTextModel& nickNameInputModel() { return *m_nickNameInputModel; }

Q_SIGNALS:
    void editFavouriteControllerChanged();
    void settingsViewStateChanged();
    void parkingTimePickerStateChanged();
    void parkingDistanceInfoChanged();
    void feedbackStoreChanged();

private:
    // Opens (or re-aims) the favourite card at the stop whose card is open, else at `place`.
    // What the card edits: the stop of the open stop card when there is one, else the place.
    void showEditFavouriteCard(const std::shared_ptr<const LocationSearchResult>& place,
                               const std::optional<PointOfInterest>& stop);
    void dropEditFavouriteCard();
    // The stop the favourite card edits: the open stop card's, once it is known.
    std::optional<PointOfInterest> stopToEdit() const;
    // The details store holds `held` now: the open card edits it if it shows something else.
    void followEditedStop(const std::optional<PointOfInterest>& held);
    std::unique_ptr<EditFavouriteController>
    makeEditFavouriteController(EditFavouriteController::Target target);

    CardPresentationStore& m_store;
    CardPresentationViewState& m_viewState;
    CardPresentationStateCoordinator& m_coordinator;
    Services m_services;
    std::unique_ptr<SettingsViewState> m_settingsViewState;
    std::unique_ptr<LimitedTextModel> m_nickNameInputModel;
    std::unique_ptr<EditFavouriteController> m_editFavouriteController;
    bool m_editFavouriteCardOpen = false;
    // While an outcome of the card runs, the card is closing: its place no longer follows.
    bool m_settlingEditFavourite = false;
    struct SettlingEditFavourite {
        explicit SettlingEditFavourite(MapPresentationActions& actions)
            : flag(actions.m_settlingEditFavourite)
            , previous(std::exchange(flag, true)) {}
        ~SettlingEditFavourite() { flag = previous; }
        SettlingEditFavourite(const SettlingEditFavourite&) = delete;
        SettlingEditFavourite& operator=(const SettlingEditFavourite&) = delete;
        bool& flag;
        bool previous;
    };
    // The place the open card edits, and the type its card started with.
    std::shared_ptr<const LocationSearchResult> m_editedPlace;
    FavouriteType m_editFavouriteOpeningType = FavouriteType::other;
    // The stop the open card edits, the routes its card started with, and the watch on the details
    // store's stop.
    std::optional<PointOfInterest> m_editedStop;
    std::vector<Route> m_editFavouriteOpeningRoutes;
    rx::AnyCancellable m_editedStopCancellable;
    rx::AnyCancellable m_editFavouriteOutcome;
    std::unique_ptr<ParkingSearchTimePickerState> m_parkingTimePickerState;
    std::unique_ptr<MapLinkPresenter> m_mapLinks;
    // The rating store of a feedback card with no guided trip to take one from.
    std::shared_ptr<FeedbackReasonSubmissionViewStore> m_fallbackFeedbackStore;
    rx::AnyCancellable m_feedbackDelay;
    rx::AnyCancellable m_repositionDelay;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
