import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Planner
import Orvel.Stops
import Orvel.Search
import Orvel.Parking
import Orvel.Guidance
import Orvel.Favourites
import Orvel.Dashboard

// The map screen's card layers above the dashboard, in the card column of `screen`: search result
// 2.2, destination search 2.3, trip details 2.4, stop card, parking card and planner 2.5, guidance
// 3, finding on map 4, dropped pin 5, favourite editing 9, feedback 10, pickers 12, settings 13.
// None of them shows when the map screen comes up, so the screen loads this file, and with it the
// types of every card, while its first frames are drawn (MapScreenLayers); each layer is still
// made only while it shows. A layer under the one that covers the whole column and takes its keys
// (the screen's columnFloor) is covered.
Item {
    id: root

    required property MapScreenLayers screen
    readonly property alias searchLayer: searchLayer
    readonly property alias plannerLayer: plannerLayer
    readonly property alias stopLayer: stopLayer

    // ---- 8: search result (z 2.2) ----------------------------------------------------------
    CardLayer {
        viewState: root.screen.viewState
        id: resultLayer
        objectName: "searchResultLayer"
        anchors.fill: parent
        z: 2.2
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.searchResultShown
        sourceComponent: Item {
            id: result
            // The card keeps what it showed while it slides away.
            property bool cardShown: false
            Binding on cardShown {
                value: root.screen.layout.searchResultCardShown
                when: !resultLayer.leaving
                restoreMode: Binding.RestoreNone
            }

            MapCardBackButton {
                onClicked: root.screen.backFromSearchResult()
            }
            SearchResultDestinationDetailView {
                objectName: "searchResultCard"
                mapStore: root.screen.mapStore
                visible: result.cardShown
                anchors.fill: parent
                cardStore: resultLayer.leaving ? null : root.screen.cardStore
                favouriteManager: root.screen.actions && root.screen.actions.favouriteManager
                                  ? root.screen.actions.favouriteManager : null
                onRouteTapped: root.screen.act("routeSelectedSearchResult")
                onFavouriteTapped: root.screen.act("favouriteSearchResult")
                onCloseTapped: root.screen.closeSearchResult()
            }
        }
    }

    // ---- 7: destination search (z 2.3) -----------------------------------------------------
    CardLayer {
        viewState: root.screen.viewState
        id: searchLayer
        objectName: "searchLayer"
        anchors.fill: parent
        z: 2.3
        takesKeyboard: true
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.searchShown
        // The sheet covers the whole column, the filter bar included.
        sourceComponent: Item {
            readonly property alias searchView: searchView
            SearchDestinationView {
                id: searchView
                objectName: "searchDestinationView"
                anchors.fill: parent
                store: root.screen.cardStore.searchDestinationStore
                cardStore: root.screen.cardStore
                viewState: root.screen.viewState
                keyboardObserver: root.screen.keyboardObserver
                favouriteManager: root.screen.actions && root.screen.actions.favouriteManager
                                  ? root.screen.actions.favouriteManager : null
                onFavouriteSelected: index => {
                    if (root.screen.coordinator)
                        root.screen.coordinator.quickSelectFavouriteItemAt(index);
                }
                onClosed: root.screen.mapStore.reloadFavouriteAnnotations()
            }
        }
    }

    // ---- 10: trip details (z 2.4) ----------------------------------------------------------
    CardLayer {
        viewState: root.screen.viewState
        objectName: "tripDetailsLayer"
        anchors.fill: parent
        z: 2.4
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.tripDetailsShown
        sourceComponent: JourneyDetailsCardView {
            item: root.screen.cardStore.journeyDetailsItemHandle
            columnWidth: root.screen.cardWidth
            mapStore: root.screen.mapStore
            onCloseTapped: animated => {
                if (animated)
                    root.screen.closeTripDetails();
                else
                    root.screen.viewState.journeyDetailsCardPresented = false;
            }
            onStartGuidance: trip => {
                if (root.screen.coordinator)
                    root.screen.coordinator.presentTurnByTurnNavigation(trip);
            }
        }
    }

    // ---- 6 / 6b: stop card or parking card (z 2.5) -----------------------------------------
    CardLayer {
        id: stopLayer
        viewState: root.screen.viewState
        objectName: "stopCardLayer"
        anchors.fill: parent
        z: 2.5
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.stopCardShown
        sourceComponent: PointOfInterestDetailsCardView {
            store: root.screen.cardStore.pointOfInterestDetailsStore
            topPadding: root.screen.layout.availableTopSpace
            // The star follows the saved stops, not the stop's details: a saved stop shows its
            // star while its details load, and a change made elsewhere shows at once.
            isFavourited: {
                const details = root.screen.cardStore.pointOfInterestDetailsStore;
                const favourites = root.screen.actions ? root.screen.actions.favouriteManager : null;
                return !!details && !!favourites
                       && favourites.favouriteStopIds.indexOf(details.pointOfInterestId) >= 0;
            }
            onCloseRequested: root.screen.closeStopCard()
            onSwipedAway: root.screen.swipeStopCardAway()
            onRouteHereRequested: root.screen.routeFromStopCard()
            favouriteManager: root.screen.actions && root.screen.actions.favouriteManager
                              ? root.screen.actions.favouriteManager : null
            onFavouriteRequested: root.screen.act("favouriteStop")
        }
    }
    CardLayer {
        viewState: root.screen.viewState
        objectName: "parkingCardLayer"
        anchors.fill: parent
        z: 2.5
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.parkingCardShown
        sourceComponent: ParkingDetailsCardView {
            topPadding: root.screen.layout.availableTopSpace
            store: root.screen.cardStore.pOIParkingDetailsStore
            etaInfo: root.screen.actions && root.screen.actions.parkingDistanceInfo !== undefined
                     ? root.screen.actions.parkingDistanceInfo : null
            userLocationVisible: root.screen.mapStore.hasUserLocation
            onCloseTapped: root.screen.closeParkingCard()
            onSwipedAway: root.screen.swipeParkingCardAway()
            onEditTime: root.screen.act("openParkingTimePicker")
        }
    }

    // ---- 9: journey planner (z 2.5) --------------------------------------------------------
    CardLayer {
        viewState: root.screen.viewState
        id: plannerLayer
        objectName: "plannerLayer"
        anchors.fill: parent
        z: 2.5
        takesKeyboard: true
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.plannerShown
        sourceComponent: JourneySearchView {
            store: root.screen.cardStore.journeySearchStore
            columnWidth: root.screen.cardWidth
            // Cycling when the traveller's last map filter was cycling, every mode otherwise.
            searchType: root.screen.mapStore
                        && root.screen.mapStore.lastFilterActive === FilterPOIType.FilterPOIType.cycling
                        ? JourneySearchType.JourneySearchType.cycle : JourneySearchType.JourneySearchType.all
            // The traveller's favourites are offered in the planner's place search.
            favouriteManager: root.screen.actions && root.screen.actions.favouriteManager
                              ? root.screen.actions.favouriteManager : null
            cardStore: root.screen.cardStore
            viewState: root.screen.viewState
            keyboardObserver: root.screen.keyboardObserver
            onBackTapped: root.screen.closePlanner()
        }
    }

    // ---- 11: guidance (3), finding on map (4), dropped pin (5) -----------------------------
    CardLayer {
        viewState: root.screen.viewState
        objectName: "guidanceLayer"
        // Guidance has the whole window, also beside the card column.
        width: root.screen.width
        height: parent.height
        z: 3
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.overlay === CardGeometryLayout.GuidanceOverlay
        slides: false
        sourceComponent: TurnByTurnNavigationView {
            store: root.screen.cardStore.turnByTurnNavigationStore
            viewState: root.screen.cardStore.turnByTurnNavigationState
            cardWidth: root.screen.cardWidth > 0 ? root.screen.cardWidth : width
            onEndAction: isFinished => root.screen.actions.resetToHomeScreenFromTBT(isFinished)
        }
    }
    CardLayer {
        viewState: root.screen.viewState
        objectName: "findingOnMapLayer"
        anchors.fill: parent
        z: 4
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.overlay === CardGeometryLayout.FindingOnMapOverlay
        sourceComponent: FindingOnMapView {
            mapStore: root.screen.mapStore
            onBackTapped: root.screen.backFromFindingOnMap()
        }
    }
    CardLayer {
        viewState: root.screen.viewState
        id: pinLayer
        objectName: "pinOnMapLayer"
        anchors.fill: parent
        z: 5
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.overlay === CardGeometryLayout.PinOnMapOverlay
        // Only the card slides; the back button above it simply goes.
        movesWhole: false
        sourceComponent: Item {
            id: pin
            // The card keeps what it showed while it slides away.
            property bool cardShown: false
            Binding on cardShown {
                value: root.screen.layout.pinCardShown
                when: !pinLayer.leaving
                restoreMode: Binding.RestoreNone
            }

            MapCardBackButton {
                visible: !pinLayer.leaving
                onClicked: root.screen.backFromDroppedPin()
            }
            PinOnMapDestinationDetailView {
                objectName: "pinCard"
                mapStore: root.screen.mapStore
                visible: pin.cardShown
                anchors.fill: parent
                transform: Translate { y: pinLayer.slideOffset }
                cardStore: pinLayer.leaving ? null : root.screen.cardStore
                favouriteManager: root.screen.actions && root.screen.actions.favouriteManager
                                  ? root.screen.actions.favouriteManager : null
                searchForOrigin: !!root.screen.cardStore.journeySearchStore
                                 && root.screen.cardStore.journeySearchStore.searchResultFor
                                    === JourneySearchStore.SearchResultFor.from
                onRouteTapped: root.screen.act("routeSelectedPinOnMap")
                onFavouriteTapped: root.screen.act("favouritePinOnMap")
                onCloseTapped: root.screen.closePinCard()
            }
        }
    }

    // ---- 12: favourite editing (9), feedback (10) -------------------------------------------
    CardLayer {
        viewState: root.screen.viewState
        objectName: "editFavouriteLayer"
        anchors.fill: parent
        z: 9
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.sheet === CardGeometryLayout.EditFavouriteSheet
        // No place and no stop: nothing to edit, no card.
        sourceComponent: root.screen.actions && root.screen.actions.editFavouriteController
                         ? editFavouriteCard : null
        Component {
            id: editFavouriteCard
            EditFavouriteView {
                controller: root.screen.actions.editFavouriteController
                mapStore: root.screen.mapStore
                keyboardObserver: root.screen.keyboardObserver
            }
        }
    }
    CardLayer {
        viewState: root.screen.viewState
        objectName: "feedbackLayer"
        // The sheet dims the whole window, also beside the card column, and keeps its card at the
        // bottom of the column.
        width: root.screen.width
        height: parent.height
        z: 10
        covered: z < root.screen.columnFloor
        shown: root.screen.layout.sheet === CardGeometryLayout.FeedbackSheet
        sourceComponent: EndOfTripFeedbackView {
            cardWidth: root.screen.cardWidth > 0 ? root.screen.cardWidth : width
            feedbackStore: root.screen.actions ? root.screen.actions.feedbackStore : null
            keyboardObserver: root.screen.keyboardObserver
            onCloseTapped: root.screen.closeFeedback()
        }
    }

    // ---- 4, 5: the parking pickers (z 12) --------------------------------------------------
    // Each covers the whole window and takes its keys while it shows (the screen's keyFloor).
    CardLayer {
        viewState: root.screen.viewState
        id: timePickerLoader
        objectName: "timePickerLayer"
        // The pickers dim the whole window, also the map beside the card column, and keep their
        // sheet in the column.
        width: root.screen.width
        height: parent.height
        z: 12
        takesKeyboard: true
        covered: z < root.screen.columnFloor
        // Made when the picker opens and kept until it closes: the traveller's working choice
        // survives every change of the screen in between. It comes and goes in the default
        // animation, whoever writes its flags: the sheet moves while the backdrop fades.
        alwaysSlides: true
        defaultAnimation: true
        movesWhole: false
        shown: root.screen.layout.timePickerShown
        sourceComponent: ParkingTimePickerSlot {
            slideOffset: timePickerLoader.slideOffset
            cardWidth: root.screen.cardWidth > 0 ? root.screen.cardWidth : width
            state: root.screen.actions && root.screen.actions.parkingTimePickerState
                   ? root.screen.actions.parkingTimePickerState : null
            window: root.screen.mapStore.parkingTimeStore
            onDone: root.screen.closeTimePicker()
        }
    }
    CardLayer {
        id: sortPickerLoader
        viewState: root.screen.viewState
        objectName: "sortPickerLayer"
        width: root.screen.width
        height: parent.height
        z: 12
        takesKeyboard: true
        covered: z < root.screen.columnFloor
        // It comes up in the default animation, in which the sort bar opens it, the sheet moving
        // whole, its backdrop with it; its cancel and apply are plain writes, which take it away
        // at once.
        alwaysSlides: true
        defaultAnimation: true
        leavesAtOnce: true
        shown: root.screen.layout.sortPickerShown
        sourceComponent: ParkingSortPickerSlot {
            cardWidth: root.screen.cardWidth > 0 ? root.screen.cardWidth : width
            filter: root.screen.mapStore.filterParkingState
            onCancelled: root.screen.closeSortPicker()
            onApplied: sortType => root.screen.applySort(sortType)
        }
    }

    // ---- 2: settings panel (z 13) ----------------------------------------------------------
    CardLayer {
        viewState: root.screen.viewState
        objectName: "settingsLayer"
        anchors.fill: parent
        z: 13
        takesKeyboard: true
        covered: z < root.screen.columnFloor
        // The panel opens and closes in the default animation, whoever sets its flag.
        alwaysSlides: true
        defaultAnimation: true
        shown: root.screen.layout.settingsShown
        sourceComponent: SettingsPanelSlot {
            viewState: root.screen.actions && root.screen.actions.settingsViewState
                       ? root.screen.actions.settingsViewState : null
            onBack: root.screen.closeSettings()
        }
    }
}
