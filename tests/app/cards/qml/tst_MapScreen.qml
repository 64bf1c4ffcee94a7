import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.MapScreenTest

// The map screen's stacking and visibility for the card flags, the free space above an open card,
// Escape, and the close paths that must take their layer down.
TestCase {
    id: test
    name: "MapScreen"
    width: 430
    height: 844
    visible: true
    when: windowShown

    readonly property var support: MapScreenTestSupport
    readonly property var vs: MapScreenTestSupport.viewState
    readonly property var map: MapScreenTestSupport.mapStore

    Component {
        id: screenComponent
        MapPresentationView {
            width: 430
            height: 844
            cardStore: MapScreenTestSupport.cardStore
            viewState: MapScreenTestSupport.viewState
            showsMap: false
        }
    }

    function init() {
        // Back to the dashboard with nothing else open.
        const flags = ["pointOfInterestDetailsCardPresented", "pOIParkingDetailsCardPresented",
                       "searchDestinationViewPresented", "selectedSearchResultCardPresented",
                       "journeySearchViewPresented", "journeyDetailsCardPresented", "mapLoadingErrorPresented",
                       "turnbyTurnNavigationPresented", "endOfTripFeedbackPresented", "pickerDateTimePresented",
                       "findingOnMapPresented", "pinOnMapDetailInfoCardPresented", "searchItemsOnMapPresented",
                       "editFavoutiteItemCardPresented", "isSettingPresented", "isParkingTimePickerPresented",
                       "showSortByParkingTimePickerPresented"];
        for (const f of flags)
            vs[f] = false;
        vs.dashboardCardPresented = true;
        support.clearCards();
        map.filterActive = FilterPOIType.FilterPOIType.public_transport;
    }

    function layerOf(screen, name) {
        const item = findChild(screen, name);
        verify(item !== null, "layer " + name);
        return item;
    }

    function shown(screen) {
        const names = ["dashboardLayer", "stopCardLayer", "parkingCardLayer", "searchLayer", "searchResultLayer",
                       "plannerLayer", "tripDetailsLayer", "guidanceLayer", "findingOnMapLayer", "pinOnMapLayer",
                       "itemsOnMapLayer", "editFavouriteLayer", "feedbackLayer", "timePickerLayer", "sortPickerLayer",
                       "settingsLayer", "mapLoadingError"];
        return names.filter(n => layerOf(screen, n).active);
    }

    function makeScreen() {
        const screen = createTemporaryObject(screenComponent, test);
        verify(screen !== null);
        tryVerify(() => screen.layers !== null);
        return screen;
    }

    // Each case sets up flags and stores, then names exactly the layers that show.
    function test_stacking_data() {
        return [
            { tag: "dashboard alone", setup: () => {}, layers: ["dashboardLayer"] },
            { tag: "stop card stays over the dashboard",
              setup: () => support.showStop(true), layers: ["dashboardLayer", "stopCardLayer"] },
            { tag: "stop card whose stop is no longer selected closes",
              setup: () => support.showStop(false), layers: ["dashboardLayer"],
              check: () => compare(vs.pointOfInterestDetailsCardPresented, false) },
            { tag: "parking card removes the dashboard",
              setup: () => support.showParking(true), layers: ["parkingCardLayer"] },
            { tag: "stop card wins over the parking card and hides the cards above",
              setup: () => { support.showStop(true); support.showParking(true); support.makeJourneySearch();
                             vs.journeySearchViewPresented = true; vs.endOfTripFeedbackPresented = true; },
              layers: ["stopCardLayer"] },
            { tag: "favourite editing hides the stop card but not the parking card",
              setup: () => { support.showStop(true); support.showParking(true); vs.editFavoutiteItemCardPresented = true; },
              layers: ["parkingCardLayer"] },
            { tag: "trip details hide search, result and planner",
              setup: () => { support.showTrip(); support.pickPlace("Pier"); vs.selectedSearchResultCardPresented = true;
                             support.makeJourneySearch(); vs.journeySearchViewPresented = true; },
              layers: ["dashboardLayer", "tripDetailsLayer"] },
            { tag: "parking filter keeps the dashboard under a result card",
              setup: () => { map.filterActive = FilterPOIType.FilterPOIType.parking; vs.dashboardCardPresented = false;
                             support.pickPlace("Pier"); vs.selectedSearchResultCardPresented = true; },
              layers: ["dashboardLayer", "searchResultLayer"] },
            { tag: "without the parking filter the result card stands alone",
              setup: () => { vs.dashboardCardPresented = false; support.pickPlace("Pier");
                             vs.selectedSearchResultCardPresented = true; },
              layers: ["searchResultLayer"] },
            { tag: "guidance flag without its store shows nothing, not the card behind it",
              setup: () => { vs.dashboardCardPresented = false; vs.turnbyTurnNavigationPresented = true;
                             vs.findingOnMapPresented = true; },
              layers: [] },
            { tag: "editing wins over feedback",
              setup: () => { vs.editFavoutiteItemCardPresented = true; vs.endOfTripFeedbackPresented = true; },
              layers: ["dashboardLayer", "editFavouriteLayer"] },
            { tag: "pickers and settings stack over the cards",
              setup: () => { support.showStop(true); vs.pickerDateTimePresented = true;
                             vs.showSortByParkingTimePickerPresented = true; vs.isSettingPresented = true; },
              layers: ["dashboardLayer", "stopCardLayer", "timePickerLayer", "sortPickerLayer", "settingsLayer"] },
            { tag: "loading error replaces the map layer only",
              setup: () => { vs.mapLoadingErrorPresented = true; },
              layers: ["dashboardLayer", "mapLoadingError"] }
        ];
    }

    function test_stacking(data) {
        const screen = makeScreen();
        data.setup();
        compare(shown(screen).sort(), data.layers.slice().sort());
        if (data.check)
            data.check();
    }

    function test_zOrder() {
        const screen = makeScreen();
        const z = n => layerOf(screen, n).z;
        verify(z("dashboardLayer") < z("searchResultLayer"));
        verify(z("searchResultLayer") < z("searchLayer"));
        verify(z("searchLayer") < z("tripDetailsLayer"));
        verify(z("tripDetailsLayer") < z("stopCardLayer"));
        compare(z("stopCardLayer"), z("plannerLayer"));
        verify(z("stopCardLayer") < z("guidanceLayer"));
        verify(z("guidanceLayer") < z("findingOnMapLayer"));
        verify(z("findingOnMapLayer") < z("pinOnMapLayer"));
        verify(z("pinOnMapLayer") < z("editFavouriteLayer"));
        verify(z("editFavouriteLayer") < z("feedbackLayer"));
        verify(z("feedbackLayer") < z("timePickerLayer"));
        // The sort picker is declared after the time picker: equal z, drawn above it.
        compare(z("timePickerLayer"), z("sortPickerLayer"));
        verify(z("sortPickerLayer") < z("settingsLayer"));
    }

    function test_filterGroupFollowsDetailCards() {
        const screen = makeScreen();
        const group = findChild(screen, "filterGroup");
        verify(group.visible);
        support.showStop(true);
        verify(!group.visible);
        vs.pointOfInterestDetailsCardPresented = false;
        verify(group.visible);
        vs.mapLoadingErrorPresented = true;
        verify(!group.visible);
    }

    function test_filterChangeClosesTheOtherDetailCard() {
        const screen = makeScreen();
        support.showParking(true);
        vs.pointOfInterestDetailsCardPresented = true; // set by hand, without its store
        // The bar is hidden under the parking card; once the card is closed it delivers the filter.
        vs.pOIParkingDetailsCardPresented = false;
        compare(vs.pointOfInterestDetailsCardPresented, true);
        map.filterActive = FilterPOIType.FilterPOIType.cycling;
        compare(vs.pointOfInterestDetailsCardPresented, false);
        compare(vs.pOIParkingDetailsCardPresented, false);
    }

    function test_availableTopSpace() {
        const screen = makeScreen();
        compare(screen.layers.layout.availableTopSpace, 594);
        support.showStop(true);
        fuzzyCompare(screen.layers.layout.availableTopSpace, 253.2, 1e-9);
        vs.pointOfInterestDetailsCardPresented = false;
        support.showTrip();
        compare(screen.layers.layout.availableTopSpace, 633);
    }

    function test_escapeClosesTheTopmostCard() {
        const screen = makeScreen();
        support.showStop(true);
        vs.isSettingPresented = true;
        screen.layers.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        compare(vs.isSettingPresented, false);
        compare(vs.pointOfInterestDetailsCardPresented, true);
        keyClick(Qt.Key_Escape);
        compare(vs.pointOfInterestDetailsCardPresented, false);
        compare(shown(screen), ["dashboardLayer"]);
    }

    function test_tabReachesTheSettingsButtonAndSpacePressesIt() {
        const screen = makeScreen();
        screen.layers.forceActiveFocus();
        let focused = null;
        for (let i = 0; i < 12 && !(focused && focused.objectName === "settingsButton"); ++i) {
            keyClick(Qt.Key_Tab);
            focused = test.Window.activeFocusItem;
        }
        compare(focused.objectName, "settingsButton");
        const ring = Array.from(focused.children).find(c => c.border !== undefined && c.border.width === 2);
        verify(ring.visible);
        keyClick(Qt.Key_Space);
        compare(vs.isSettingPresented, true);
    }

    function test_closingTheDroppedPinCardClosesItsLayer() {
        const screen = makeScreen();
        support.pickPlace("Dropped pin");
        vs.dashboardCardPresented = false;
        vs.pinOnMapDetailInfoCardPresented = true;
        const pinLayer = layerOf(screen, "pinOnMapLayer");
        verify(pinLayer.active);
        const card = findChild(pinLayer.item, "pinCard");
        verify(card.visible);
        mouseClick(findChild(card, "closeButton"));
        compare(vs.pinOnMapDetailInfoCardPresented, false);
        verify(!pinLayer.active);
    }

    function test_timePickerKeepsItsWorkingChoiceWhileOpen() {
        const screen = makeScreen();
        vs.isParkingTimePickerPresented = true;
        const pickerLayer = layerOf(screen, "timePickerLayer");
        const picker = pickerLayer.item;
        mouseClick(findChild(picker, "selection_1"));
        compare(picker.selection, 1);
        // Other state of the screen changes while the picker is open.
        support.showStop(true);
        vs.dashboardCardPresented = false;
        vs.pickerDateTimePresented = true;
        map.filterActive = FilterPOIType.FilterPOIType.parking;
        compare(pickerLayer.item, picker);
        compare(picker.selection, 1);
        mouseClick(findChild(picker, "doneButton"));
        compare(vs.isParkingTimePickerPresented, false);
        compare(vs.pickerDateTimePresented, false);
    }

    function test_sortPickerAppliesAndCancels() {
        const screen = makeScreen();
        const filter = map.filterParkingState;
        filter.isSortBy = 1; // price
        vs.showSortByParkingTimePickerPresented = true;
        let picker = layerOf(screen, "sortPickerLayer").item;
        mouseClick(findChild(picker, "sort_parking_distance"));
        mouseClick(findChild(picker, "cancelButton"));
        compare(filter.isSortBy, 1);
        compare(vs.showSortByParkingTimePickerPresented, false);
        vs.showSortByParkingTimePickerPresented = true;
        picker = layerOf(screen, "sortPickerLayer").item;
        mouseClick(findChild(picker, "sort_parking_distance"));
        mouseClick(findChild(picker, "applyButton"));
        compare(map.filterParkingState.isSortBy, 0);
        compare(vs.showSortByParkingTimePickerPresented, false);
    }

    function test_wideWindowKeepsCardsInAColumn() {
        const screen = makeScreen();
        const column = findChild(screen, "cardColumn");
        compare(column.width, 430);
        screen.width = 1280;
        compare(column.width, 480);
        compare(screen.layers.layout.mapCardColumnWidth, 480);
        screen.width = 600;
        compare(column.width, 600);
        compare(screen.layers.layout.mapCardColumnWidth, 0);
    }
}
