import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking

// The map screen's layers: the live map with everything that floats over it, in a fixed order.
// Which layer shows, and the free space above an open card, come from CardGeometryLayout; the
// layers send events and write flags of the view state, and the coordinator does the rest.
//
// From the bottom: map layer (map, or the loading-error panel, with the filter bar and the
// settings button), items on the map 0, dashboard 1, search result 2.2, destination search 2.3,
// trip details 2.4, stop card, parking card and planner 2.5, guidance 3, finding on map 4,
// dropped pin 5, favourite editing 9, feedback 10, pickers 12, settings 13. The layers from the
// search result up live in MapScreenCardLayers, which comes a moment after the screen (see there).
//
// In a window wider than 600 points the cards keep a narrow column at the left edge and the
// map, with its filter bar, fills the window beside and under it. closeTopmost() (the window's
// Escape) closes the topmost closable layer as its close button would. A card layer that closes
// slides down before it goes (CardLayer); guidance and the items on the map simply go.
Item {
    id: root

    required property CardPresentationStore cardStore
    required property CardPresentationViewState viewState
    property CardPresentationStateCoordinator coordinator: null
    // The screen's shared actions (navigation, favourite editing, guidance end), when offered.
    property QtObject actions: null
    // The live map; off for views that need only the cards.
    property bool showsMap: true
    // The on-screen keyboard's frame, handed to the search sheet, the planner, the feedback reasons
    // and the favourite card so they keep clear of it.
    property KeyboardObserver keyboardObserver: null
    // Carries the parking filter menu's Apply to the home card.
    required property parkingFilterPresenter parkingFilterPresenter

    readonly property MapStore mapStore: cardStore.mapStore
    readonly property alias layout: layout
    readonly property real cardWidth: layout.cardColumnWidth
    // The z of the topmost layer that takes the whole window and its keys while it shows (the
    // parking pickers 12, the end-of-trip rating 10, guidance 3), or 0; the dashboard's parking
    // filter side menu lies over the whole window, above every layer. It takes the keyboard as it
    // shows; every layer below it takes no key, no click and no place in the Tab chain, so Tab
    // stays in it.
    readonly property bool sideMenuOpen: dashboardLoader.item !== null && dashboardLoader.item.sideMenuOpen
    readonly property real keyFloor: sideMenuOpen ? Infinity
                                     : layout.timePickerShown || layout.sortPickerShown ? 12
                                     : layout.sheet === CardGeometryLayout.FeedbackSheet ? 10
                                     : layout.overlay === CardGeometryLayout.GuidanceOverlay ? 3 : 0
    // The same for the card column: the z of the topmost layer that covers the whole column while
    // it shows (the settings panel 13, the planner 2.5, the destination search 2.3), or keyFloor
    // when that is higher. Such a layer takes the keyboard as it shows (CardLayer.takesKeyboard);
    // the layers under it in the column take no key, no click and no place in the Tab chain.
    // Where the cards span the window the map, its controls and the filter bar lie under it too.
    readonly property real columnFloor: Math.max(keyFloor, layout.settingsShown ? 13
                                                            : layout.plannerShown ? 2.5
                                                            : layout.searchShown ? 2.3 : 0)
    readonly property real mapFloor: layout.mapCardColumnWidth > 0 ? keyFloor : columnFloor

    // The screen takes the keyboard when it comes up, so Tab works before any click, and again
    // when the last layer that took it goes. Escape is the window's: it calls closeTopmost().
    focus: true
    Component.onCompleted: forceActiveFocus()
    onColumnFloorChanged: if (columnFloor === 0) forceActiveFocus()

    CardGeometryLayout {
        id: layout
        viewState: root.viewState
        cardStore: root.cardStore
        screenWidth: root.width
        screenHeight: root.height
        onLayoutChanged: if (mapLoader.item) mapLoader.item.hostUpdated()
    }

    function act(name) {
        if (root.actions && typeof root.actions[name] === "function") {
            root.actions[name]();
            return true;
        }
        return false;
    }

    // ---- close actions, shared by the close buttons, the swipes and Escape -------------------
    // The cards' own close and back controls close inside the card animation, so their layers
    // slide away; the favourite card's outcomes do not, nor do the back controls of a search
    // result, the back and close controls of a dropped pin, the choose-on-map card's back and the
    // end-of-trip feedback's close, which show the screen they return to at once.
    function animated(change) { root.viewState.animateCards(change); }
    function closeStopCard() {
        animated(() => {
            root.act("resetToShowDashboard");
            root.viewState.pointOfInterestDetailsCardPresented = false;
        });
    }
    // Route here: the planner opens with the stop as one end, and the stop card slides away in
    // the card animation (closed as it goes, not by its close action).
    function routeFromStopCard() {
        animated(() => {
            root.act("routeToSelectedStop");
            root.viewState.pointOfInterestDetailsCardPresented = false;
        });
    }
    function closeParkingCard() {
        animated(() => {
            root.viewState.pOIParkingDetailsCardPresented = false;
        });
    }
    // A swipe down closes a stop or parking card as its container does: the card's close action
    // first, then its flag inside the default animation.
    function swipeStopCardAway() {
        root.act("resetToShowDashboard");
        root.viewState.animateDefault(() => { root.viewState.pointOfInterestDetailsCardPresented = false; });
    }
    function swipeParkingCardAway() {
        root.viewState.animateDefault(() => { root.viewState.pOIParkingDetailsCardPresented = false; });
    }
    // Escape leaves the search as its back button does, add-favourite mode included.
    function closeSearch() {
        animated(() => {
            const search = cardLayers.item ? cardLayers.item.searchLayer.item : null;
            if (search)
                search.searchView.controller.back();
            else
                root.viewState.searchDestinationViewPresented = false;
        });
    }
    function closeSearchResult() {
        // The card takes itself down, then lets go of the place and its pins.
        animated(() => {
            root.viewState.selectedSearchResultCardPresented = false;
            root.act("closeSearchResult");
        });
    }
    function backFromSearchResult() { root.act("backFromSearchResult"); }
    // The planner's flag goes first, in the card animation; then the map shows the saved places
    // again and goes back to the traveller.
    function closePlanner() {
        animated(() => { root.viewState.journeySearchViewPresented = false; });
        root.mapStore.reloadFavouriteAnnotations();
        root.mapStore.repositionWithUsersLocation();
    }
    function closeTripDetails() { animated(() => { root.viewState.journeyDetailsCardPresented = false; }); }
    // The dropped-pin layer goes before its place is let go, so it never shows an empty card.
    function closePinCard() {
        // The card's close control goes back where the pin came from.
        root.viewState.pinOnMapDetailInfoCardPresented = false;
        root.act("backFromPinOnMapCard");
    }
    function backFromDroppedPin() {
        root.viewState.pinOnMapDetailInfoCardPresented = false;
        root.act("backFromDroppedPin");
    }
    function backFromFindingOnMap() { root.act("backToDestinationOrJourneySearch"); }
    function backFromItemsOnMap() { animated(() => root.act("backToDestinationOrJourneySearch")); }
    function closeEditing() { root.act("discardEditingItem"); }
    function closeFeedback() { root.act("dismissEndOfTripFeedback"); }
    // The parking pickers close by plain writes: the time picker's layer moves down in the default
    // animation of its own, the sort sheet's goes at once.
    function closeTimePicker() { root.act("parkingTimePickerDone"); }
    function closeSortPicker() { root.act("sortPickerCancel"); }
    function applySort(sortType) { root.actions.sortPickerApply(sortType); }
    function closeSettings() { root.viewState.isSettingPresented = false; }

    function closeTopmost() {
        switch (layout.topmostClosable) {
        case CardGeometryLayout.Settings: closeSettings(); return true;
        case CardGeometryLayout.SortPicker: closeSortPicker(); return true;
        case CardGeometryLayout.TimePicker: closeTimePicker(); return true;
        case CardGeometryLayout.Feedback: closeFeedback(); return true;
        case CardGeometryLayout.EditFavourite: closeEditing(); return true;
        case CardGeometryLayout.PinOnMap: closePinCard(); return true;
        case CardGeometryLayout.FindingOnMap: backFromFindingOnMap(); return true;
        case CardGeometryLayout.ItemsOnMap: backFromItemsOnMap(); return true;
        case CardGeometryLayout.StopCard:
            // A focused departure (its run's timetable) goes first, whatever has the keyboard.
            const stopCard = cardLayers.item ? cardLayers.item.stopLayer.item : null;
            if (!(stopCard && stopCard.closeFocusedDeparture()))
                closeStopCard();
            return true;
        case CardGeometryLayout.ParkingCard: closeParkingCard(); return true;
        case CardGeometryLayout.Planner:
            // The planner's own open sheet goes first.
            const planner = cardLayers.item ? cardLayers.item.plannerLayer.item : null;
            if (!(planner && planner.closeTopmostSheet()))
                closePlanner();
            return true;
        case CardGeometryLayout.TripDetails: closeTripDetails(); return true;
        case CardGeometryLayout.Search: closeSearch(); return true;
        case CardGeometryLayout.SearchResult: closeSearchResult(); return true;
        }
        return false;
    }

    // ---- 1: the map layer ----------------------------------------------------------------------
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.mapAreaBackground
    }
    Loader {
        id: mapLoader
        anchors.fill: parent
        enabled: root.mapFloor === 0
        active: root.showsMap && !layout.mapLoadingErrorShown
        sourceComponent: OrvelMapView {
            store: root.mapStore
            viewState: root.viewState
            availableTopSpace: layout.mapAvailableTopSpace
            cardColumnWidth: layout.mapCardColumnWidth
            onRegionChanging: if (dashboardLoader.item) dashboardLoader.item.collapse()
        }
    }
    Loader {
        objectName: "mapLoadingError"
        anchors.fill: parent
        enabled: root.mapFloor === 0
        active: layout.mapLoadingErrorShown
        sourceComponent: MapLoadingErrorView {
            cardColumnWidth: layout.mapCardColumnWidth
            onRetry: layout.clearMapLoadingError()
        }
    }

    // The filter group: the filter bar over the settings button, only while no detail card shows.
    // It belongs to the map: beside a card column it takes the width its chips need, up to the
    // window's; where the cards span the window it keeps to their width and scrolls. Beside a
    // column it also steps aside while a layer that covers it where the cards span the window
    // covers the column: the settings panel, the destination search, the planner or guidance. The
    // pickers dim the whole window, the bar with the map.
    Item {
        objectName: "filterGroup"
        readonly property bool besideColumn: layout.mapCardColumnWidth > 0
        // What covers the bar where the cards span the window covers it beside a column too.
        readonly property bool columnCovered: layout.settingsShown || layout.searchShown
                                              || layout.plannerShown
                                              || layout.overlay === CardGeometryLayout.GuidanceOverlay
        visible: layout.filterGroupShown && !(besideColumn && columnCovered)
        enabled: root.mapFloor === 0
        width: besideColumn ? root.width : column.width
        height: filterBar.height + 44

        // First in the tree, so Tab reaches it before the chips to its right; the bar is drawn
        // over it (z).
        SettingsButton {
            visible: !root.viewState.isSettingPresented
            y: filterBar.marginTop
            onClicked: root.viewState.isSettingPresented = true
        }
        FilterPOIView {
            id: filterBar
            objectName: "filterBar"
            x: 60
            leadingPadding: x
            width: parent.besideColumn ? Math.min(implicitWidth, parent.width - 60) : parent.width - 60
            height: implicitHeight
            // Chips are sized for the card column, as in a window as narrow as the column.
            barWidth: column.width
            store: root.mapStore
            z: 0.1
            // Closes the detail card that does not belong to the new filter: every change while the
            // bar is on screen, and the current filter whenever it comes back on screen.
            readonly property bool onScreen: layout.filterGroupShown
            onOnScreenChanged: if (onScreen) closeForeignCard()
            Connections {
                target: root.mapStore
                enabled: layout.filterGroupShown
                function onFilterActiveChanged() { filterBar.closeForeignCard(); }
            }
            function closeForeignCard() {
                const filter = root.mapStore.filterActive;
                if (filter === FilterPOIType.FilterPOIType.public_transport) {
                    root.viewState.pOIParkingDetailsCardPresented = false;
                } else if (filter === FilterPOIType.FilterPOIType.parking) {
                    root.viewState.pointOfInterestDetailsCardPresented = false;
                } else {
                    root.viewState.pOIParkingDetailsCardPresented = false;
                    root.viewState.pointOfInterestDetailsCardPresented = false;
                }
            }
        }
    }

    // Everything else lives in the card column.
    Item {
        id: column
        objectName: "cardColumn"
        width: layout.cardColumnWidth
        height: root.height

        // ---- 11.4: items on the map (z 0) ------------------------------------------------------
        CardLayer {
            viewState: root.viewState
            objectName: "itemsOnMapLayer"
            anchors.fill: parent
            covered: root.columnFloor > 0
            shown: layout.overlay === CardGeometryLayout.ItemsOnMapOverlay
            slides: false
            sourceComponent: Item {
                MapCardBackButton {
                    onClicked: root.backFromItemsOnMap()
                }
                // With no card in the column the controls keep to the map's trailing corner.
                MapOverlayControlsView {
                    objectName: "itemsOnMapControls"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 40
                    width: root.width
                    height: root.mapStore.hasUserLocation ? 120 : 60
                    store: root.mapStore
                }
            }
        }

        // ---- 3: dashboard (z 1) ----------------------------------------------------------------
        CardLayer {
            viewState: root.viewState
            id: dashboardLoader
            objectName: "dashboardLayer"
            anchors.fill: parent
            covered: z < root.columnFloor
            z: 1
            shown: layout.dashboardShown
            sourceComponent: DashboardSlot {
                minVisibleHeight: layout.minDashboardVisibleHeight
                mapStore: root.mapStore
                viewState: root.viewState
                parkingFilterPresenter: root.parkingFilterPresenter
                coordinator: root.coordinator
                actions: root.actions
                selectedResultName: root.cardStore.selectedSearchResultName
            }
        }

        // ---- search result (z 2.2) up to settings (z 13) -----------------------------------------
        // The first screen shows none of these layers: their file and the types of their cards
        // load on the QML loader thread while the screen's first frames are drawn, instead of
        // holding up the window's first load. A flag set before they are in shows its layer as
        // soon as they are (CardLayer starts shown).
        Loader {
            id: cardLayers
            objectName: "cardLayers"
            anchors.fill: parent
            z: 2
            asynchronous: true
            Component.onCompleted: setSource(Qt.resolvedUrl("MapScreenCardLayers.qml"), { screen: root })
        }
    }
}
