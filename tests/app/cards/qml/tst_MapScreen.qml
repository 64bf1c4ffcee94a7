import QtQuick
import QtTest
import "../../../support/LineSpacing.js" as LineSpacing
import "../../../support/FocusRings.js" as FocusRings
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking
import Orvel.MapScreenTest

// The map screen's stacking and visibility for the card flags, the free space above an open card,
// Escape, the close paths that must take their layer down, the way closed layers leave, which
// screen action each back and close control runs, and the filter bar in a wide window.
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
            coordinator: MapScreenTestSupport.coordinator
            actions: MapScreenTestSupport.actions
            showsMap: false
        }
    }

    // The window's Escape, as the app's window has it, over the screen the test made.
    WindowEscape {
        id: windowKeys
        anchors.fill: parent
        closeTopmost: () => Array.from(windowKeys.children).some(screen => screen.layers
                                                                 && screen.layers.closeTopmost())
    }

    // Stands in for the screen's actions and records which of them the controls run.
    Component {
        id: recordingActions
        QtObject {
            property var calls: []
            // Each call is marked when it runs inside the card animation.
            function record(name) {
                calls.push(name + (MapScreenTestSupport.viewState.isInCardAnimation() ? " (animated)" : ""));
            }
            function backFromSearchResult() { record("backFromSearchResult"); }
            function closeSearchResult() { record("closeSearchResult"); }
            function backFromDroppedPin() { record("backFromDroppedPin"); }
            function backFromPinOnMapCard() { record("backFromPinOnMapCard"); }
            function backToDestinationOrJourneySearch() { record("backToDestinationOrJourneySearch"); }
            function dismissEndOfTripFeedback() { record("dismissEndOfTripFeedback"); }
            property QtObject feedbackStore: null
        }
    }

    function init() {
        Theme.appearanceOverride = "";
        // Back to the dashboard with nothing else open.
        const flags = ["pointOfInterestDetailsCardPresented", "pOIParkingDetailsCardPresented",
                       "searchDestinationViewPresented", "selectedSearchResultCardPresented",
                       "journeySearchViewPresented", "journeyDetailsCardPresented",
                       "mapLoadingErrorPresented", "turnbyTurnNavigationPresented",
                       "endOfTripFeedbackPresented", "pickerDateTimePresented", "findingOnMapPresented",
                       "pinOnMapDetailInfoCardPresented", "searchItemsOnMapPresented",
                       "editFavoutiteItemCardPresented", "isSettingPresented", "isParkingTimePickerPresented",
                       "showSortByParkingTimePickerPresented"];
        for (const f of flags)
            vs[f] = false;
        vs.dashboardCardPresented = true;
        support.clearCards();
        map.filterActive = FilterPOIType.FilterPOIType.public_transport;
    }

    // Whether `item` lies in `ancestor` (or is it).
    function inside(item, ancestor) {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true;
        }
        return false;
    }

    function layerOf(screen, name) {
        const item = findChild(screen, name);
        verify(item !== null, "layer " + name);
        return item;
    }

    readonly property var layerNames: ["dashboardLayer", "stopCardLayer", "parkingCardLayer", "searchLayer",
        "searchResultLayer", "plannerLayer", "tripDetailsLayer", "guidanceLayer", "findingOnMapLayer",
        "pinOnMapLayer", "itemsOnMapLayer", "editFavouriteLayer", "feedbackLayer", "timePickerLayer",
        "sortPickerLayer", "settingsLayer"]

    // The layers the stack shows now (a closed layer may still be sliding away).
    function shown(screen) {
        const names = layerNames.filter(n => layerOf(screen, n).shown);
        if (layerOf(screen, "mapLoadingError").active)
            names.push("mapLoadingError");
        return names;
    }

    // Waits until every closed layer has slid away and been removed.
    function waitForLeavingLayers(screen) {
        tryVerify(() => layerNames.every(n => layerOf(screen, n).active === layerOf(screen, n).shown), 5000,
                  "closed layers are removed");
    }

    // Waits until `item` no longer moves in the window (a sheet sliding in). Its place counts
    // only once it and the rows and columns holding it are laid out: a new item is placed when
    // the next frame is prepared, and until then it stands still where it was made.
    function waitUntilStill(item) {
        const laidOut = () => {
            for (let it = item; it; it = it.parent) {
                if (isPolishScheduled(it))
                    return false;
            }
            return true;
        };
        let last = NaN;
        tryVerify(() => {
            if (!laidOut())
                return false;
            const y = item.mapToItem(null, 0, 0).y;
            const still = y === last;
            last = y;
            return still;
        }, 5000, "the item has come to rest");
    }

    function makeScreenWith(actions) {
        const screen = createTemporaryObject(screenComponent, windowKeys, { actions: actions });
        verify(screen !== null);
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        return screen;
    }

    function makeScreen() {
        const screen = createTemporaryObject(screenComponent, windowKeys);
        verify(screen !== null);
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        return screen;
    }

    // Cards opened while the screen comes up, before its card layers are in, show once they are,
    // in their place in the stack, and close as any other.
    function test_cardsOpenedBeforeTheirLayersAreInShow() {
        const screen = createTemporaryObject(screenComponent, windowKeys,
                                             { actions: createTemporaryObject(recordingActions, test) });
        verify(screen !== null);
        tryVerify(() => screen.layers !== null);
        support.showStop(true);
        vs.isSettingPresented = true;
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        compare(shown(screen).sort(), ["dashboardLayer", "settingsLayer", "stopCardLayer"]);
        verify(layerOf(screen, "stopCardLayer").item !== null);
        verify(layerOf(screen, "settingsLayer").item !== null);
        screen.layers.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        compare(vs.isSettingPresented, false);
        keyClick(Qt.Key_Escape);
        compare(vs.pointOfInterestDetailsCardPresented, false);
        waitForLeavingLayers(screen);
        compare(shown(screen), ["dashboardLayer"]);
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
              setup: () => { support.showStop(true); support.showParking(true);
                             vs.editFavoutiteItemCardPresented = true; },
              layers: ["parkingCardLayer"] },
            { tag: "trip details hide search, result and planner",
              setup: () => { support.showTrip(); support.pickPlace("Pier");
                             vs.selectedSearchResultCardPresented = true; support.makeJourneySearch();
                             vs.journeySearchViewPresented = true; },
              layers: ["dashboardLayer", "tripDetailsLayer"] },
            { tag: "parking filter keeps the dashboard under a result card",
              setup: () => { map.filterActive = FilterPOIType.FilterPOIType.parking;
                             vs.dashboardCardPresented = false; support.pickPlace("Pier");
                             vs.selectedSearchResultCardPresented = true; },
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
              setup: () => { vs.editFavoutiteItemCardPresented = true;
                             vs.endOfTripFeedbackPresented = true; },
              layers: ["dashboardLayer", "editFavouriteLayer"] },
            { tag: "pickers and settings stack over the cards",
              setup: () => { support.showStop(true); vs.pickerDateTimePresented = true;
                             vs.showSortByParkingTimePickerPresented = true; vs.isSettingPresented = true; },
              layers: ["dashboardLayer", "stopCardLayer", "timePickerLayer", "sortPickerLayer",
                       "settingsLayer"] },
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
        waitForLeavingLayers(screen);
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

    // A stop or parking card closes when dragged down by its body (the parking card's scrolling
    // content fills it): the press, the moves and the release go through the window as a
    // pointer's would. The closing swipe takes the card down in the default animation, twice over.
    function test_detailCardsCloseByADownwardDrag_data() {
        return [
            { tag: "stop card", layer: "stopCardLayer", body: "stopNormalContent",
              flag: "pointOfInterestDetailsCardPresented", open: () => support.showStop(true) },
            { tag: "parking card", layer: "parkingCardLayer", body: "parkingCardScroll",
              flag: "pOIParkingDetailsCardPresented", open: () => support.showParking(true) },
        ];
    }
    function test_detailCardsCloseByADownwardDrag(data) {
        const screen = makeScreen();
        const layer = layerOf(screen, data.layer);
        for (const round of ["first", "second"]) {
            data.open();
            tryVerify(() => layer.item !== null && !layer.leaving, 5000, round + ": the card is built");
            const body = findChild(layer.item, data.body);
            verify(body !== null);
            waitUntilStill(body);
            const start = body.mapToItem(test, body.width / 2, 160);
            const reach = test.height - start.y - 10;
            verify(reach > 150, "room to drag down: " + reach);
            mousePress(test, start.x, start.y);
            for (let i = 1; i <= 10; ++i)
                mouseMove(test, start.x, start.y + reach * i / 10);
            mouseRelease(test, start.x, start.y + reach);
            tryCompare(vs, data.flag, false, 5000);
            verify(layer.leaving, round + ": the card moves away");
            compare([layer.motionDuration, layer.motionEasing],
                    [Defaults.animationDuration, Defaults.animationEasing],
                    round + ": in the default animation");
            tryVerify(() => !layer.active, 5000, round + ": then it is removed");
            support.runPending();
        }
    }

    // The detail cards keep what they hold to their 20-point top corners, in either look: outside
    // the curve, at both top corners, the window shows what lies under the card, with no ground or
    // shadow of the card's own; just inside it, the card's header.
    function test_stopCardsTopCornersFollowTheCard_data() {
        return [{ tag: "light", look: "light" }, { tag: "dark", look: "dark" }];
    }
    function test_stopCardsTopCornersFollowTheCard(data) {
        topCornersFollowTheCard(data.look, "stopCardLayer", "stopHeader", () => support.showStop(true));
    }
    function test_parkingCardsTopCornersFollowTheCard_data() {
        return [{ tag: "light", look: "light" }, { tag: "dark", look: "dark" }];
    }
    function test_parkingCardsTopCornersFollowTheCard(data) {
        topCornersFollowTheCard(data.look, "parkingCardLayer", "parkingHeader", () => support.showParking(true));
    }
    function topCornersFollowTheCard(look, layerName, headerName, open) {
        Theme.appearanceOverride = look;
        let screen = null;
        try {
            screen = makeScreen();
            open();
            topCornersShowWhatLiesUnder(screen, layerName, headerName);
        } finally {
            // The screen goes before the look changes back: it is not drawn again in the other.
            if (screen)
                screen.destroy();
            wait(0);
            Theme.appearanceOverride = "light";
        }
    }
    // The check itself, in a function of its own: Qt 6.4's engine can crash collecting garbage in a
    // compiled function that writes a property whose change runs bindings (the look above) and
    // then enters a block whose constants a closure captures.
    function topCornersShowWhatLiesUnder(screen, layerName, headerName) {
        const layer = layerOf(screen, layerName);
        tryVerify(() => layer.item !== null, 5000, "the card is built");
        const card = findChild(layer.item, "expandableCard");
        waitUntilStill(card);
        waitForRendering(screen);
        const image = grabImage(screen);
        const top = card.mapToItem(screen, 0, 0);
        // The first row of pixels the card covers whole.
        const row = Math.ceil(top.y);
        const same = (a, b) => Math.abs(a.r - b.r) <= 2 / 255 && Math.abs(a.g - b.g) <= 2 / 255
                               && Math.abs(a.b - b.b) <= 2 / 255;
        // Points outside a 20-point curve, and one inside it, from the corner inwards.
        const outside = [[0, 0], [1, 1], [4, 4], [1, 6], [6, 1], [3, 5]];
        const header = findChild(layer.item, headerName);
        const ground = findChild(header, "headerGround").children[0].color;
        for (const side of ["left", "right"]) {
            const xAt = dx => Math.round(side === "left" ? top.x + dx : top.x + card.width - 1 - dx);
            // What lies under the card, well above its top and any shadow.
            const under = image.pixel(xAt(4), row - 10);
            for (let i = 0; i < outside.length; ++i) {
                const dx = outside[i][0], dy = outside[i][1];
                const pixel = image.pixel(xAt(dx), row + dy);
                verify(same(pixel, under), side + " corner, " + dx + "," + dy + ": " + pixel
                       + " is not what lies under the card, " + under);
            }
            verify(same(image.pixel(xAt(10), row + 10), ground),
                   side + " corner: the header's ground inside the curve");
        }
    }

    // Every card's back button: a 40-point circle 17.5 in from the window's leading edge (the
    // centre of the 43 by 40 frame the chevron's trailing padding makes), its top 2 above the
    // window's top clearance.
    function test_backButtonsStandInTheirPlace_data() {
        return [
            { tag: "stop card", layer: "stopCardLayer", open: () => support.showStop(true) },
            { tag: "parking card", layer: "parkingCardLayer", open: () => support.showParking(true) },
        ];
    }
    function test_backButtonsStandInTheirPlace(data) {
        const screen = makeScreen();
        data.open();
        const layer = layerOf(screen, data.layer);
        tryVerify(() => layer.item !== null, 5000, "the card is built");
        const circle = findChild(layer.item, "backButton");
        verify(circle !== null);
        waitUntilStill(circle);
        const at = circle.mapToItem(screen, 0, 0);
        compare([at.x, at.y, circle.width, circle.height], [17.5, Defaults.topEdgeClearance - 2, 40, 40]);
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
        waitForLeavingLayers(screen);
    }

    // Escape is the window's: whatever holds the keyboard (the map after a click above the card, a
    // control on the map, the window's root item, no item at all), it closes the topmost layer, a
    // sheet before the card under it.
    function test_escapeClosesTheTopmostWhateverHoldsTheKeyboard_data() {
        const clickAboveTheCard = screen => {
            const card = findAll(layerOf(screen, "stopCardLayer").item, "expandableCard")
                .find(c => c.visible);
            const above = card.mapToItem(test, card.width / 2, -30);
            verify(above.y > 30, "the card leaves the map open above it");
            mouseClick(test, above.x, above.y);
        };
        // What had the keyboard went away (as a closed popup does): the window's root item has it.
        const rootItemHoldsTheKeyboard = () => {
            const taker = createTemporaryObject(keyTaker, test);
            taker.forceActiveFocus();
            taker.focus = false;
            compare(test.Window.activeFocusItem, test.Window.contentItem, "the root item has the keyboard");
        };
        // Tab leaves the keyboard on a control of the map layer (a click would press it).
        const focusAControl = screen => {
            const button = findChild(screen, "settingsButton");
            button.forceActiveFocus(Qt.TabFocusReason);
            verify(button.activeFocus, "the control has the keyboard");
        };
        return [
            { tag: "map clicked above the card", hold: clickAboveTheCard },
            { tag: "control on the map", hold: focusAControl },
            { tag: "window's root item", hold: rootItemHoldsTheKeyboard },
            { tag: "no item", hold: () => {
                rootItemHoldsTheKeyboard();
                test.Window.contentItem.focus = false;
                compare(test.Window.activeFocusItem, null, "no item has the keyboard");
            } },
            { tag: "sheet over the card", sheet: true, hold: clickAboveTheCard }
        ];
    }

    Component {
        id: keyTaker
        Item { focus: true }
    }

    function test_escapeClosesTheTopmostWhateverHoldsTheKeyboard(data) {
        const screen = makeScreen();
        support.showStop(true);
        const card = layerOf(screen, "stopCardLayer");
        tryVerify(() => card.item !== null && findAll(card.item, "expandableCard").some(c => c.visible));
        waitUntilStill(findAll(card.item, "expandableCard").find(c => c.visible));
        data.hold(screen);
        if (data.sheet) {
            vs.isSettingPresented = true;
            keyClick(Qt.Key_Escape);
            compare(vs.isSettingPresented, false, "the first Escape closes the sheet");
            compare(vs.pointOfInterestDetailsCardPresented, true, "the card stays under it");
        }
        keyClick(Qt.Key_Escape);
        compare(vs.pointOfInterestDetailsCardPresented, false);
        waitForLeavingLayers(screen);
    }

    // Whatever was clicked last, Escape reaches the layer on top: a click in the search sheet leaves
    // the keyboard in its field, which goes with the sheet when the next layer comes up.
    function test_escapeClosesTheLayerOnTopAfterAClick_data() {
        return [
            { tag: "search result", flag: "selectedSearchResultCardPresented",
              open: () => { support.pickPlace("Pier"); vs.selectedSearchResultCardPresented = true; } },
            { tag: "planner", flag: "journeySearchViewPresented",
              open: () => { support.makeJourneySearch(); vs.journeySearchViewPresented = true; } },
            { tag: "trip details", flag: "journeyDetailsCardPresented", open: () => support.showTrip() },
            { tag: "favourite card", flag: "editFavoutiteItemCardPresented",
              open: () => { support.pickPlace("Pier"); vs.editFavoutiteItemCardPresented = true; } },
            { tag: "stop card", flag: "pointOfInterestDetailsCardPresented",
              open: () => support.showStop(true) },
            { tag: "dropped-pin card", flag: "pinOnMapDetailInfoCardPresented",
              open: () => { support.pickPlace("Dropped pin"); vs.pinOnMapDetailInfoCardPresented = true; } },
            { tag: "choosing on the map", flag: "findingOnMapPresented",
              open: () => { vs.findingOnMapPresented = true; } },
            { tag: "settings", flag: "isSettingPresented", open: () => { vs.isSettingPresented = true; } }
        ];
    }

    function test_escapeClosesTheLayerOnTopAfterAClick(data) {
        const screen = makeScreen();
        vs.requestSearchDestinationView();
        support.runPending();
        const search = layerOf(screen, "searchLayer");
        tryVerify(() => search.item !== null);
        const field = findChild(search.item, "searchField");
        waitUntilStill(field);
        mouseClick(field);
        tryVerify(() => field.activeFocus, 5000, "the click leaves the keyboard in the field");
        vs.searchDestinationViewPresented = false;
        data.open();
        verify(vs[data.flag]);
        keyClick(Qt.Key_Escape);
        compare(vs[data.flag], false);
    }

    // Escape on the search does what its back button does: adding a favourite ends with it.
    function test_escapeOnTheSearchEndsAddingAFavourite() {
        const screen = makeScreen();
        vs.isAddNewFavouriteViaLocationSearch = true;
        vs.requestSearchDestinationView();
        support.runPending();
        tryVerify(() => layerOf(screen, "searchLayer").item !== null);
        screen.layers.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        compare(vs.searchDestinationViewPresented, false);
        compare(vs.isAddNewFavouriteViaLocationSearch, false);
    }

    // Tab follows the screen: the settings button at the top left comes before the chips to its
    // right.
    function test_tabReachesTheSettingsButtonAndSpacePressesIt() {
        const screen = makeScreen();
        screen.layers.forceActiveFocus();
        let focused = null;
        const before = [];
        for (let i = 0; i < 12 && !(focused && focused.objectName === "settingsButton"); ++i) {
            keyClick(Qt.Key_Tab);
            focused = test.Window.activeFocusItem;
            before.push(focused.objectName);
        }
        compare(focused.objectName, "settingsButton");
        compare(before.filter(name => name.startsWith("chip_")), [], "no chip comes before it");
        const ring = Array.from(focused.children).find(c => c.border !== undefined && c.border.width === 2);
        verify(ring.visible);
        keyClick(Qt.Key_Space);
        compare(vs.isSettingPresented, true);
    }

    // Every stop Tab reaches on the home screen shows where the keyboard is, by one ring round it
    // (or a text field's caret), in a narrow and in a wide window, twice round the chain.
    function test_everyTabStopShowsTheFocusOnce_data() {
        return [ { tag: "narrow window", width: 430, height: 844 },
                 { tag: "wide window", width: 1280, height: 800 } ];
    }
    function test_everyTabStopShowsTheFocusOnce(data) {
        const screen = makeScreen();
        screen.width = data.width;
        screen.height = data.height;
        screen.layers.forceActiveFocus();
        const stops = [];
        let first = null;
        for (let i = 0; i < 80; ++i) {
            keyClick(Qt.Key_Tab);
            const at = test.Window.activeFocusItem;
            compare(FocusRings.focusShowsOn(test.Window.contentItem, at), "",
                    "Tab " + (i + 1) + " on " + (at ? at.objectName || at : at));
            if (at === first && stops.length > 1 && i >= 2 * stops.length)
                break;
            if (!first)
                first = at;
            if (!stops.includes(at))
                stops.push(at);
        }
        verify(stops.length > 3, "Tab goes round " + stops.length + " stops");
    }

    // Opened from the keyboard (a place's card, its Route by Space), the planner has the keyboard:
    // Tab goes through the planner's own controls, never to the place card and its map controls
    // that it covers. Twice, the planner closed by Escape in between.
    function test_tabStaysInThePlannerOpenedFromTheKeyboard() {
        const screen = makeScreen();
        screen.layers.forceActiveFocus();
        const result = layerOf(screen, "searchResultLayer");
        const planner = layerOf(screen, "plannerLayer");
        for (let round = 1; round <= 2; ++round) {
            support.pickPlace("Pier");
            vs.selectedSearchResultCardPresented = true;
            let route = null;
            tryVerify(() => result.item !== null
                      && (route = findChild(result.item, "placeRouteButton")) !== null && route.visible,
                      5000, "the place card is up, round " + round);
            waitForLeavingLayers(screen);
            let focused = null;
            for (let i = 0; i < 20 && focused !== route; ++i) {
                keyClick(Qt.Key_Tab);
                focused = test.Window.activeFocusItem;
            }
            compare(focused, route, "Tab reaches Route, round " + round);
            keyClick(Qt.Key_Space);
            support.runPending();
            tryVerify(() => planner.item !== null && planner.shown, 5000,
                      "the planner opens, round " + round);
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab);
                const at = test.Window.activeFocusItem;
                verify(inside(at, planner), "Tab " + (i + 1) + " of round " + round
                       + " lands in the planner, not on " + (at ? at.objectName || at : at));
            }
            keyClick(Qt.Key_Escape);
            support.runPending();
            tryVerify(() => !planner.shown, 5000, "the planner closes, round " + round);
        }
    }

    // The place search the planner opens for an end lies over the whole planner and has the
    // keyboard: Tab and Shift+Tab go round its own controls, the result list once (Up and Down move
    // in it), one focus ring at a time, never to the planner under it; Escape gives the keyboard
    // back to the field that opened it, with the planner as it was. Twice in one process, the
    // planner closed in between.
    function test_tabStaysInThePlannersPlaceSearch() {
        const screen = makeScreen();
        screen.layers.forceActiveFocus();
        const result = layerOf(screen, "searchResultLayer");
        const planner = layerOf(screen, "plannerLayer");
        const tabTo = (name, what) => {
            let focused = null;
            for (let i = 0; i < 30 && !(focused && focused.objectName === name); ++i) {
                keyClick(Qt.Key_Tab);
                focused = test.Window.activeFocusItem;
            }
            compare(focused ? focused.objectName : null, name, "Tab reaches " + what);
            return focused;
        };
        for (let round = 1; round <= 2; ++round) {
            support.pickPlace("Pier");
            vs.selectedSearchResultCardPresented = true;
            tryVerify(() => result.item !== null && findChild(result.item, "placeRouteButton") !== null,
                      5000, "the place card is up, round " + round);
            waitForLeavingLayers(screen);
            tabTo("placeRouteButton", "Route, round " + round);
            keyClick(Qt.Key_Space);
            support.runPending();
            tryVerify(() => planner.item !== null && planner.shown, 5000, "the planner opens, round " + round);
            const store = planner.item.store;
            const from = tabTo("fromField", "From, round " + round);
            const fromBefore = store.fromName;
            keyClick(Qt.Key_Return);
            let search = null;
            tryVerify(() => (search = findChild(planner.item, "plannerPlaceSearch")) !== null
                      && inside(test.Window.activeFocusItem, search), 5000,
                      "the place search opens with the keyboard, round " + round);
            tryVerify(() => findChild(search, "searchField").activeFocus, 5000,
                      "the search field takes the keys, round " + round);
            for (const letter of "market")
                keyClick(letter);
            support.runPending();
            support.answerPlannerSearch(5);
            const list = findChild(search, "searchResultsList");
            tryCompare(list, "count", 5);
            const stops = [];
            for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
                for (let i = 0; i < 14; ++i) {
                    keyClick(key);
                    const at = test.Window.activeFocusItem;
                    verify(inside(at, search), (key === Qt.Key_Tab ? "Tab " : "Shift+Tab ") + (i + 1)
                           + " of round " + round + " lands in the search, not on "
                           + (at ? at.objectName || at : at));
                    // One ring, on the control that has the keyboard: the list's row gives its
                    // ring up with the keyboard.
                    compare(FocusRings.focusShowsOn(test.Window.contentItem, at), "",
                            "the focus shows once at " + (key === Qt.Key_Tab ? "Tab " : "Shift+Tab ")
                            + (i + 1) + " of round " + round);
                    if (key === Qt.Key_Tab && !stops.includes(at))
                        stops.push(at);
                }
            }
            compare(stops.filter(at => at.objectName.startsWith("searchRow")).map(at => at.objectName),
                    ["searchRow0"], "the list takes Tab once, at its first row, round " + round);
            // Up and Down move through the rows of the list that has the keyboard.
            list.forceActiveFocus(Qt.TabFocusReason);
            list.currentIndex = 0;
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            compare(list.currentIndex, 2, "Down moves through the rows, round " + round);
            // Enter acts in the search: round 1 picks the first place from the field, round 2 leaves
            // by Escape; either way the keyboard goes back to From, and no trip opens.
            tabTo("searchField", "the search field, round " + round);
            keyClick(round === 1 ? Qt.Key_Return : Qt.Key_Escape);
            tryVerify(() => { support.runPending(); return !store.isSearchPresented; }, 5000,
                      "the search closes, round " + round);
            tryVerify(() => test.Window.activeFocusItem === from, 5000,
                      "the search gives the keyboard back to From, round " + round);
            compare(store.fromName, round === 1 ? "Place 0" : fromBefore,
                    "From holds the picked place, or what it held, round " + round);
            compare(vs.journeyDetailsCardPresented, false, "no trip opens, round " + round);
            keyClick(Qt.Key_Escape);
            support.runPending();
            tryVerify(() => !planner.shown, 5000, "the planner closes, round " + round);
            waitForLeavingLayers(screen);
        }
    }

    // The parking pickers and the parking filter's side menu cover the whole window: opened from
    // the keyboard they take it, and Tab stays in them until Escape closes them, each time they open.
    function test_tabStaysInTheParkingSheetsOpenedFromTheKeyboard_data() {
        return [
            { tag: "time picker", opener: "parkingTimeBar", sheet: "timePickerLayer",
              isOpen: sheet => sheet.shown },
            { tag: "sort picker", opener: "parkingSortBar", sheet: "sortPickerLayer",
              isOpen: sheet => sheet.shown },
            { tag: "filter side menu", opener: "parkingFilterButton", sheet: "parkingSideMenu",
              isOpen: sheet => sheet.menu.isOpen }
        ];
    }
    function test_tabStaysInTheParkingSheetsOpenedFromTheKeyboard(data) {
        map.filterActive = FilterPOIType.FilterPOIType.parking;
        const screen = makeScreen();
        screen.layers.forceActiveFocus();
        const dashboard = layerOf(screen, "dashboardLayer");
        let opener = null;
        tryVerify(() => dashboard.item !== null && (opener = findChild(dashboard.item, data.opener)) !== null
                  && opener.visible, 5000, "the parking controls are up");
        let sheet = null;
        tryVerify(() => (sheet = findChild(screen, data.sheet)) !== null, 5000, "the sheet's place is made");
        for (let round = 1; round <= 2; ++round) {
            let focused = null;
            for (let i = 0; i < 40 && focused !== opener; ++i) {
                keyClick(Qt.Key_Tab);
                focused = test.Window.activeFocusItem;
            }
            compare(focused, opener, "Tab reaches the opener, round " + round);
            keyClick(Qt.Key_Space);
            tryVerify(() => data.isOpen(sheet) && inside(test.Window.activeFocusItem, sheet), 5000,
                      "the sheet opens with the keyboard, round " + round);
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab);
                const at = test.Window.activeFocusItem;
                verify(inside(at, sheet), "Tab " + (i + 1) + " of round " + round
                       + " lands in the sheet, not on " + (at ? at.objectName || at : at));
            }
            keyClick(Qt.Key_Escape);
            tryVerify(() => !data.isOpen(sheet), 5000, "Escape closes the sheet, round " + round);
            waitForLeavingLayers(screen);
        }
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
        verify(!pinLayer.shown);
        tryVerify(() => !pinLayer.active, 5000, "the pin layer is removed");
    }

    // The favourite card's state goes as the card closes, or is replaced when another place is
    // picked while it is open: its view never reads the state while it is being destroyed.
    function test_theFavouriteCardClosesWithoutBindingErrors_data() {
        return [
            { tag: "close button", act: card => mouseClick(findChild(card, "editFavouriteClose")) },
            { tag: "back button", act: card => mouseClick(findChild(card, "editFavouriteBack")) },
            { tag: "Escape", act: card => keyClick(Qt.Key_Escape) },
            { tag: "another place", act: card => support.pickPlace("Library"), stays: true }
        ];
    }

    function test_theFavouriteCardClosesWithoutBindingErrors(data) {
        failOnWarning(/TypeError/);
        const screen = makeScreen();
        support.pickPlace("Market");
        vs.editFavoutiteItemCardPresented = true;
        const layer = layerOf(screen, "editFavouriteLayer");
        tryVerify(() => layer.item !== null, 5000, "the card is in");
        const card = layer.item;
        waitForRendering(card);
        compare(findChild(card, "editFavouriteAddress").text, "1 Example Street");
        data.act(card);
        // The card's outcomes run a turn after its own call.
        support.runPending();
        if (data.stays) {
            verify(layer.active);
            compare(layer.item.controller, support.actions.editFavouriteController);
        } else {
            tryVerify(() => !layer.active, 5000, "the card is removed");
            compare(support.actions.editFavouriteController, null);
        }
    }

    // The stop card's star follows the saved stops, not the stop's details: a saved stop shows a
    // filled star while its details still load, and a stop saved or removed elsewhere while the card
    // is open shows its new state.
    function test_stopCardStarFollowsTheSavedStops() {
        const screen = makeScreen();
        const filled = Images.member("Favourite.favourited_yellow_ic");
        const empty = Images.member("Favourite.unfavourite_btn_ic");
        for (let round = 0; round < 2; ++round) {
            support.setFavouriteStops(["stop-0", "stop-1"]);
            support.showStop(true);
            const layer = layerOf(screen, "stopCardLayer");
            tryVerify(() => layer.item !== null);
            verify(!support.cardStore.pointOfInterestDetailsStore.isLoaded, "the details are still loading");
            const star = findChild(layer.item, "stopFavouriteIcon");
            compare(star.name, filled);
            support.setFavouriteStops(["stop-0"]);
            compare(star.name, empty);
            support.setFavouriteStops(["stop-1"]);
            compare(star.name, filled);
            support.setFavouriteStops([]);
            vs.pointOfInterestDetailsCardPresented = false;
            support.clearCards();
            waitForLeavingLayers(screen);
        }
    }

    // Where a place card's route button stands: 40 under the texts (the header's padding of 16, the
    // column's spacing of 8 and the button's own padding of 16 above it), and 56 above the card's
    // foot (its own 16 below it, the spacing of 8 and the 32 blank under it).
    function compareRouteSlot(body, label) {
        waitForRendering(body);
        const route = findChild(body, "placeRouteButton");
        const content = findChild(body, "placeContent");
        const texts = content.visible ? content : findChild(body, "placeTitle");
        const textsBottom = texts.mapToItem(body, 0, texts.height).y;
        compare(route.mapToItem(body, 0, 0).y - textsBottom, 40, label + ": under the texts");
        compare(body.height - route.mapToItem(body, 0, route.height).y, 16 + 8 + 32,
                label + ": above the foot");
    }

    // The two place cards: the dropped pin's close button is 50 wide and, while its address loads,
    // the loading art stands in for the texts; both set the route button 40 under the texts and
    // leave 56 under it.
    function test_placeCardsLayOutTheirButtonsAndTheLoadingArt() {
        const screen = makeScreen();
        support.dropLoadingPin();
        vs.dashboardCardPresented = false;
        vs.pinOnMapDetailInfoCardPresented = true;
        const pinCard = findChild(layerOf(screen, "pinOnMapLayer").item, "pinCard");
        const body = findChild(pinCard, "pinOnMapCardBody");
        const close = findChild(body, "closeButton");
        compare(close.width, 50);
        compare(close.height, 40);
        // The dropped pin's close button reaches the trailing edge; the picked place's keeps 6.
        compare(close.mapToItem(body, close.width, 0).x, body.width);
        const placeholder = findChild(body, "placeLoadingPlaceholder");
        compare(placeholder.visible, true);
        compare(placeholder.y, 60);
        compare(placeholder.width, body.width - 60);
        const art = findChild(placeholder, "placeLoadingImage");
        verify(art !== null, "the loading art");
        compare(art.name, "Journey_Search_Loading");
        compare(art.height, placeholder.height);
        fuzzyCompare(art.width, placeholder.height * 343 / 48, 0.01);
        compareRouteSlot(body, "loading pin");

        support.pickPlace("Picked");
        compare(placeholder.visible, false);
        vs.pinOnMapDetailInfoCardPresented = false;
        vs.selectedSearchResultCardPresented = true;
        const result = layerOf(screen, "searchResultLayer");
        tryVerify(() => result.item !== null);
        const resultClose = findChild(result.item, "closeButton");
        compare(resultClose.width, 40);
        const resultCard = findChild(result.item, "searchResultCardBody");
        compare(resultClose.mapToItem(resultCard, resultClose.width, 0).x, resultCard.width - 6);
        compareRouteSlot(resultCard, "picked place");
    }

    // A closed card slides down before it goes, whether its close button, Escape or a flag closes
    // it; it takes no input on the way. The dropped-pin layer's card slides while its back button
    // goes at once.
    function test_closedLayersSlideDownThenGo_data() {
        return [
            { tag: "settings by Escape", open: () => { vs.isSettingPresented = true; },
              layer: "settingsLayer",
              close: screen => keyClick(Qt.Key_Escape) },
            { tag: "stop card by its close button", open: () => support.showStop(true),
              layer: "stopCardLayer",
              close: screen => mouseClick(findChild(layerOf(screen, "stopCardLayer").item, "closeButton")) },
            { tag: "dashboard under a parking card opened in the card animation", open: () => {},
              layer: "dashboardLayer", close: screen => vs.animateCards(() => support.showParking(true)) }
        ];
    }

    function test_closedLayersSlideDownThenGo(data) {
        const screen = makeScreen();
        data.open();
        const layer = layerOf(screen, data.layer);
        verify(layer.shown && layer.active);
        tryCompare(layer, "slideOffset", 0, 5000);
        const moving = data.card ? findChild(layer.item, data.card) : layer.item;
        verify(moving.visible);
        compare(layer.mapToItem(screen, 0, 0).y, 0);
        screen.layers.forceActiveFocus();
        data.close(screen);
        verify(!layer.shown);
        verify(layer.active, "still there while it leaves");
        verify(!layer.enabled);
        tryVerify(() => !layer.active || layer.slideOffset > 0, 5000, "it moves down");
        if (layer.active) {
            verify(moving.visible, "the card keeps what it showed");
            const layerY = layer.mapToItem(screen, 0, 0).y;
            if (data.card) {
                compare(layerY, 0);
                verify(moving.mapToItem(screen, 0, 0).y > 0);
            } else {
                verify(layerY > 0);
            }
        }
        tryVerify(() => !layer.active, 5000, "then it is removed");
        compare(layer.slideOffset, 0);
    }

    // The card animation decides: a flag written inside it moves its layer in from the bottom
    // edge, one written outside it shows or removes the layer at once.
    function test_onlyFlagsWrittenInTheCardAnimationMoveTheirLayer() {
        const screen = makeScreen();
        const layer = layerOf(screen, "stopCardLayer");
        vs.animateCards(() => support.showStop(true));
        verify(layer.active);
        verify(layer.slideOffset > 0, "it comes up from the bottom edge");
        tryCompare(layer, "slideOffset", 0, 5000);

        vs.pointOfInterestDetailsCardPresented = false;
        verify(!layer.active, "a flag written outside the animation removes the layer at once");
        compare(layer.slideOffset, 0);

        support.showStop(true);
        verify(layer.active);
        compare(layer.slideOffset, 0, "nor does it come up");
    }

    // Route here opens the planner with the stop and the stop card slides away in the card
    // animation; the next stop's card does the same.
    function test_routeHereSlidesTheStopCardAway() {
        const screen = makeScreen();
        const layer = layerOf(screen, "stopCardLayer");
        for (const round of ["first stop", "second stop"]) {
            support.runPending(); // the screen's earlier closing is done with
            support.showStop(true);
            support.answerStop();
            tryVerify(() => layer.item !== null, 5000, round + ": the card is made");
            const button = findChild(layer.item, "routeHereButton");
            tryVerify(() => button.visible, 5000, round + ": the stop has loaded");
            mouseClick(button);
            verify(vs.journeySearchViewPresented, round + ": the planner opens");
            verify(!vs.pointOfInterestDetailsCardPresented, round);
            verify(layer.leaving, round + ": the card is still there, leaving");
            tryVerify(() => !layer.active || layer.slideOffset > 0, 5000, round + ": it moves down");
            tryVerify(() => !layer.active, 5000, round + ": then it is removed");
            // Back to the map, as the planner's back button leaves it.
            support.runPending();
            vs.journeySearchViewPresented = false;
            support.clearCards();
        }
    }

    function test_aLeavingLayerShownAgainComesBack() {
        const screen = makeScreen();
        support.showStop(true);
        const layer = layerOf(screen, "stopCardLayer");
        const card = layer.item;
        vs.animateCards(() => { vs.pointOfInterestDetailsCardPresented = false; });
        verify(layer.leaving);
        vs.pointOfInterestDetailsCardPresented = true;
        verify(layer.shown && layer.active && layer.enabled && !layer.leaving);
        compare(layer.item, card);
        compare(layer.slideOffset, 0);
    }

    // Each back and close control of the result, dropped-pin, choose-on-map, items-on-map and
    // feedback layers runs its own screen action; Escape runs what the topmost close control runs.
    // Only the result's close and the items-on-map back run in the card animation: the others are
    // plain writes, so the screen they return to shows at once rather than after a slide.
    function test_controlsRunTheirActions_data() {
        const result = () => { support.pickPlace("Pier"); vs.dashboardCardPresented = false;
                               vs.selectedSearchResultCardPresented = true; };
        const pin = () => { support.pickPlace("Dropped pin"); vs.dashboardCardPresented = false;
                            vs.pinOnMapDetailInfoCardPresented = true; };
        const finding = () => { vs.dashboardCardPresented = false; vs.findingOnMapPresented = true; };
        const items = () => { vs.dashboardCardPresented = false; vs.searchItemsOnMapPresented = true; };
        const feedback = () => { vs.endOfTripFeedbackPresented = true; };
        return [
            { tag: "result back button", setup: result, layer: "searchResultLayer", control: "backButton",
              calls: ["backFromSearchResult"] },
            { tag: "result close button", setup: result, layer: "searchResultLayer", control: "closeButton",
              calls: ["closeSearchResult (animated)"], closesFlag: "selectedSearchResultCardPresented" },
            { tag: "result by Escape", setup: result, layer: "searchResultLayer", control: "",
              calls: ["closeSearchResult (animated)"], closesFlag: "selectedSearchResultCardPresented" },
            { tag: "result back button under the parking filter, with no card shown",
              setup: () => { map.filterActive = FilterPOIType.FilterPOIType.parking; result(); },
              layer: "searchResultLayer", control: "backButton", hiddenCard: "searchResultCard",
              calls: ["backFromSearchResult"] },
            { tag: "dropped-pin back button", setup: pin, layer: "pinOnMapLayer", control: "backButton",
              calls: ["backFromDroppedPin"], closesFlag: "pinOnMapDetailInfoCardPresented" },
            { tag: "dropped-pin card close button", setup: pin, layer: "pinOnMapLayer",
              control: "closeButton",
              calls: ["backFromPinOnMapCard"], closesFlag: "pinOnMapDetailInfoCardPresented" },
            { tag: "dropped-pin card by Escape", setup: pin, layer: "pinOnMapLayer", control: "",
              calls: ["backFromPinOnMapCard"], closesFlag: "pinOnMapDetailInfoCardPresented" },
            { tag: "dropped-pin back button with no place picked",
              setup: () => { vs.dashboardCardPresented = false; vs.pinOnMapDetailInfoCardPresented = true; },
              layer: "pinOnMapLayer", control: "backButton", hiddenCard: "pinCard",
              calls: ["backFromDroppedPin"], closesFlag: "pinOnMapDetailInfoCardPresented" },
            { tag: "choose-on-map back button", setup: finding, layer: "findingOnMapLayer",
              control: "backButton",
              calls: ["backToDestinationOrJourneySearch"] },
            { tag: "choose-on-map card by Escape", setup: finding, layer: "findingOnMapLayer", control: "",
              calls: ["backToDestinationOrJourneySearch"] },
            { tag: "items-on-map back button", setup: items, layer: "itemsOnMapLayer", control: "backButton",
              calls: ["backToDestinationOrJourneySearch (animated)"] },
            { tag: "items on the map by Escape", setup: items, layer: "itemsOnMapLayer", control: "",
              calls: ["backToDestinationOrJourneySearch (animated)"] },
            { tag: "feedback close button", setup: feedback, layer: "feedbackLayer",
              control: "feedbackRatingCloseButton",
              calls: ["dismissEndOfTripFeedback"] },
            { tag: "feedback by Escape", setup: feedback, layer: "feedbackLayer", control: "",
              calls: ["dismissEndOfTripFeedback"] }
        ];
    }

    function test_controlsRunTheirActions(data) {
        const actions = createTemporaryObject(recordingActions, test);
        const screen = makeScreenWith(actions);
        data.setup();
        const layer = layerOf(screen, data.layer);
        verify(layer.shown);
        if (data.hiddenCard)
            verify(!findChild(layer.item, data.hiddenCard).visible);
        if (data.control === "") {
            screen.layers.forceActiveFocus();
            keyClick(Qt.Key_Escape);
        } else {
            const control = Array.from(findAll(layer.item, data.control)).find(c => c.visible);
            mouseClick(control);
        }
        compare(actions.calls, data.calls);
        if (data.closesFlag)
            compare(vs[data.closesFlag], false);
        if (data.layer === "pinOnMapLayer") {
            verify(!layer.active, "the dropped-pin layer goes at once");
            compare(layer.slideOffset, 0);
        }
    }

    // Stands in for the map under the cards: it counts the presses and wheel turns that reach it.
    Component {
        id: underTheCards
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            property int presses: 0
            property int wheels: 0
            onPressed: presses += 1
            onWheel: wheels += 1
        }
    }

    // A press of any button, or a wheel turn, on a card stays with the card, whatever part of it
    // lies there (its icon, its title, a blank stretch of its surface); only the space above it
    // reaches what is under the cards.
    function test_cardsKeepThePointerOverThem_data() {
        return [
            { tag: "stop card", layer: "stopCardLayer", card: "expandableCard",
              open: () => support.showStop(true) },
            { tag: "search result card", layer: "searchResultLayer", card: "dockedCard",
              open: () => { support.pickPlace("Pier"); vs.dashboardCardPresented = false;
                            vs.selectedSearchResultCardPresented = true; } },
            { tag: "home card", layer: "dashboardLayer", card: "dashboardCard", open: () => {} }
        ];
    }

    function test_cardsKeepThePointerOverThem(data) {
        const under = createTemporaryObject(underTheCards, windowKeys);
        const screen = makeScreenWith(createTemporaryObject(recordingActions, test));
        data.open();
        const layer = layerOf(screen, data.layer);
        tryVerify(() => layer.item !== null, 5000, "the layer is built");
        let card = null;
        tryVerify(() => (card = Array.from(findAll(layer.item, data.card)).find(c => c.visible))
                        !== undefined,
                  5000, "the card is built");
        waitUntilStill(card);
        const points = [[6, 6], [30, 30], [card.width - 6, 70], [card.width / 2, 150]];
        for (const [x, y] of points) {
            mouseClick(card, x, y, Qt.RightButton);
            mouseWheel(card, x, y, 0, -120);
            mousePress(card, x, y, Qt.LeftButton);
            mouseRelease(card, x, y, Qt.LeftButton);
        }
        compare(under.presses, 0, "no press passed the card");
        compare(under.wheels, 0, "no wheel turn passed the card");
        const above = card.mapToItem(test, card.width / 2, -30);
        mouseClick(test, above.x, above.y, Qt.RightButton);
        compare(under.presses, 1, "the space above the card is the map's");
    }

    // With the home card pulled to the top, the part of the settings button and the chips that
    // shows above the card works when clicked; the part the card covers is the card's.
    function test_controlsAboveTheFullScreenHomeCardWork() {
        const screen = makeScreenWith(createTemporaryObject(recordingActions, test));
        const body = findChild(layerOf(screen, "dashboardLayer").item, "dashboardCard");
        waitUntilStill(body);
        const start = body.mapToItem(test, body.width / 2, 10);
        mousePress(test, start.x, start.y);
        for (let i = 1; i <= 10; ++i)
            mouseMove(test, start.x, start.y - 80 * i);
        mouseRelease(test, start.x, start.y - 800);
        waitUntilStill(body);
        const bodyTop = body.mapToItem(test, 0, 0).y;
        verify(bodyTop < 60, "the card is at the top");

        const gear = findChild(screen, "settingsButton");
        const gearTop = gear.mapToItem(test, 0, 0).y;
        verify(gearTop < bodyTop && gearTop + gear.height > bodyTop, "the card covers the button's foot");
        mouseClick(gear, gear.width / 2, (bodyTop - gearTop) + 8);
        compare(vs.isSettingPresented, false, "the covered part is the card's");
        mouseClick(gear, gear.width / 2, (bodyTop - gearTop) / 2);
        compare(vs.isSettingPresented, true, "the shown part presses the button");
        vs.isSettingPresented = false;

        const chip = findChild(screen, "chip_" + FilterPOIType.FilterPOIType.cycling);
        const chipTop = chip.mapToItem(test, 0, 0).y;
        mouseClick(chip, chip.width / 2, (bodyTop - chipTop) / 2);
        compare(map.filterActive, FilterPOIType.FilterPOIType.cycling);
    }

    // Every item below `item` with that objectName.
    function findAll(item, name) {
        let found = [];
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.objectName === name)
                found.push(child);
            found = found.concat(findAll(child, name));
        }
        return found;
    }

    function test_timePickerKeepsItsWorkingChoiceWhileOpen() {
        const screen = makeScreen();
        vs.isParkingTimePickerPresented = true;
        const pickerLayer = layerOf(screen, "timePickerLayer");
        const picker = pickerLayer.item;
        // The sheet rises into place before it is clicked.
        waitUntilStill(findChild(picker, "selection_1"));
        mouseClick(findChild(picker, "selection_1"));
        compare(picker.selection, ParkingDateTimeSelectionType.ParkingDateTimeSelectionType.leaving);
        // Other state of the screen changes while the picker is open.
        support.showStop(true);
        vs.dashboardCardPresented = false;
        vs.pickerDateTimePresented = true;
        map.filterActive = FilterPOIType.FilterPOIType.parking;
        compare(pickerLayer.item, picker);
        compare(picker.selection, ParkingDateTimeSelectionType.ParkingDateTimeSelectionType.leaving);
        mouseClick(findChild(picker, "doneButton"));
        compare(vs.isParkingTimePickerPresented, false);
        compare(vs.pickerDateTimePresented, false);
    }

    // Escape takes the time picker down without writing what was edited into the window; the next
    // opening starts again from the window.
    function test_escapeClosesTheTimePickerWithoutWriting() {
        const screen = makeScreen();
        const window = map.parkingTimeStore;
        const start = window.startDate.getTime();
        const end = window.endDate.getTime();
        vs.isParkingTimePickerPresented = true;
        const picker = layerOf(screen, "timePickerLayer").item;
        waitUntilStill(findChild(picker, "parkingTimeHourUp"));
        mouseClick(findChild(picker, "parkingTimeHourUp"));
        mouseClick(findChild(picker, "parkingTimeHourUp"));
        verify(picker.state.tmpArrivingDate.getTime() > start, "the working copy was edited");
        keyClick(Qt.Key_Escape);
        compare(vs.isParkingTimePickerPresented, false);
        compare(window.startDate.getTime(), start);
        compare(window.endDate.getTime(), end);
        vs.isParkingTimePickerPresented = true;
        tryVerify(() => layerOf(screen, "timePickerLayer").item !== null);
        compare(layerOf(screen, "timePickerLayer").item.state.tmpArrivingDate.getTime(), start);
    }

    // The time picker's panel is a plain surface at the window's foot, as high as what it holds:
    // the divider is its top edge, then the default padding and 4 to the row of buttons (inset by
    // the default padding), 4 to the date, and the default padding under the date. No rounded
    // corner and no shadow: just above its top corners the dimmed map shows as it does above its
    // middle. Opened twice.
    function test_theTimePickersPanelIsAPlainSurfaceAsHighAsItsContent() {
        const screen = makeScreen();
        for (let round = 0; round < 2; ++round) {
            vs.isParkingTimePickerPresented = true;
            const layer = layerOf(screen, "timePickerLayer");
            tryCompare(layer, "slideOffset", 0, 5000);
            const picker = layer.item;
            const panel = findChild(picker, "parkingTimePanel");
            const rect = item => {
                const at = item.mapToItem(null, 0, 0);
                return { x: at.x, top: at.y, bottom: at.y + item.height, width: item.width };
            };
            waitUntilStill(panel);
            const p = rect(panel);
            const divider = rect(findChild(picker, "parkingTimeDivider"));
            const row = rect(findChild(picker, "parkingTimeRow"));
            const date = rect(findChild(picker, "parkingTimeDate"));
            compare(p.bottom, screen.height, "the panel stands on the window's foot");
            compare(divider.top, p.top, "the divider is the panel's top edge");
            compare(divider.width, p.width);
            compare(row.top - divider.bottom, Defaults.padding + 4);
            compare(row.x - p.x, Defaults.padding);
            compare(p.x + p.width - (row.x + row.width), Defaults.padding);
            compare(date.top - row.bottom, 4);
            compare(p.bottom - date.bottom, Defaults.padding, "as high as its content");
            compare(panel.color, Theme.colors.appSystemBackground);
            const image = grabImage(screen);
            const above = Math.round(p.top) - 2;
            const middle = image.pixel(Math.round(p.x + p.width / 2), above);
            for (const x of [Math.round(p.x) + 1, Math.round(p.x + p.width) - 2])
                compare(image.pixel(x, above), middle, "nothing drawn beside the panel's top at " + x);
            for (const x of [Math.round(p.x) + 1, Math.round(p.x + p.width) - 2])
                compare(image.pixel(x, Math.round(p.top) + 2), image.pixel(Math.round(p.x + p.width / 2),
                                                                            Math.round(p.top) + 2),
                        "square top corners at " + x);
            mouseClick(findChild(picker, "doneButton"));
            tryVerify(() => !layer.active, 5000, "the picker goes");
        }
    }

    // The parking pickers come by plain writes (outside the card animation), in the default
    // animation: the sheet moves in from the bottom edge. The time picker's Done takes it out to
    // the bottom edge the same way, its backdrop staying in place and fading; the sort sheet's
    // backdrop is part of the sheet and moves with it, and its apply, a plain write, takes it away
    // at once. Twice over.
    function test_parkingPickersComeAndGoAtTheBottomEdge_data() {
        return [
            { tag: "time picker", flag: "isParkingTimePickerPresented", layer: "timePickerLayer",
              sheet: "parkingTimePanel", backdrop: "timePickerBackdrop", dim: 0.5, backdropMoves: false,
              slidesOut: true, close: picker => mouseClick(findChild(picker, "doneButton")) },
            { tag: "sort picker", flag: "showSortByParkingTimePickerPresented", layer: "sortPickerLayer",
              sheet: "sortPickerCard", backdrop: "sortPickerBackdrop", dim: 0.3, backdropMoves: true,
              slidesOut: false, close: picker => mouseClick(findChild(picker, "sort_parking_distance")) },
        ];
    }
    function test_parkingPickersComeAndGoAtTheBottomEdge(data) {
        const screen = makeScreen();
        const inAnimation = [];
        const record = () => inAnimation.push(vs.isInCardAnimation());
        vs[data.flag + "Changed"].connect(record);
        const inDefaultAnimation = layer => compare([layer.motionDuration, layer.motionEasing],
                                                    [Defaults.animationDuration, Defaults.animationEasing],
                                                    "in the default animation");
        try {
            for (let round = 0; round < 2; ++round) {
                vs[data.flag] = true;
                const layer = layerOf(screen, data.layer);
                const picker = layer.item;
                const sheet = findChild(picker, data.sheet);
                const backdrop = findChild(picker, data.backdrop);
                // The backdrop either moves with the sheet at its full dimming or stays and fades.
                const backdropFollows = () => {
                    const backdropY = backdrop.mapToItem(screen, 0, 0).y;
                    if (data.backdropMoves)
                        return Math.abs(backdropY - layer.slideOffset) < 0.5 && backdrop.opacity === data.dim;
                    return backdropY === 0 && backdrop.opacity < data.dim;
                };
                verify(layer.slideOffset > 0, "the sheet comes up from the bottom edge");
                inDefaultAnimation(layer);
                verify(backdropFollows(), "the backdrop comes in as the sheet does");
                tryCompare(layer, "slideOffset", 0, 5000);
                fuzzyCompare(backdrop.opacity, data.dim, 0.001);
                compare(backdrop.mapToItem(screen, 0, 0).y, 0);
                const restY = sheet.mapToItem(screen, 0, 0).y;
                data.close(picker);
                compare(vs[data.flag], false);
                if (data.slidesOut) {
                    verify(layer.active && !layer.enabled, "still there while it leaves, taking no input");
                    inDefaultAnimation(layer);
                    tryVerify(() => !layer.active
                                     || (sheet.mapToItem(screen, 0, 0).y > restY && backdropFollows()),
                              5000, "the sheet moves down, the backdrop with it or fading");
                    tryVerify(() => !layer.active, 5000, "then it is removed");
                } else {
                    verify(!layer.active, "it goes at once");
                    compare(layer.slideOffset, 0);
                }
                support.runPending();
            }
            compare(inAnimation, [false, false, false, false], "every flag is a plain write");
        } finally {
            vs[data.flag + "Changed"].disconnect(record);
        }
    }

    function test_sortPickerAppliesAndCancels() {
        const screen = makeScreen();
        const filter = map.filterParkingState;
        filter.isSortBy = ParkingSortType.ParkingSortType.price;
        // The dimmed backdrop cancels: the order stays.
        vs.showSortByParkingTimePickerPresented = true;
        let picker = layerOf(screen, "sortPickerLayer").item;
        mouseClick(findChild(picker, "sortPickerBackdrop"), 5, 5);
        compare(filter.isSortBy, ParkingSortType.ParkingSortType.price);
        compare(vs.showSortByParkingTimePickerPresented, false);
        // So does Escape.
        vs.showSortByParkingTimePickerPresented = true;
        screen.layers.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        compare(filter.isSortBy, ParkingSortType.ParkingSortType.price);
        compare(vs.showSortByParkingTimePickerPresented, false);
        // A row applies its order at once and closes the sheet.
        vs.showSortByParkingTimePickerPresented = true;
        picker = layerOf(screen, "sortPickerLayer").item;
        mouseClick(findChild(picker, "sort_parking_distance"));
        compare(map.filterParkingState.isSortBy, ParkingSortType.ParkingSortType.distance);
        compare(vs.showSortByParkingTimePickerPresented, false);
    }

    // Beside the card column the pickers dim the whole window, the map and the filter bar with it,
    // and keep their sheet in the column. A click on the dimmed map cancels the sort sheet, as its
    // backdrop does; the time picker stays until Done.
    function test_pickersDimTheWholeWideWindow() {
        const narrow = test.width;
        test.width = 1280;
        try {
            const screen = makeScreen();
            screen.width = 1280;
            screen.height = 800;
            const column = screen.layers.layout.cardColumnWidth;
            verify(column > 0 && column < 1280);
            const group = findChild(screen, "filterGroup");
            const filter = map.filterParkingState;
            filter.isSortBy = ParkingSortType.ParkingSortType.price;

            vs.showSortByParkingTimePickerPresented = true;
            const sort = layerOf(screen, "sortPickerLayer").item;
            const backdrop = findChild(sort, "sortPickerBackdrop");
            const card = findChild(sort, "sortPickerCard");
            // The backdrop comes up with the sheet.
            tryCompare(layerOf(screen, "sortPickerLayer"), "slideOffset", 0, 5000);
            compare(backdrop.mapToItem(screen, 0, 0).x, 0);
            compare(backdrop.width, 1280);
            compare(card.width, 390);
            fuzzyCompare(card.mapToItem(screen, card.width / 2, 0).x, column / 2, 1);
            verify(group.visible, "the bar stays, dimmed");
            mouseClick(screen, 900, 400);
            compare(vs.showSortByParkingTimePickerPresented, false);
            compare(filter.isSortBy, ParkingSortType.ParkingSortType.price);

            vs.isParkingTimePickerPresented = true;
            const picker = layerOf(screen, "timePickerLayer").item;
            const sheet = findChild(picker, "parkingTimePanel");
            waitUntilStill(sheet);
            compare(picker.mapToItem(screen, 0, 0).x, 0);
            compare(picker.width, 1280);
            compare(sheet.mapToItem(screen, sheet.width, 0).x, column);
            verify(group.visible, "the bar stays, dimmed");
            mouseClick(screen, 900, 400);
            compare(vs.isParkingTimePickerPresented, true);
            vs.isParkingTimePickerPresented = false;
        } finally {
            test.width = narrow;
        }
    }

    // Beside the card column the filter bar takes the width its chips need, so every chip shows;
    // where the cards span the window it keeps their width and scrolls.
    function test_filterBarShowsEveryChipInAWideWindow() {
        if (!MapChrome.parkingEnabled)
            support.deliverConfiguration(true);
        const screen = makeScreen();
        const bar = findChild(screen, "filterBar");
        const row = findChild(bar, "filterRow");
        const chips = () => Array.from(row.children).filter(c => c.objectName.startsWith("chip_"));
        // The row lays its chips out before it is drawn; the test asks it to do so at once.
        const lastChipEnd = () => {
            row.forceLayout();
            return chips().reduce((end, c) => Math.max(end, c.mapToItem(bar, c.width, 0).x), 0);
        };
        compare(chips().length, 3);

        screen.width = 1280;
        screen.height = 800;
        fuzzyCompare(chips()[0].width, 480 / 3, 1e-9);
        verify(lastChipEnd() <= bar.width, "the last chip shows whole");
        verify(bar.width > screen.layers.layout.cardColumnWidth - 60, "wider than the column leaves it");
        compare(bar.mapToItem(screen, 0, 0).x, 60);

        // A window a little wider than the column: the bar stops at the window's edge and scrolls.
        screen.width = 560;
        compare(bar.width, 560 - 60);
        verify(lastChipEnd() > bar.width);

        screen.width = 430;
        compare(bar.width, 430 - 60);
        fuzzyCompare(chips()[0].width, 430 / 3, 1e-9);
        verify(lastChipEnd() > bar.width, "the narrow bar scrolls to its last chip");
    }

    // An answer shows from its top, the "Results" header with "View on map" in view, however
    // many places it holds and whatever answer came before it as the traveller typed.
    function test_searchAnswerShowsFromItsHeader_data() {
        return [ { tag: "short answer", counts: [2] }, { tag: "answer longer than the sheet", counts: [30] },
                 { tag: "a second answer", counts: [30, 25] },
                 { tag: "nothing found, then places", counts: [0, 30] } ];
    }

    function test_searchAnswerShowsFromItsHeader(data) {
        const screen = makeScreen();
        vs.requestSearchDestinationView();
        support.runPending();
        const layer = layerOf(screen, "searchLayer");
        tryVerify(() => layer.item !== null, 5000, "the search is built");
        const list = findChild(layer.item, "searchResultsList");
        for (const count of data.counts)
            support.answerSearch(count);
        let button = null;
        tryVerify(() => (button = findChild(list, "viewOnMapButton")) !== null && button.visible, 5000,
                  "the results header is built");
        tryVerify(() => {
            const top = button.mapToItem(list, 0, 0).y;
            return top >= 0 && top + button.height <= list.height;
        }, 5000, "the header is in view");
    }

    // The map screen's destination search is no sheet of its own: its header starts at the top of
    // the window, clear of its edge as every card's back button is (the planner's place search
    // keeps 16 points above it).
    function test_theDestinationSearchHeaderStartsAtItsTop() {
        const screen = makeScreen();
        vs.requestSearchDestinationView();
        support.runPending();
        const layer = layerOf(screen, "searchLayer");
        tryVerify(() => layer.item !== null, 5000, "the search is built");
        const sheet = findChild(layer.item, "searchDestinationView");
        compare(findChild(sheet, "searchBackButton").mapToItem(sheet, 0, 0).y, 20);
    }

    // The place cards' surface rounds its top corners by 10, in both looks: 4 points in from
    // either top corner the card's colour shows (a rounding of 20 leaves what lies under the card
    // there), 1 point in it does not.
    function test_placeCardsRoundTheirTopCornersBy10_data() {
        const rows = [];
        for (const look of ["light", "dark"]) {
            rows.push({ tag: "search result, " + look, look: look, layer: "searchResultLayer",
                        open: () => { support.pickPlace("Pier"); vs.selectedSearchResultCardPresented = true; } });
            rows.push({ tag: "dropped pin, " + look, look: look, layer: "pinOnMapLayer",
                        open: () => { support.pickPlace("Dropped pin");
                                      vs.pinOnMapDetailInfoCardPresented = true; } });
        }
        return rows;
    }
    function test_placeCardsRoundTheirTopCornersBy10(data) {
        Theme.appearanceOverride = data.look;
        const screen = makeScreen();
        vs.dashboardCardPresented = false;
        data.open();
        const layer = layerOf(screen, data.layer);
        tryVerify(() => layer.item !== null, 5000, "the card is built");
        tryCompare(layer, "slideOffset", 0, 5000);
        let card = null;
        tryVerify(() => (card = findChild(layer.item, "dockedCard")) !== null, 5000, "the card is in");
        waitUntilStill(card);
        waitForRendering(card);
        const image = grabImage(screen);
        const origin = card.mapToItem(screen, 0, 0);
        const surface = Theme.colors.appSystemBackground;
        const shows = (x, y) => image.pixel(Math.round(origin.x + x), Math.round(origin.y + y));
        verify(Qt.colorEqual(shows(card.width / 2, 4), surface), "the card's surface: " + shows(card.width / 2, 4));
        const corners = [{ side: "left", inner: 4, outer: 1 },
                         { side: "right", inner: card.width - 5, outer: card.width - 2 }];
        for (let i = 0; i < corners.length; ++i) {
            const corner = corners[i];
            verify(Qt.colorEqual(shows(corner.inner, 4), surface),
                   "the top " + corner.side + " corner rounds by 10: 4 in shows " + shows(corner.inner, 4));
            verify(!Qt.colorEqual(shows(corner.outer, 1), surface),
                   "the top " + corner.side + " corner is rounded: 1 in shows " + shows(corner.outer, 1));
        }
    }

    // The search sheet's one scroll view holds the favourites strip and, after it, the results.
    // With an answer longer than the sheet the wheel over the results, and over a pill of the
    // strip (whose pills fit), scrolls the strip away with them; the scroll bar shows at the
    // trailing edge while they move and fades once they stop. An answer that fits moves nothing
    // and shows no bar. No turn reaches the map. Tab still stops on each of the strip's pills,
    // its ring whole inside the strip. The sheet opened twice.
    function test_searchSheetScrollsItsFavouritesAwayWithTheResults_data() {
        return [ { tag: "answer longer than the sheet", count: 30, scrolls: true },
                 { tag: "answer that fits", count: 2, scrolls: false } ];
    }
    function test_searchSheetScrollsItsFavouritesAwayWithTheResults(data) {
        const under = createTemporaryObject(underTheCards, windowKeys);
        support.deliverConfiguration(false, true);
        support.setFavouritePlaces(["Gym", "Studio", "Pool"]);
        try {
            const screen = makeScreen();
            for (let round = 0; round < 2; ++round) {
                const tag = "round " + round + ": ";
                vs.requestSearchDestinationView();
                support.runPending();
                const layer = layerOf(screen, "searchLayer");
                tryVerify(() => layer.item !== null, 5000, tag + "the search is built");
                const sheet = findChild(layer.item, "searchDestinationView");
                const list = findChild(sheet, "searchResultsList");
                support.answerSearch(data.count);
                let strip = null;
                let link = null;
                tryVerify(() => (strip = findChild(sheet, "favouritesStrip")) !== null && strip.visible
                          && (link = findChild(list, "viewOnMapButton")) !== null && link.visible,
                          5000, tag + "the strip and the results are in");
                verify(inside(strip, list), tag + "the strip is in the results' scroll view");
                tryCompare(layer, "slideOffset", 0, 5000);
                waitUntilStill(strip);
                const top = item => item.mapToItem(list, 0, 0).y;
                tryVerify(() => top(strip) === 0, 5000, tag + "the strip opens at the list's top");
                verify(top(link) >= strip.height, tag + "the results follow the strip");
                const bar = findChild(sheet, "searchScrollBar");
                verify(bar !== null, tag + "the list has a scroll bar");
                // The bar's handle is drawn: the bar and the handle are visible and not faded out.
                const shows = () => bar.contentItem.visible && bar.contentItem.opacity > 0;
                compare(bar.size < 1, data.scrolls, tag + "the bar's size " + bar.size);
                verify(!shows(), tag + "no bar before the list moves");
                const turn = (item, x, y, steps) => mouseWheel(item, x, y, 0, steps * 120);
                turn(list, list.width / 2, list.height * 3 / 4, -1);
                if (data.scrolls) {
                    tryVerify(() => top(strip) < 0, 2000, tag + "the wheel scrolls the strip up");
                    tryVerify(shows, 2000, tag + "the bar shows while the list moves");
                    fuzzyCompare(bar.mapToItem(list, bar.width, 0).x, list.width, 1,
                                 tag + "the bar stands at the trailing edge");
                    // A turn at a time until the strip has gone above the list's top.
                    tryVerify(() => {
                        if (top(strip) + strip.height <= 0)
                            return true;
                        turn(list, list.width / 2, list.height * 3 / 4, -1);
                        return false;
                    }, 5000, tag + "the strip scrolls out of view");
                    tryVerify(() => !shows(), 5000, tag + "the bar fades once the list stops");
                    tryVerify(() => {
                        if (top(strip) === 0)
                            return true;
                        turn(list, list.width / 2, list.height * 3 / 4, 1);
                        return false;
                    }, 5000, tag + "the wheel brings it back");
                    const pill = findChild(strip, "favouritePill0");
                    turn(pill, pill.width / 2, pill.height / 2, -1);
                    tryVerify(() => top(strip) < 0, 2000, tag + "a turn over a pill scrolls the list");
                    tryVerify(() => {
                        if (top(strip) === 0)
                            return true;
                        turn(list, list.width / 2, list.height * 3 / 4, 1);
                        return false;
                    }, 5000, tag + "and back");
                } else {
                    compare(top(strip), 0, tag + "nothing to scroll");
                    verify(!shows(), tag + "no bar where nothing scrolls");
                }
                compare(under.wheels, 0, tag + "no wheel turn reached the map");

                // One Tab round from the field reaches every pill, each with its ring whole inside
                // the strip, and the first row.
                const field = findChild(sheet, "searchDestinationBar");
                mouseClick(field);
                const stops = [];
                for (let i = 0; i < 12; ++i) {
                    keyClick(Qt.Key_Tab);
                    const at = test.Window.activeFocusItem;
                    verify(inside(at, sheet), tag + "Tab " + (i + 1) + " stays in the sheet");
                    stops.push(at.objectName);
                    if (at.objectName.startsWith("favouritePill")) {
                        compare(FocusRings.focusShowsOn(test.Window.contentItem, at), "",
                                tag + at.objectName + " shows its ring");
                        const ring = FocusRings.shownRings(test.Window.contentItem)[0];
                        const corner = ring.mapToItem(strip, 0, 0);
                        verify(corner.x >= 0 && corner.y >= 0 && corner.x + ring.width <= strip.width
                               && corner.y + ring.height <= strip.height,
                               tag + at.objectName + "'s ring lies whole inside the strip");
                    }
                }
                for (const name of ["favouritePill0", "favouritePill1", "favouritePill2", "searchRow0"])
                    verify(stops.includes(name), tag + "Tab reaches " + name + ": " + stops.join(", "));
                vs.searchDestinationViewPresented = false;
                waitForLeavingLayers(screen);
            }
        } finally {
            support.setFavouritePlaces([]);
        }
    }

    // A layer that covers the filter bar where the cards span the window covers it beside the
    // card column too: the bar steps aside while it is open and comes back when it closes.
    function test_filterBarStepsAsideForALayerThatCoversIt_data() {
        return [
            { tag: "settings", layer: "settingsLayer", surface: "",
              open: () => { vs.isSettingPresented = true; },
              close: () => { vs.isSettingPresented = false; } },
            { tag: "destination search", layer: "searchLayer", surface: "searchDestinationView",
              open: () => { vs.requestSearchDestinationView(); support.runPending(); },
              close: () => { vs.searchDestinationViewPresented = false; } },
            { tag: "planner", layer: "plannerLayer", surface: "",
              open: () => { support.makeJourneySearch(); vs.journeySearchViewPresented = true; },
              close: () => { vs.journeySearchViewPresented = false; } }
        ];
    }

    function test_filterBarStepsAsideForALayerThatCoversIt(data) {
        const screen = makeScreen();
        const group = findChild(screen, "filterGroup");
        const bar = findChild(screen, "filterBar");
        data.open();
        const layer = layerOf(screen, data.layer);
        tryVerify(() => layer.item !== null, 5000, "the layer is built");
        const surface = data.surface === "" ? layer.item : findChild(layer.item, data.surface);
        verify(surface !== null);
        // The cards span the narrow window: once in, the layer lies over the whole bar.
        tryVerify(() => surface.mapToItem(screen, 0, 0).y <= bar.mapToItem(screen, 0, 0).y, 5000,
                  "the layer reaches above the bar");
        waitUntilStill(surface);
        compare(surface.mapToItem(screen, 0, 0).y, 0);
        verify(surface.mapToItem(screen, 0, surface.height).y >= bar.mapToItem(screen, 0, bar.height).y);

        screen.width = 1280;
        screen.height = 800;
        verify(screen.layers.layout.mapCardColumnWidth > 0);
        verify(!group.visible, "no chips beside the column");
        data.close();
        tryVerify(() => group.visible, 5000, "the bar comes back");
    }

    // The map's floating controls stand on the choose-on-map panel and on both place cards: 60
    // high without a position, 120 with one, following the position as it comes and goes.
    function test_mapControlsFollowThePosition_data() {
        return [
            { tag: "choosing on the map", controls: "findingOnMapControls", layer: "findingOnMapLayer",
              open: () => { vs.findingOnMapPresented = true; } },
            { tag: "dropped-pin card", controls: "pinOnMapControls", layer: "pinOnMapLayer",
              open: () => { support.pickPlace("Dropped pin"); vs.pinOnMapDetailInfoCardPresented = true; } },
            { tag: "search result card", controls: "searchResultControls", layer: "searchResultLayer",
              open: () => { support.pickPlace("Pier"); vs.selectedSearchResultCardPresented = true; } }
        ];
    }

    function test_mapControlsFollowThePosition(data) {
        support.setUserLocation(false);
        const screen = makeScreen();
        vs.dashboardCardPresented = false;
        data.open();
        const layer = layerOf(screen, data.layer);
        tryVerify(() => layer.item !== null, 5000, "the layer is built");
        let controls = null;
        tryVerify(() => (controls = findChild(layer.item, data.controls)) !== null, 5000,
                  "the controls are built");
        const locate = findChild(controls, "locateMe");
        compare(controls.height, 60);
        verify(!locate.visible);

        support.setUserLocation(true);
        compare(controls.height, 120);
        verify(locate.visible);

        support.setUserLocation(false);
        compare(controls.height, 60);
        verify(!locate.visible);
    }

    // The loading-error panel fills the window; its message lies wholly in the open map beside the
    // card column of a wide window, centred there, and where the cards span the window it keeps the
    // panel's own margins. Shown twice, as a map that fails again after a retry is.
    function test_mapLoadingErrorMessageLiesInTheOpenMap_data() {
        return [ { tag: "narrow", width: 430 }, { tag: "just wide", width: 700 }, { tag: "wide", width: 1280 } ];
    }

    function test_mapLoadingErrorMessageLiesInTheOpenMap(data) {
        const narrow = test.width;
        test.width = data.width;
        try {
            const screen = makeScreen();
            screen.width = data.width;
            screen.height = 800;
            const column = screen.layers.layout.mapCardColumnWidth;
            compare(column > 0, data.width > 600);
            for (let round = 0; round < 2; ++round) {
                vs.mapLoadingErrorPresented = true;
                const panel = layerOf(screen, "mapLoadingError").item;
                verify(panel !== null);
                compare(panel.mapToItem(screen, 0, 0).x, 0);
                compare(panel.width, data.width);
                const message = findChild(panel, "errorMessage");
                const button = findChild(panel, "retryButton");
                compare(message.text, "The map couldn't be loaded. Please try again.");
                const left = message.mapToItem(screen, (message.width - message.contentWidth) / 2, 0).x;
                const right = left + message.contentWidth;
                verify(left >= column + 28 && right <= data.width - 28,
                       "the message spans " + left + " to " + right + " beside a column of " + column);
                fuzzyCompare((left + right) / 2, column + (data.width - column) / 2, 1);
                fuzzyCompare(button.mapToItem(screen, button.width / 2, 0).x, column + (data.width - column) / 2, 1);
                compare(message.mapToItem(screen, 0, 0).y, 800 * 0.2);
                if (column === 0) {
                    compare(message.mapToItem(screen, 0, 0).x, 28);
                    compare(message.width, data.width - 56);
                }
                mouseClick(button);
                support.runPending();
                compare(vs.mapLoadingErrorPresented, false);
            }
        } finally {
            test.width = narrow;
        }
    }

    // Across the bar with its 60 leading points, the chips are invisible left of 1/7 of that width,
    // fade in up to 3/14 and are whole beyond, to the bar's trailing edge.
    function test_filterBarFadesInAtItsLeadingSide_data() {
        return [ { tag: "narrow", width: 430 }, { tag: "wide", width: 1280 } ];
    }

    function test_filterBarFadesInAtItsLeadingSide(data) {
        if (!MapChrome.parkingEnabled)
            support.deliverConfiguration(true);
        const screen = makeScreen();
        screen.width = data.width;
        const bar = findChild(screen, "filterBar");
        const mask = findChild(bar, "filterFadeMask");
        const ramp = findChild(mask, "fadeRamp");
        const opaque = findChild(mask, "fadeOpaque");
        const padded = bar.mapToItem(screen, bar.width, 0).x; // the padded bar starts at the window's edge
        verify(padded > 60);
        const x = (item, at) => item.mapToItem(screen, at, 0).x;
        fuzzyCompare(x(ramp, 0), padded / 7, 1e-6);
        fuzzyCompare(x(ramp, ramp.width), padded * 3 / 14, 1e-6);
        fuzzyCompare(x(opaque, 0), padded * 3 / 14, 1e-6);
        fuzzyCompare(x(opaque, opaque.width), padded, 1e-6);
        // Nothing but the ramp and the opaque part lets the chips through.
        compare(mask.children.length, 2);
        compare(ramp.gradient.stops[0].color.a, 0);
        compare(ramp.gradient.stops[1].color.a, 1);
        compare(opaque.color.a, 1);
        compare(mask.width, bar.width);
        // The effect the bar creates where the mask is drawn shows the chips through this mask.
        const effect = Qt.createComponent("qrc:/qt/qml/Orvel/AppMap/qml/FilterFadeEffect.qml");
        compare(effect.status, Component.Ready, effect.errorString());
        const shown = effect.createObject(bar);
        verify(shown);
        compare(shown.maskSource, mask);
        shown.destroy();

        // The software renderer (which these tests run on) draws no mask: there the chips fade in
        // through strips a step more opaque each, and are whole right of the ramp.
        verify(!bar.fades);
        const fade = findChild(bar, "softwareFade");
        tryCompare(fade, "status", Loader.Ready);
        waitForRendering(bar);
        const image = grabImage(bar);
        const chip = findChild(bar, "chip_" + bar.filters[0]);
        const row = chip.mapToItem(bar, 0, 3).y; // above the icon and title, inside the pill
        const left = chip.mapToItem(bar, 0, 0).x;
        const start = bar.fadeStart, end = bar.fadeEnd;
        verify(left < end - 6, "the first chip reaches into the ramp");
        // How far the drawn colour is from the chip's own fill, along its top.
        const fill = chip.fill;
        const away = at => {
            const c = image.pixel(Math.round(at), Math.round(row));
            return Math.abs(c.r - fill.r) + Math.abs(c.g - fill.g) + Math.abs(c.b - fill.b);
        };
        const early = Math.max(start, left + 10) + 1, late = end - 2; // clear of the pill's rounded end
        verify(away(late) < away(early),
               "closer to the fill across the ramp: " + away(early) + " then " + away(late));
        verify(away(late) > 0.005, "still fading at the ramp's end: " + away(late));
        verify(away(end + 4) < 0.005, "whole beyond the ramp: " + away(end + 4));
        // The faded part of a chip still takes the click, as where the mask is drawn.
        const other = findChild(bar, "chip_" + bar.filters[1]);
        mouseClick(other);
        verify(!chip.selected);
        mouseClick(bar, (early + late) / 2, row + 10);
        verify(chip.selected, "a click on the chip's faded part chooses its filter");
    }

    // In a window as narrow as a phone the row scrolls: the chosen chip comes into view, whole and
    // clear of the fade where the row can scroll that far, whether the traveller or the app chose it.
    function test_theChosenChipComesIntoView() {
        if (!MapChrome.parkingEnabled)
            support.deliverConfiguration(true);
        const screen = makeScreen();
        const bar = findChild(screen, "filterBar");
        const chip = filter => findChild(bar, "chip_" + filter);
        const transit = chip(FilterPOIType.FilterPOIType.public_transport);
        const parking = chip(FilterPOIType.FilterPOIType.parking);
        verify(transit && parking);
        const left = item => item.mapToItem(bar, 0, 0).x;
        // Clear of the fade, or where it lies with the row at its start (item.x, in the row).
        const inView = item => left(item) >= Math.min(bar.fadeEnd, item.x) - 0.5
                       && left(item) + item.width <= bar.width + 0.5;
        waitForRendering(bar);
        verify(inView(transit), "the first chip shows at the start");
        verify(!inView(parking), "the last chip starts out of view");
        for (let round = 1; round <= 2; ++round) {
            // The wheel brings parking in; a click on it chooses it.
            const y = parking.mapToItem(bar, 0, parking.height / 2).y;
            for (let i = 0; i < 10 && !inView(parking); ++i)
                mouseWheel(bar, bar.width - 20, y, 0, -120);
            verify(inView(parking), "the wheel scrolls the row, round " + round);
            mouseClick(parking);
            compare(map.filterActive, FilterPOIType.FilterPOIType.parking);
            // Then transit, by its end that still shows.
            mouseClick(transit, transit.width - 15, transit.height / 2);
            compare(map.filterActive, FilterPOIType.FilterPOIType.public_transport);
            tryVerify(() => inView(transit), 2000, "transit comes back into view, round " + round
                      + ": it starts at " + left(transit));
            // Parking chosen elsewhere in the app.
            map.filterActive = FilterPOIType.FilterPOIType.parking;
            tryVerify(() => inView(parking), 2000, "parking comes into view, round " + round);
            map.filterActive = FilterPOIType.FilterPOIType.public_transport;
            tryVerify(() => inView(transit), 2000, "transit comes into view again, round " + round);
        }
    }

    // Beside the planner in a wide window the map keeps a cycling trip's filter after the trip's
    // card goes back to the planner; the traveller's own filter comes back with the dashboard.
    function test_backFromACyclingTripToThePlannerKeepsTheTripsFilter() {
        const screen = makeScreen();
        screen.width = 1280;
        support.planCyclingTrip();
        compare(map.filterActive, FilterPOIType.FilterPOIType.cycling);
        const trip = layerOf(screen, "tripDetailsLayer");
        tryVerify(() => trip.item !== null && trip.shown);
        const back = findChild(trip.item, "tripBackButton");
        waitUntilStill(back);
        mouseClick(back);
        support.runPending();
        compare(vs.journeyDetailsCardPresented, false);
        compare(shown(screen), ["plannerLayer"]);
        compare(map.filterActive, FilterPOIType.FilterPOIType.cycling);

        const planner = layerOf(screen, "plannerLayer");
        const plannerBack = findChild(planner.item, "plannerBackButton");
        waitUntilStill(plannerBack);
        mouseClick(plannerBack);
        support.runPending();
        compare(shown(screen), ["dashboardLayer"]);
        compare(map.filterActive, FilterPOIType.FilterPOIType.public_transport);
    }

    // Results shown on the map in a wide window: no card fills the column, so the map controls
    // stand at the window's trailing corner and the camera keeps the results above them.
    function test_resultsOnTheMapInAWideWindow() {
        const screen = makeScreen();
        screen.width = 1280;
        screen.height = 800;
        vs.dashboardCardPresented = false;
        vs.searchItemsOnMapPresented = true;
        const layer = layerOf(screen, "itemsOnMapLayer");
        tryVerify(() => layer.item !== null);
        compare(screen.layers.layout.mapCardColumnWidth, 480);
        compare(screen.layers.layout.mapAvailableTopSpace, screen.layers.layout.availableTopSpace);
        verify(screen.layers.layout.mapAvailableTopSpace < 800 - 200);
        const controls = findChild(findChild(layer.item, "itemsOnMapControls"), "overlayColumn");
        tryVerify(() => controls.width > 0);
        compare(controls.mapToItem(screen, controls.width, 0).x, 1280 - 10);
        vs.searchItemsOnMapPresented = false;
        compare(screen.layers.layout.mapAvailableTopSpace, 800);
    }

    function test_wideWindowKeepsCardsInAColumn() {
        const screen = makeScreen();
        const column = findChild(screen, "cardColumn");
        compare(column.width, 430);
        screen.width = 1280;
        compare(column.width, 480);
        compare(screen.layers.layout.mapCardColumnWidth, 480);
        // Beside the column the camera frames a selection into the whole height.
        compare(screen.layers.layout.mapAvailableTopSpace, screen.height);
        screen.width = 600;
        compare(column.width, 600);
        compare(screen.layers.layout.mapCardColumnWidth, 0);
        compare(screen.layers.layout.mapAvailableTopSpace, screen.layers.layout.availableTopSpace);
    }

    // The planner's back button clears the planner's flag first, in the card animation; then the
    // map shows the saved places again and goes back to the traveller, outside it.
    function test_plannerBackClearsItsFlagBeforeTheMapCalls() {
        const screen = makeScreen();
        support.makeJourneySearch();
        vs.dashboardCardPresented = false;
        vs.journeySearchViewPresented = true;
        const planner = layerOf(screen, "plannerLayer");
        tryVerify(() => planner.item !== null && planner.shown);
        const back = findChild(planner.item, "plannerBackButton");
        waitUntilStill(back);
        const order = [];
        const animation = () => vs.isInCardAnimation() ? " (animated)" : "";
        const flag = () => order.push("flag " + vs.journeySearchViewPresented + animation());
        const reload = () => order.push("reload" + animation());
        vs.journeySearchViewPresentedChanged.connect(flag);
        map.favouriteItemsAnnotationsChanged.connect(reload);
        mouseClick(back);
        vs.journeySearchViewPresentedChanged.disconnect(flag);
        map.favouriteItemsAnnotationsChanged.disconnect(reload);
        compare(order.slice(0, 2), ["flag false (animated)", "reload"]);
    }

    // The trip card's back button closes it in the card animation; the header's close button
    // closes it at once, without an animation of its own.
    function test_tripCardBackAnimatesAndCloseDoesNot_data() {
        return [ { tag: "back button", control: "tripBackButton", animated: true },
                 { tag: "header close button", control: "closeButton", animated: false } ];
    }

    function test_tripCardBackAnimatesAndCloseDoesNot(data) {
        const screen = makeScreen();
        support.showTrip();
        const layer = layerOf(screen, "tripDetailsLayer");
        tryVerify(() => layer.item !== null && layer.shown);
        const control = data.control === "closeButton"
                        ? findChild(findChild(layer.item, "tripHeader"), "closeButton")
                        : findChild(layer.item, data.control);
        verify(control !== null && control.visible, data.control);
        waitUntilStill(control);
        const seen = [];
        const record = () => seen.push(vs.isInCardAnimation());
        vs.journeyDetailsCardPresentedChanged.connect(record);
        mouseClick(control);
        vs.journeyDetailsCardPresentedChanged.disconnect(record);
        compare(vs.journeyDetailsCardPresented, false);
        compare(seen, [data.animated]);
        compare(layer.active, data.animated, "a card closed at once goes at once");
    }

    // The place cards' second line: a picked place shows its address as it is (an empty address
    // is one empty line, no address no line); only the dropped pin blanks an empty line with one
    // line feed.
    function test_placeCardsSecondLine_data() {
        return [
            { tag: "picked place without an address", layer: "searchResultLayer", address: undefined,
              flag: "selectedSearchResultCardPresented", shown: false },
            { tag: "picked place with an empty address", layer: "searchResultLayer", address: "",
              flag: "selectedSearchResultCardPresented", shown: true, text: "", lines: 1 },
            { tag: "picked place with an address", layer: "searchResultLayer", address: "1 Pier Road",
              flag: "selectedSearchResultCardPresented", shown: true, text: "1 Pier Road", lines: 1 },
            { tag: "dropped pin with a name and no address", layer: "pinOnMapLayer", address: undefined,
              flag: "pinOnMapDetailInfoCardPresented", shown: true, text: "\n", lines: 2 }
        ];
    }

    function test_placeCardsSecondLine(data) {
        const screen = makeScreen();
        support.pickPlaceAt("Pier", data.address);
        vs.dashboardCardPresented = false;
        vs[data.flag] = true;
        const layer = layerOf(screen, data.layer);
        let title = null;
        tryVerify(() => layer.item !== null && (title = findChild(layer.item, "placeTitle")) !== null
                  && title.visible, 5000, "the card is up");
        compare(title.text, "Pier");
        const content = findChild(layer.item, "placeContent");
        compare(content.visible, data.shown);
        if (!data.shown)
            return;
        compare(content.text, data.text);
        compare(content.lineCount, data.lines);
        compare(content.height, LineSpacing.wrappedHeight(content, 6));
    }

    // A picked place whose name wraps to two lines: the card grows to its content, so Route stands
    // whole above the window's bottom edge, 32 plus the column's 8 and its own padding of 16 above
    // it, at either width.
    function test_aTwoLineTitleKeepsRouteInTheWindow_data() {
        return [{ tag: "360 wide", width: 360 }, { tag: "430 wide", width: 430 }];
    }

    function test_aTwoLineTitleKeepsRouteInTheWindow(data) {
        const screen = createTemporaryObject(screenComponent, windowKeys, { width: data.width });
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        for (let round = 1; round <= 2; ++round) {
            support.pickPlaceAt("Royal Exhibition Building and Carlton Gardens Visitor Centre " + round,
                                "Nicholson Street, Carlton VIC 3053");
            vs.dashboardCardPresented = false;
            vs.selectedSearchResultCardPresented = true;
            const layer = layerOf(screen, "searchResultLayer");
            let route = null;
            tryVerify(() => layer.item !== null
                      && (route = findChild(layer.item, "placeRouteButton")) !== null && route.visible,
                      5000, "the card is up, round " + round);
            waitForLeavingLayers(screen);
            const title = findChild(layer.item, "placeTitle");
            compare(title.lineCount, 2, "the name wraps");
            const card = findChild(layer.item, "dockedCard");
            const body = findChild(layer.item, "searchResultCardBody");
            tryCompare(card, "height", body.implicitHeight);
            waitForRendering(card);
            const bottom = screen.mapToItem(null, 0, screen.height).y;
            compare(card.mapToItem(null, 0, card.height).y, bottom, "the card stands on the bottom edge");
            compare(route.mapToItem(null, 0, route.height).y, bottom - 32 - 8 - 16, "round " + round);
            compareRouteSlot(body, "round " + round);
            verify(bottom <= test.Window.window.height);
            vs.selectedSearchResultCardPresented = false;
            support.clearCards();
            waitForLeavingLayers(screen);
        }
    }

    // The search sheet's and the place cards' wrapping texts keep their own spacing between their
    // lines: the row's address 5 and the not-found line 9 in the sheet, the title and second line
    // 6 on the cards (the dropped pin's title keeps to one line).
    function test_searchTextsKeepTheirLineSpacing_data() {
        return [
            { tag: "search sheet", layer: "searchLayer", texts: [["rowAddress", 5], ["notFoundLine", 9]],
              open: () => { vs.requestSearchDestinationView(); support.runPending(); support.answerSearch(2); } },
            { tag: "search result card", layer: "searchResultLayer", texts: [["placeTitle", 6], ["placeContent", 6]],
              open: () => { support.pickPlace("Pier"); vs.dashboardCardPresented = false;
                            vs.selectedSearchResultCardPresented = true; } },
            { tag: "dropped pin card", layer: "pinOnMapLayer", texts: [["placeContent", 6]],
              open: () => { support.pickPlace("Dropped pin"); vs.dashboardCardPresented = false;
                            vs.pinOnMapDetailInfoCardPresented = true; } }
        ];
    }

    function test_searchTextsKeepTheirLineSpacing(data) {
        const screen = makeScreen();
        data.open();
        const layer = layerOf(screen, data.layer);
        tryVerify(() => layer.item !== null, 5000, "the layer is built");
        for (const [name, spacing] of data.texts) {
            let text = null;
            tryVerify(() => (text = findChild(layer.item, name)) !== null && text.visible, 5000, name);
            text.text = "Level 3, 200 Flinders Street, Melbourne, opposite the station's main entrance and on";
            tryVerify(() => text.lineCount >= 2, 5000, name + " wraps");
            compare(text.height, LineSpacing.wrappedHeight(text, spacing), name);
        }
    }

    // The choose-on-map panel stacks its pieces at the default spacing of 8: a 27-point blank, the
    // hand, the title with 12 above it, the hint straight under it and 30 below the hint. Each text
    // keeps 4 between its lines only: n lines stand n h + (n - 1) 4 high, one line h.
    function test_chooseOnMapPanelStacksAtTheDefaultSpacing() {
        const screen = makeScreen();
        vs.dashboardCardPresented = false;
        vs.findingOnMapPresented = true;
        const layer = layerOf(screen, "findingOnMapLayer");
        let panel = null;
        tryVerify(() => layer.item !== null && (panel = findChild(layer.item, "findingOnMapPanel")) !== null,
                  5000, "the panel is up");
        const title = findChild(panel, "findingOnMapTitle");
        const hint = findChild(panel, "findingOnMapHint");
        const hand = Array.from(title.parent.children).find(c => c.name === "hand_point_ic");
        const top = item => item.mapToItem(panel, 0, 0).y;
        const bottom = item => item.mapToItem(panel, 0, item.height).y;
        compare(top(hand), 27 + 8, "the hand");
        compare(top(title) - bottom(hand), 8, "the title's stack spacing");
        compare(title.topPadding, 12, "the title's own padding");
        compare(top(hint) - bottom(title), 8, "the hint straight under the title");
        compare(panel.height - bottom(hint), 30, "under the hint");
        for (const text of [title, hint]) {
            const one = text.height;
            compare(text.lineCount, 1);
            compare(one - text.topPadding, LineSpacing.wrappedHeight(text, 4), text.objectName + " one line");
            text.text = "Press and hold anywhere on the map, then let go to drop a pin where you want"
                        + " to start or end the trip";
            tryVerify(() => text.lineCount >= 2, 5000, text.objectName + " wraps");
            compare(text.height - text.topPadding, LineSpacing.wrappedHeight(text, 4), text.objectName);
        }
    }

    // The settings panel opened with the settings button and closed with its back button, as a
    // person does: `inPanel(panel, menu, bar)` runs while it is open and still.
    function throughTheSettingsPanel(screen, inPanel) {
        const gear = findChild(screen, "settingsButton");
        verify(gear !== null && gear.visible, "the settings button shows");
        mouseClick(gear);
        compare(vs.isSettingPresented, true);
        const layer = layerOf(screen, "settingsLayer");
        tryVerify(() => layer.item !== null, 5000, "the panel is built");
        const menu = findChild(layer.item, "settingsMenu");
        let content = null;
        tryVerify(() => (content = findChild(menu, "settingsContent")) !== null, 5000, "the menu is in");
        tryCompare(layer, "slideOffset", 0, 5000);
        waitUntilStill(content);
        inPanel(layer.item, menu, findChild(layer.item, "settingsScrollBar"));
        mouseClick(findChild(layer.item, "settingsBack"));
        compare(vs.isSettingPresented, false);
        waitForLeavingLayers(screen);
    }

    // The panel stands its back button near its top and the menu below it. The menu of a window too
    // short for it scrolls under the wheel, which stays with the panel, and its scroll bar shows
    // while it moves and fades once it stops; in a window tall enough for the whole menu the
    // wheel moves nothing and no bar shows. Opened twice each.
    function test_settingsMenuScrollsWithAnIndicator_data() {
        return [ { tag: "short window", height: 420, scrolls: true },
                 { tag: "tall window", height: 844, scrolls: false } ];
    }
    function test_settingsMenuScrollsWithAnIndicator(data) {
        const under = createTemporaryObject(underTheCards, windowKeys);
        const screen = makeScreen();
        screen.height = data.height;
        for (let round = 0; round < 2; ++round) {
            throughTheSettingsPanel(screen, (panel, menu, bar) => {
                const tag = "round " + round + ": ";
                verify(bar !== null, "the menu has a scroll bar");
                const indicator = bar.contentItem;
                // The bar's handle is drawn: the bar and the handle are visible and not faded out.
                const shows = () => indicator.visible && indicator.opacity > 0;
                compare(menu.contentY, 0, tag + "the menu opens at its top");
                // The back button 16 in and 20 down, clear of the window's edge; the menu 30
                // under it down to the panel's foot, padded 16 on either side.
                const back = findChild(panel, "settingsBack");
                const at = (item, x, y) => item.mapToItem(panel, x, y);
                compare(at(back, 0, 0), Qt.point(16, 20), tag + "the back button");
                compare(at(menu, 0, 0).y - at(back, 0, back.height).y, 30, tag + "under the back button");
                compare(at(menu, 0, menu.height).y, panel.height, tag + "the menu's foot");
                const content = findChild(menu, "settingsContent");
                compare(at(content, 0, 0).x, 16, tag + "the menu's leading padding");
                compare(panel.width - at(content, content.width, 0).x, 16, tag + "its trailing padding");
                compare(menu.contentHeight > menu.height, data.scrolls,
                        tag + menu.contentHeight + " in " + menu.height);
                // Nothing moved yet: no bar.
                verify(!shows(), tag + "no bar before the menu moves");
                const x = menu.width / 2;
                const y = menu.height / 2;
                mouseWheel(menu, x, y, 0, -120);
                if (data.scrolls) {
                    tryVerify(() => menu.contentY > 0, 2000, tag + "the wheel scrolls the menu");
                    tryVerify(shows, 2000, tag + "the bar shows while it moves");
                    const barRight = bar.mapToItem(menu, bar.width, 0).x;
                    fuzzyCompare(barRight, menu.width, 1, tag + "the bar stands at the trailing edge");
                    tryVerify(() => !shows(), 5000, tag + "the bar fades once it stops");
                    mouseWheel(menu, x, y, 0, 240);
                    tryVerify(shows, 2000, tag + "the bar shows again");
                    tryCompare(menu, "contentY", 0, 2000, tag + "the wheel brings the top back");
                } else {
                    compare(menu.contentY, 0, tag + "nothing to scroll");
                    verify(bar.size >= 1, tag + "the bar spans the whole menu");
                    verify(!shows(), tag + "no bar where nothing scrolls");
                }
                compare(under.wheels, 0, tag + "no wheel turn reached the map");
            });
        }
    }

    // The account incentive keeps 5 between its lines only: one line stands one line high, two
    // lines two line heights and 5. Signed out and signed in, in a narrow and a wide window, each
    // menu opened twice.
    function test_settingsIncentiveKeepsItsLineSpacing() {
        support.deliverConfiguration(true, true);
        const wide = test.width;
        test.width = 1280;
        try {
            const screen = makeScreen();
            for (const signedIn of [false, true]) {
                support.setSignedIn(signedIn);
                for (const [width, lines] of [[1280, 1], [240, 2]]) {
                    screen.width = width;
                    for (let round = 0; round < 2; ++round) {
                        throughTheSettingsPanel(screen, (panel, menu, bar) => {
                            const tag = (signedIn ? "signed in" : "signed out") + ", " + width
                                        + " wide, round " + round + ": ";
                            const text = findChild(panel, "settingsIncentive");
                            verify(text !== null && text.visible, tag + "the account section shows");
                            compare(text.text, Strings.text(signedIn ? "settings_signin_incentive_logged_in"
                                                                     : "settings_signin_incentive"));
                            compare(text.lineCount, lines, tag + "lines");
                            const metrics = Qt.createQmlObject("import QtQuick; FontMetrics {}", text);
                            metrics.font = text.font;
                            const h = metrics.height;
                            metrics.destroy();
                            compare(text.height, lines * h + (lines - 1) * 5, tag + "height");
                            // The next row (the 16-point gap) starts right under the text.
                            const button = findChild(panel, signedIn ? "settingsLogOut" : "settingsSignIn");
                            compare(button.mapToItem(text, 0, 0).y - text.height, 16, tag + "the gap under it");
                        });
                    }
                }
            }
        } finally {
            support.setSignedIn(false);
            support.deliverConfiguration(true);
            test.width = wide;
        }
    }
}
