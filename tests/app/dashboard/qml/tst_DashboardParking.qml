import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking
import Orvel.DashboardTest

// The home card in parking mode, on a real map store: the filter docks the card from any position
// (the same filter again too), brings the filter button, the car parks in the list's place and
// the picked place's name in the search bar; Apply closes the side menu and fetches only for a
// changed filter; the no-parking notice sits among the map controls and fades with them; the
// zoom hint stands in for the card's body.
TestCase {
    id: test
    name: "DashboardParking"
    when: windowShown
    width: 390
    height: 844
    visible: true

    readonly property MapStore map: DashboardTestSupport.mapStore
    readonly property int parkingFilter: FilterPOIType.FilterPOIType.parking
    readonly property int stopsFilter: FilterPOIType.FilterPOIType.public_transport

    // The map screen's carrier of the filter menu's Apply.
    property parkingFilterPresenter presenter
    CardGeometryLayout { id: geometry }
    Component {
        id: card
        DashboardSlot {
            width: 390
            height: 844
            minVisibleHeight: geometry.minDashboardVisibleHeight
            mapStore: DashboardTestSupport.mapStore
            viewState: DashboardTestSupport.viewState
            parkingFilterPresenter: test.presenter
        }
    }

    // The map's filter, delivered to the card as the app's run loop would.
    function setFilter(filter) {
        map.filterActive = filter;
        DashboardTestSupport.runPending();
    }

    function init() {
        map.filterParkingState.heightValue = 0;
        map.filterActive = stopsFilter;
        DashboardTestSupport.setZoomedOutForParking(false);
        DashboardTestSupport.runPending();
    }

    function make(properties) {
        const c = createTemporaryObject(card, test, properties || {});
        verify(c !== null);
        waitForRendering(c);
        // The card slides in from the bottom edge first.
        const body = findChild(c, "dashboardCard");
        tryVerify(() => Math.abs(body.mapToItem(c, 0, 0).y - (c.card.y + body.y)) < 0.5, 3000);
        return c;
    }

    // Moves the card to a resting padding and lets its move finish.
    function moveTo(c, padding) {
        c.refresh(padding);
        tryCompare(c.card, "y", padding, 2000);
    }

    // What the bar shows: the selected result's name, or its placeholder without one.
    function searchBarText(c) {
        return findChild(findChild(c, "searchBar"), "searchBarText").text;
    }

    function test_parkingFilterDocksTheCardAndSwapsItsContent() {
        const c = make();
        const filterButton = findChild(c, "parkingFilterButton");
        const list = findChild(c, "dashboardList");
        const searchBar = findChild(c, "searchBar");
        verify(!filterButton.visible, "no filter button for stops");
        compare(list.y, searchBar.y + searchBar.height + 16);
        compare(findChild(c, "offStreetParkingList"), null, "no car park list is made for stops");

        moveTo(c, c.gesture.middlePadding);
        setFilter(parkingFilter);
        tryCompare(c.card, "y", c.maximumTopPadding, 2000);
        compare(c.gesture.topPadding, c.maximumTopPadding);
        verify(filterButton.visible);
        const icon = filterButton.children[filterButton.children.length - 1];
        compare(icon.name, "icnFilter_off");
        compare(list.y, searchBar.y + searchBar.height, "no gap under the search bar in parking mode");
        verify(findChild(c, "offStreetParkingList").visible);
        verify(!findChild(c, "exploreSection").visible);

        // The same filter again docks the card too.
        moveTo(c, c.gesture.middlePadding);
        setFilter(parkingFilter);
        tryCompare(c.card, "y", c.maximumTopPadding, 2000);

        // The search bar shows the picked place in parking mode only.
        c.selectedResultName = "Pier Street";
        compare(searchBarText(c), "Pier Street");
        c.selectedResultName = "";
        compare(searchBarText(c), Strings.text("search_where_to"));
        c.selectedResultName = "Pier Street";
        setFilter(stopsFilter);
        compare(searchBarText(c), Strings.text("search_where_to"));
        verify(!filterButton.visible);
        verify(!findChild(c, "offStreetParkingList").visible);
    }

    function test_applyFetchesOnlyForAChangedFilter() {
        const c = make();
        setFilter(parkingFilter);
        DashboardTestSupport.showRegion(15);
        DashboardTestSupport.searchParkingAgain();
        verify(DashboardTestSupport.answerParking(2));
        const sent = DashboardTestSupport.parkingRequests();
        const filterButton = findChild(c, "parkingFilterButton");
        const sideMenu = findChild(c, "parkingSideMenu");

        // Open with a click, apply the unchanged copy with the keyboard: closed, nothing fetched.
        mouseClick(filterButton);
        tryVerify(() => sideMenu.menu.isOpen);
        const apply = findChild(c, "parkingFilterApply");
        apply.forceActiveFocus();
        keyClick(Qt.Key_Space);
        tryVerify(() => !sideMenu.menu.isOpen);
        compare(DashboardTestSupport.parkingRequests(), sent, "an equal filter fetches nothing");

        // A vehicle height of 2 m: closed, one search for the region with that height.
        mouseClick(filterButton);
        tryVerify(() => sideMenu.menu.isOpen);
        sideMenu.menu.workingCopy.heightValue = 2.0;
        mouseClick(findChild(c, "parkingFilterApply"));
        tryVerify(() => !sideMenu.menu.isOpen);
        compare(DashboardTestSupport.parkingRequests(), sent + 1);
        compare(DashboardTestSupport.lastVehicleHeight(), 2.0);
        const icon = filterButton.children[filterButton.children.length - 1];
        compare(icon.name, "icnFilter_on", "the button shows the filter differs from the default");
    }

    // The side menu is made with parking mode's first switch: opened, it takes the keyboard, and
    // the window's Escape closes it; closed, it takes no key.
    function test_theSideMenuTakesTheKeyboardAndTheWindowsEscapeClosesIt() {
        const c = make();
        setFilter(parkingFilter);
        const filterButton = findChild(c, "parkingFilterButton");
        const sideMenu = findChild(c, "parkingSideMenu");
        verify(sideMenu !== null, "made when parking mode came on");
        mouseClick(filterButton);
        tryVerify(() => sideMenu.menu.isOpen);
        tryVerify(() => sideMenu.activeFocus, 2000, "the open menu has the keyboard");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !sideMenu.menu.isOpen);
        verify(!sideMenu.activeFocus, "the closed menu hands the keyboard back");
        keyClick(Qt.Key_Escape);
        verify(!sideMenu.menu.isOpen);
        mouseClick(filterButton);
        tryVerify(() => sideMenu.menu.isOpen && sideMenu.activeFocus, 2000,
                  "it opens again with the keyboard");
    }

    function test_noParkingNoticeSitsAmongTheControlsAndFadesWithThem() {
        const c = make();
        setFilter(parkingFilter);
        DashboardTestSupport.showRegion(15);
        DashboardTestSupport.searchParkingAgain();
        verify(DashboardTestSupport.answerParking(0));
        const notice = findChild(c, "noParkingThisAreaNotice");
        const filterButton = findChild(c, "parkingFilterButton");
        const controls = findChild(c, "dashboardControls");
        tryVerify(() => notice.visible && notice.width > 0);
        waitForRendering(c);

        // Above the card's body, level with the filter button's bottom, between the button and the
        // map controls on the right.
        const body = findChild(c, "dashboardCard");
        const noticeBox = notice.mapToItem(c, 0, 0, notice.width, notice.height);
        const buttonBox = filterButton.mapToItem(c, 0, 0, filterButton.width, filterButton.height);
        const bodyTop = body.mapToItem(c, 0, 0).y;
        verify(noticeBox.y + noticeBox.height <= bodyTop, "the notice is not under the card");
        verify(noticeBox.y >= 0 && noticeBox.y + noticeBox.height <= c.height, "the notice is on screen");
        compare(noticeBox.y + noticeBox.height, buttonBox.y + buttonBox.height);
        verify(noticeBox.x > buttonBox.x + buttonBox.width);
        verify(noticeBox.x + noticeBox.width < c.width - 60);
        compare(notice.height, 40);

        // Full screen: faded with the controls though still presented, and the faded controls
        // take no press; back down: shown again.
        c.gesture.dragChanged(-2000);
        c.gesture.dragEnded(-2000);
        const parkingControls = findChild(c, "parkingControls");
        tryCompare(parkingControls, "opacity", 0, 2000);
        tryCompare(controls, "opacity", 0, 2000);
        verify(notice.presented);
        verify(!parkingControls.visible && !controls.visible);
        c.gesture.dragChanged(2000);
        c.gesture.dragEnded(2000);
        tryCompare(parkingControls, "opacity", 1, 2000);

        // The next search that finds something takes it away.
        DashboardTestSupport.searchParkingAgain();
        verify(DashboardTestSupport.answerParking(1));
        tryVerify(() => !notice.visible);

        // So does leaving parking, at once.
        DashboardTestSupport.searchParkingAgain();
        verify(DashboardTestSupport.answerParking(0));
        tryVerify(() => notice.visible);
        setFilter(stopsFilter);
        verify(!notice.visible);
    }

    // In every position the body sits right under the controls row, full screen included: there
    // it covers the foot of the map's filter bar.
    function test_bodySitsUnderTheControlsRowInEveryPosition() {
        const c = make();
        const body = findChild(c, "dashboardCard");
        const top = () => body.mapToItem(c, 0, 0).y;
        moveTo(c, c.gesture.middlePadding);
        compare(top(), c.gesture.middlePadding + 120);
        c.gesture.dragChanged(-2000);
        c.gesture.dragEnded(-2000);
        tryCompare(c.card, "y", c.gesture.fullscreenTopPosition, 2000);
        compare(top(), c.gesture.fullscreenTopPosition + 120);
        compare(body.height, c.height - top(), "it still reaches the bottom of the screen");
        moveTo(c, c.maximumTopPadding);
        compare(top(), c.maximumTopPadding + 120);
    }

    // A full-screen card that a filter change or a camera move docks brings the map controls
    // back, as a drag down does.
    function test_dockingByFilterOrCameraBringsTheControlsBack() {
        const c = make();
        const controls = findChild(c, "dashboardControls");
        const docks = [
            { name: "filter change", dock: () => setFilter(parkingFilter) },
            { name: "camera move", dock: () => c.collapse() },
        ];
        for (const d of docks) {
            c.gesture.dragChanged(-2000);
            c.gesture.dragEnded(-2000);
            tryCompare(c.card, "y", c.gesture.fullscreenTopPosition, 2000);
            tryCompare(controls, "opacity", 0, 2000, d.name + ": hidden full screen");
            d.dock();
            tryCompare(c.card, "y", c.maximumTopPadding, 2000);
            compare(c.showMapControllButtons, true, d.name);
            tryCompare(controls, "opacity", 1, 2000, d.name + ": the controls are back");
        }
    }

    // A car park row that has the keyboard, at the window's foot with its ring, stays whole when
    // the list grows above it while the card stands still: here the time bar's summary takes
    // more lines for a window on another day. Twice.
    function test_aRowWithTheKeyboardStaysInViewWhenTheListGrowsAboveIt() {
        // A column narrow enough for the summary of a window on another day to take a line more.
        const c = make({ width: 320 });
        setFilter(parkingFilter);
        DashboardTestSupport.showRegion(15);
        DashboardTestSupport.searchParkingAgain();
        verify(DashboardTestSupport.answerParking(20));
        const list = findChild(c, "dashboardList");
        const timeBar = findChild(c, "parkingTimeBar");
        const times = map.parkingTimeStore;
        const start = times.startDate, end = times.endDate;
        const ringTop = row => row.mapToItem(null, 0, 0).y - 3;
        const ringBottom = row => row.mapToItem(null, 0, row.height).y + 3;
        const whole = row => ringTop(row) >= list.mapToItem(null, 0, 0).y && ringBottom(row) <= test.height;
        for (let round = 1; round <= 2; ++round) {
            times.startDate = start;
            times.endDate = end;
            moveTo(c, c.gesture.middlePadding);
            waitForRendering(c);
            // The lowest row that the list can scroll to end a point above the window's foot,
            // with its ring.
            const count = findChild(c, "offStreetParkingList").model.count;
            const last = list.contentHeight - list.height;
            let row = null, before = null;
            for (let i = count - 1; i >= 1 && !row; --i) {
                const candidate = findChild(c, "parkingRow_" + i);
                const contentY = list.contentY + ringBottom(candidate) - (test.height - 1);
                if (contentY > 0 && contentY <= last) {
                    row = candidate;
                    before = findChild(c, "parkingRow_" + (i - 1));
                    list.contentY = contentY;
                }
            }
            verify(row !== null, "round " + round + ": a row the list scrolls to the window's foot");
            verify(whole(before) && whole(row), "round " + round + ": both rows show whole");
            before.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
            verify(row.activeFocus && Theme.keyboardFocusVisible, "round " + round + ": Tab reached the row");
            // The row spans the column from its edge: its ring lies inside it, where the window's edge
            // cuts nothing of it.
            let ring = null;
            for (let i = 0; i < row.children.length; ++i) {
                const child = row.children[i];
                if (child.border !== undefined && child.border.width === 2 && child.visible)
                    ring = child;
            }
            verify(ring !== null, "round " + round + ": the row shows its ring");
            const ringLeft = ring.mapToItem(null, 0, 0).x;
            verify(ringLeft >= 0 && ringLeft + ring.width <= test.width,
                   "round " + round + ": the ring lies inside the window (" + ringLeft + ", " + ring.width + ")");
            waitForRendering(c);
            compare(c.gesture.topPadding, c.gesture.middlePadding, "round " + round + ": the card stands still");
            verify(whole(row), "round " + round + ": the row still shows whole");

            const barHeight = timeBar.height;
            const inList = () => row.mapToItem(list.contentItem, 0, 0).y;
            const placeInList = inList();
            const day = new Date(start.getTime() + 3 * 24 * 3600 * 1000);
            times.startDate = day;
            times.endDate = new Date(day.getTime() + 2 * 3600 * 1000);
            tryVerify(() => timeBar.height > barHeight, 1000, "round " + round + ": the summary takes more lines");
            tryVerify(() => inList() > placeInList, 1000, "round " + round + ": the row moves down the list");
            tryVerify(() => whole(row), 2000, "round " + round + ": the row shows whole again");
            verify(row.activeFocus, "round " + round + ": the row keeps the keyboard");
        }
        times.startDate = start;
        times.endDate = end;
    }

    // A card of the car parks in view in a column narrow enough for the time bar's summary to
    // take a line more for a window on another day, the card resting at full screen.
    function makeParkingList() {
        const c = make({ width: 320 });
        setFilter(parkingFilter);
        DashboardTestSupport.showRegion(15);
        DashboardTestSupport.searchParkingAgain();
        verify(DashboardTestSupport.answerParking(20));
        moveTo(c, c.gesture.fullscreenTopPosition);
        waitForRendering(c);
        return c;
    }
    // Tab from the row before gives `row` the keyboard, with its ring.
    function tabTo(c, index) {
        findChild(c, "parkingRow_" + (index - 1)).forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Tab);
        const row = findChild(c, "parkingRow_" + index);
        verify(row.activeFocus && Theme.keyboardFocusVisible, "Tab reached row " + index);
        return row;
    }
    // Two frames drawn after the card came to rest: the card has looked at where its keyboard's
    // row lies.
    function twoFrames(c) {
        for (let i = 0; i < 2; ++i) {
            c.Window.window.update();
            waitForRendering(c);
        }
    }
    // The time bar's summary for a window of two hours three days on, which takes a line more.
    function windowOnAnotherDay(start) {
        const day = new Date(start.getTime() + 3 * 24 * 3600 * 1000);
        map.parkingTimeStore.startDate = day;
        map.parkingTimeStore.endDate = new Date(day.getTime() + 2 * 3600 * 1000);
    }

    // A move of the card made on purpose keeps its place while a car park row has the keyboard:
    // a collapse on a camera change and a dock on a filter change rest the card at its lowest
    // position, the row below the window, and the card stays there. Twice each.
    function test_aCardMovedOnPurposeStaysWhereItWasMoved_data() {
        return [
            { tag: "camera change", move: c => c.collapse() },
            { tag: "filter change", move: c => setFilter(parkingFilter) },
        ];
    }
    function test_aCardMovedOnPurposeStaysWhereItWasMoved(data) {
        const c = makeParkingList();
        for (let round = 1; round <= 2; ++round) {
            moveTo(c, c.gesture.fullscreenTopPosition);
            const row = tabTo(c, 2);
            twoFrames(c);
            const foot = () => row.mapToItem(null, 0, row.height).y;
            verify(foot() <= test.height, "round " + round + ": the row shows (" + foot() + ")");
            data.move(c);
            tryCompare(c.card, "y", c.maximumTopPadding, 2000, "round " + round + ": the card goes down");
            twoFrames(c);
            compare(c.gesture.topPadding, c.maximumTopPadding, "round " + round + ": the card rests where it was sent");
            compare(c.card.y, c.maximumTopPadding, "round " + round + ": the card stands there");
            verify(row.activeFocus && foot() > test.height, "round " + round + ": the row, below the window, keeps the keyboard");
            // The list then grows above the row: the row was not in view, and the card stays.
            const start = map.parkingTimeStore.startDate, end = map.parkingTimeStore.endDate;
            const placeInList = row.mapToItem(findChild(c, "dashboardList").contentItem, 0, 0).y;
            windowOnAnotherDay(start);
            tryVerify(() => row.mapToItem(findChild(c, "dashboardList").contentItem, 0, 0).y > placeInList, 1000,
                      "round " + round + ": the row moves down the list");
            twoFrames(c);
            compare(c.gesture.topPadding, c.maximumTopPadding, "round " + round + ": the card stays down");
            map.parkingTimeStore.startDate = start;
            map.parkingTimeStore.endDate = end;
        }
    }

    // The list's last row, reached by Tab, shows at the list's foot; the traveller's own wheel
    // then takes the list back up to its top and the row out of view below. A row that grows
    // above it leaves the list where the traveller scrolled it, with the card. Twice.
    function test_theTravellersScrollOfTheListIsKept() {
        const c = makeParkingList();
        const list = findChild(c, "dashboardList");
        const times = map.parkingTimeStore;
        const start = times.startDate, end = times.endDate;
        for (let round = 1; round <= 2; ++round) {
            times.startDate = start;
            times.endDate = end;
            list.contentY = 0;
            const row = tabTo(c, findChild(c, "offStreetParkingList").model.count - 1);
            twoFrames(c);
            const inList = () => row.mapToItem(list.contentItem, 0, 0).y;
            const shows = () => row.mapToItem(list, 0, row.height).y <= list.height;
            verify(shows() && list.contentY > 0, "round " + round + ": the list scrolled to show the row ("
                   + list.contentY + ")");
            for (let turns = 0; list.contentY > 0 && turns < 10; ++turns) {
                mouseWheel(list, list.width / 2, list.height / 2, 0, 120);
                tryVerify(() => !list.moving, 5000, "round " + round + ": the list comes to rest");
            }
            compare(list.contentY, 0, "round " + round + ": the wheel took the list to its top");
            verify(!shows(), "round " + round + ": the row lies below the list's foot");
            twoFrames(c);
            const placeInList = inList();
            windowOnAnotherDay(start);
            tryVerify(() => inList() > placeInList, 1000, "round " + round + ": the row moves down the list");
            twoFrames(c);
            compare(list.contentY, 0, "round " + round + ": the list stays where the traveller scrolled it");
            compare(c.gesture.topPadding, c.gesture.fullscreenTopPosition, "round " + round + ": the card stays");
            verify(row.activeFocus && Theme.keyboardFocusVisible, "round " + round + ": the row keeps the keyboard");
        }
        times.startDate = start;
        times.endDate = end;
    }

    function test_zoomHintStandsInForTheBody() {
        const c = make();
        setFilter(parkingFilter);
        DashboardTestSupport.setZoomedOutForParking(true);
        const hint = findChild(c, "zoomInForParkingPanel");
        // It fades in over the header, and out again, each time the map crosses the zoom level.
        for (const round of [1, 2]) {
            verify(hint.parent.opacity < 1, "round " + round + ": it fades in");
            tryCompare(hint.parent, "opacity", 1, 2000);
            DashboardTestSupport.setZoomedOutForParking(false);
            verify(hint.visible, "round " + round + ": it fades out");
            tryVerify(() => !hint.visible);
            DashboardTestSupport.setZoomedOutForParking(true);
        }
        tryVerify(() => hint.visible);
        // The panel's ground lies over a backing of the header colour, whose shadow falls upwards.
        verify(Qt.colorEqual(findChild(hint, "zoomInForParkingBacking").color,
                             Theme.colors.headerCarBackground));
        compare(findChild(hint, "zoomInForParkingGround").height, hint.height);
        verify(findChild(hint, "zoomInForParkingShadow").childrenRect.y < 0,
               "the shadow falls above the top edge");
        const searchBar = findChild(c, "searchBar");
        // The hint covers the search bar: a click there opens no search.
        const requests = DashboardTestSupport.searchRequests;
        mouseClick(searchBar);
        compare(DashboardTestSupport.searchRequests, requests);
        verify(findChild(c, "dashboardControls").visible, "the controls row stays");

        DashboardTestSupport.setZoomedOutForParking(false);
        tryVerify(() => !hint.visible);
        mouseClick(searchBar);
        compare(DashboardTestSupport.searchRequests, requests + 1, "the search bar is back");
        setFilter(stopsFilter);
        DashboardTestSupport.setZoomedOutForParking(true);
        verify(!hint.visible, "no hint outside parking");
    }

    // The filter button's shadow is the text colour at 0.22, 2 points down: dark under the light
    // look, light under the dark one.
    function test_filterButtonShadow_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_filterButtonShadow(data) {
        Theme.appearanceOverride = data.appearance;
        const c = make();
        setFilter(parkingFilter);
        const button = findChild(c, "parkingFilterButton");
        tryVerify(() => button.visible);
        const shadow = findChild(button, "parkingFilterShadow");
        const text = Theme.colors.appTextColor;
        verify(Qt.colorEqual(shadow.color, Qt.rgba(text.r, text.g, text.b, 0.22)), String(shadow.color));
        compare(shadow.offsetY, 2);
        compare(shadow.color.hslLightness > 0.5, data.appearance === "dark");

        // The filter image fills the 40-point circle, and its funnel keeps inside it, clear of the
        // edge: the pixels it draws are those that change when it hides.
        const icon = findChild(button, "parkingFilterIcon");
        compare(icon.width, 40);
        compare(icon.height, 40);
        tryCompare(icon, "status", Image.Ready);
        tryCompare(findChild(c, "parkingControls"), "opacity", 1); // faded in
        waitForRendering(c);
        const withIcon = grabImage(c);
        icon.visible = false;
        waitForRendering(c);
        const without = grabImage(c);
        icon.visible = true;
        const scale = withIcon.width / c.width;
        const at = button.mapToItem(c, 0, 0);
        let drawn = 0;
        let farthest = 0;
        for (let y = 0; y < 40 * scale; ++y) {
            for (let x = 0; x < 40 * scale; ++x) {
                const px = Math.round(at.x * scale) + x, py = Math.round(at.y * scale) + y;
                if (Qt.colorEqual(withIcon.pixel(px, py), without.pixel(px, py)))
                    continue;
                ++drawn;
                const dx = (x + 0.5) / scale - 20;
                const dy = (y + 0.5) / scale - 20;
                farthest = Math.max(farthest, Math.sqrt(dx * dx + dy * dy));
            }
        }
        verify(drawn > 40 * scale * scale, "the funnel is drawn: " + drawn + " pixels");
        verify(farthest <= 20 - 4,
               "the funnel keeps inside the circle, reaching " + farthest + " from its centre");
        Theme.appearanceOverride = "";
    }
}
