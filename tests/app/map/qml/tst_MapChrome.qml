import QtQuick
import QtTest
import "../../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit
import Orvel.AppMap
import Orvel.MapScreenTest

// The map's chrome: which filter chips show and how they act, the overlay controls and their
// pulse, the legend sheets and the loading-error panel.
TestCase {
    id: test
    name: "MapChrome"
    width: 430
    height: 844
    visible: true
    when: windowShown

    readonly property var support: MapScreenTestSupport
    readonly property var map: MapScreenTestSupport.mapStore

    Component {
        id: barComponent
        FilterPOIView {
            width: 430
            height: 80
            store: MapScreenTestSupport.mapStore
        }
    }
    Component {
        id: controlsComponent
        MapOverlayControlsView {
            width: 430
            height: 120
            store: MapScreenTestSupport.mapStore
        }
    }
    Component {
        id: errorComponent
        MapLoadingErrorView { width: 430; height: 844 }
    }
    Component { id: parkingLegend; ParkingLegendView { width: 430; height: 844 } }
    Component { id: transportLegend; PublicTransportLegendView { width: 430; height: 844 } }
    Component { id: bikeLegend; BikingLegendView { width: 430; height: 844 } }

    function cleanup() {
        Theme.flavour = "orvel";
        map.filterActive = FilterPOIType.FilterPOIType.public_transport;
        map.lastFilterActive = FilterPOIType.FilterPOIType.public_transport;
        support.setParkingLegendFlag(0);
    }

    function chipOrder(bar) {
        const row = findChild(bar, "filterRow");
        const order = [];
        for (let i = 0; i < row.children.length; ++i) {
            const c = row.children[i];
            if (c.objectName && c.objectName.startsWith("chip_"))
                order.push(c.filterItem);
        }
        return order;
    }

    // Kept in one test: the launch configuration arrives once per engine.
    function test_chipsByFlavourAndConfiguration() {
        const bar = createTemporaryObject(barComponent, test);
        verify(!MapChrome.parkingEnabled);
        compare(chipOrder(bar),
                [FilterPOIType.FilterPOIType.public_transport, FilterPOIType.FilterPOIType.cycling]);
        compare(findChild(bar, "chip_" + FilterPOIType.FilterPOIType.cycling).width, (430 - 30) / 2);
        Theme.flavour = "zelvi";
        compare(chipOrder(bar),
                [FilterPOIType.FilterPOIType.cycling, FilterPOIType.FilterPOIType.public_transport]);
        // The configuration arrives late with parking: the next drawing has three chips.
        support.deliverConfiguration(true);
        verify(MapChrome.parkingEnabled);
        compare(chipOrder(bar),
                [FilterPOIType.FilterPOIType.cycling, FilterPOIType.FilterPOIType.public_transport,
                 FilterPOIType.FilterPOIType.parking]);
        fuzzyCompare(findChild(bar, "chip_" + FilterPOIType.FilterPOIType.parking).width, 430 / 3, 1e-9);
        // The late chip is drawn whole: its icon and its title.
        const parkingChip = findChild(bar, "chip_" + FilterPOIType.FilterPOIType.parking);
        compare(findChild(parkingChip, "chipTitle").text, "Parking");
        compare(findChild(parkingChip, "chipIcon").name, "map_filter_parking_icon");
        verify(findChild(parkingChip, "chipIcon").visible);
        // Every title fits its chip at the chips' one size: none is shrunk below the others.
        const sizes = chipOrder(bar).map(
            (item) => findChild(findChild(bar, "chip_" + item), "chipTitle").fontInfo.pixelSize
                      * findChild(findChild(bar, "chip_" + item), "chipTitleBox").titleScale);
        compare(sizes, [sizes[0], sizes[0], sizes[0]]);
        verify(sizes[0] >= 15, "titles drawn at " + sizes);
        Theme.flavour = "pell";
        compare(chipOrder(bar),
                [FilterPOIType.FilterPOIType.public_transport, FilterPOIType.FilterPOIType.cycling,
                 FilterPOIType.FilterPOIType.parking]);
    }

    function test_chipTapWritesTheLastChoiceThenTheFilter() {
        const bar = createTemporaryObject(barComponent, test);
        const writes = [];
        const spy = (name) => () => writes.push(name);
        const onLast = spy("last");
        const onActive = spy("active");
        map.lastFilterActiveChanged.connect(onLast);
        map.filterActiveChanged.connect(onActive);
        mouseClick(findChild(bar, "chip_" + FilterPOIType.FilterPOIType.cycling));
        compare(map.lastFilterActive, FilterPOIType.FilterPOIType.cycling);
        compare(map.filterActive, FilterPOIType.FilterPOIType.cycling);
        compare(writes, ["last", "active"]);
        map.lastFilterActiveChanged.disconnect(onLast);
        map.filterActiveChanged.disconnect(onActive);
        verify(findChild(bar, "chip_" + FilterPOIType.FilterPOIType.cycling).selected);
        verify(!findChild(bar, "chip_" + FilterPOIType.FilterPOIType.public_transport).selected);
    }

    function test_chipKeyboard() {
        const bar = createTemporaryObject(barComponent, test);
        const chip = findChild(bar, "chip_" + FilterPOIType.FilterPOIType.cycling);
        chip.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(map.filterActive, FilterPOIType.FilterPOIType.cycling);
    }

    function test_overlayButtonsFollowTheStore() {
        const controls = createTemporaryObject(controlsComponent, test);
        const legend = findChild(controls, "legendStack");
        verify(legend.visible);
        verify(!findChild(controls, "locateMe").visible); // no position known
        map.filterActive = FilterPOIType.FilterPOIType.petrol;
        verify(!legend.visible);
        map.filterActive = FilterPOIType.FilterPOIType.none;
        verify(!legend.visible);
        // The store hears every size of the column, down to the empty one.
        map.filterActive = FilterPOIType.FilterPOIType.public_transport;
        tryCompare(map, "overlayControlsViewSize", Qt.size(50, 40));
        map.filterActive = FilterPOIType.FilterPOIType.petrol;
        tryCompare(map, "overlayControlsViewSize", Qt.size(10, 0));
        map.isMapOnNorth = false;
        compare(findChild(controls, "locateIcon").name, "icnLocation-outlined");
        map.isMapOnNorth = true;
        compare(findChild(controls, "locateIcon").name, "icn_location");
    }

    function test_legendButtonOpensTheActiveFiltersLegend_data() {
        return [
            { tag: "public transport", filter: FilterPOIType.FilterPOIType.public_transport,
              sheet: "PublicTransportLegendView.qml" },
            { tag: "cycling", filter: FilterPOIType.FilterPOIType.cycling, sheet: "BikingLegendView.qml" },
            { tag: "parking", filter: FilterPOIType.FilterPOIType.parking, sheet: "ParkingLegendView.qml" }
        ];
    }
    function test_legendButtonOpensTheActiveFiltersLegend(data) {
        support.setParkingLegendFlag(2);
        const controls = createTemporaryObject(controlsComponent, test);
        map.filterActive = data.filter;
        const before = support.legendsPresented;
        mouseClick(findChild(controls, "infoButton"));
        compare(support.legendsPresented, before + 1);
        compare(support.lastLegend, data.sheet);
    }

    // Each parking legend row says what its symbol shows: the three pins (price for the chosen
    // time, no price known, closed) and the three street lines (spaces likely, busy, no live
    // information). The sample price sits over the centre of its pin.
    function test_parkingLegendTextsMatchTheirSymbols_data() {
        return [
            { tag: "price pin", key: "map_parkingLegend_off_street_lts1",
              symbol: "icn-parking-pin_price_active", text: "Price for your chosen time" },
            { tag: "P pin", key: "map_parkingLegend_off_street_lts3", symbol: "icn-parking-pin_P_active",
              text: "Price not known" },
            { tag: "closed pin", key: "map_parkingLegend_off_street_lts4",
              symbol: "icn-parking-pin_closed_active", text: "Closed at your chosen time" },
            { tag: "green line", key: "map_parkingLegend_on_street_lts1", symbol: "availability_likely",
              text: "Spaces likely" },
            { tag: "red line", key: "map_parkingLegend_on_street_lts2", symbol: "busy", text: "Busy" },
            { tag: "grey line", key: "map_parkingLegend_on_street_lts3", symbol: "not_provided",
              text: "No live information" }
        ];
    }
    function test_parkingLegendTextsMatchTheirSymbols(data) {
        const sheet = createTemporaryObject(parkingLegend, test);
        const row = findChild(sheet, data.key);
        verify(row, data.key);
        compare(row.symbol, data.symbol);
        compare(findChild(row, "text").text, data.text);
        const price = findChild(row, "samplePrice");
        if (data.key === "map_parkingLegend_off_street_lts1") {
            const pin = findChild(row, "pin");
            verify(price.visible);
            fuzzyCompare(price.x + price.width / 2, pin.width / 2, 1);
            fuzzyCompare(price.y + price.height / 2, pin.height / 2, 1);
            verify(price.y > 0 && price.y + price.height < pin.height, "inside the pin");
        }
    }

    // The first choice of parking opens the parking legend by itself and the pulse shows around the
    // legend button (flag 1); its rings grow once to 1.4 and 1.2 and stay. Choosing parking again
    // ends it (flag 2).
    Component {
        id: hostComponent
        // The map host's own behaviour, without the live map.
        MapChromeHost { store: MapScreenTestSupport.mapStore }
    }
    function test_firstParkingChoiceOpensTheLegendAndPulses() {
        support.setParkingLegendFlag(0);
        const controls = createTemporaryObject(controlsComponent, test);
        const host = createTemporaryObject(hostComponent, test);
        const pulse = findChild(controls, "pulse");
        const presented = support.legendsPresented;
        map.filterActive = FilterPOIType.FilterPOIType.parking;
        compare(support.legendsPresented, presented + 1);
        compare(support.lastLegend, "ParkingLegendView.qml");
        compare(MapChrome.parkingLegendFlag, 1);
        verify(pulse.active);
        tryCompare(pulse.item, "bigScale", 1.4);
        tryCompare(pulse.item, "smallScale", 1.2);
        compare(pulse.item.bigScale, 1.4); // one pass: no way back
        map.filterActive = FilterPOIType.FilterPOIType.public_transport;
        verify(!pulse.active);
        compare(MapChrome.parkingLegendFlag, 1);
        map.filterActive = FilterPOIType.FilterPOIType.parking;
        compare(MapChrome.parkingLegendFlag, 2);
        verify(!pulse.active);
        compare(support.legendsPresented, presented + 1);
    }

    function test_parkingLegendOkAdvancesTheHint() {
        support.setParkingLegendFlag(1);
        const sheet = createTemporaryObject(parkingLegend, test);
        const dismissed = support.legendsDismissed;
        mouseClick(findChild(sheet, "okButton"));
        compare(support.legendsDismissed, dismissed + 1);
        compare(support.showPulseFlag(), 1);
    }

    // The sheet's own sum of what it shows: the header with the room under it, every row of the
    // list and the button (the divider and the spacing between them are not part of it).
    function partSum(sheet) {
        return findChild(sheet, "legendHeader").height + findChild(sheet, "legendRows").contentHeight
               + findChild(sheet, "okButton").height;
    }
    // The card below its 24 of top padding.
    function stackHeight(sheet) {
        return findChild(sheet, "legendCard").height - 24;
    }

    // Below its top padding a sheet is as tall as the larger of its floor and that sum (the
    // parking sheet: 474 whatever it shows), in a window that leaves room for it. Narrow, the
    // rows wrap past the floor.
    function test_legendHeights_data() {
        return [
            { tag: "transport", component: transportLegend, flavour: "orvel", width: 430, floor: 380,
              above: false },
            { tag: "transport narrow", component: transportLegend, flavour: "orvel", width: 200, floor: 380,
              above: true },
            { tag: "cycling orvel", component: bikeLegend, flavour: "orvel", width: 430, floor: 320,
              above: false },
            { tag: "cycling zelvi", component: bikeLegend, flavour: "zelvi", width: 430, floor: 480,
              above: false },
            { tag: "cycling zelvi narrow", component: bikeLegend, flavour: "zelvi", width: 200, floor: 480,
              above: true },
            { tag: "parking", component: parkingLegend, flavour: "orvel", width: 430, floor: 474, fixed: true }
        ];
    }
    function test_legendHeights(data) {
        Theme.flavour = data.flavour;
        const sheet = createTemporaryObject(data.component, test, { width: data.width });
        waitForRendering(sheet);
        const sum = partSum(sheet);
        if (data.fixed) {
            compare(stackHeight(sheet), 474);
            return;
        }
        compare(sum > data.floor, data.above, "the sum " + sum + " against the floor " + data.floor);
        compare(stackHeight(sheet), Math.max(data.floor, sum));
    }

    // A cycling level's title (and, outside "orvel", its description) keeps its line spacing
    // between its lines only; the 16 under it is room outside the text.
    function test_cyclingLegendTextsAndTheRoomUnderThem_data() {
        return [
            { tag: "orvel", flavour: "orvel", last: "title", under: 16, described: false },
            { tag: "zelvi", flavour: "zelvi", last: "descriptionText", under: 16, described: true }
        ];
    }
    function test_cyclingLegendTextsAndTheRoomUnderThem(data) {
        Theme.flavour = data.flavour;
        const sheet = createTemporaryObject(bikeLegend, test, { width: 260 });
        const level1 = findChild(sheet, "level_1");
        const level2 = findChild(sheet, "level_2");
        compare(findChild(level1, "description").visible, data.described);
        for (const name of ["title", "descriptionText"]) {
            const text = findChild(level1, name);
            if (!text.parent.visible)
                continue;
            compare(text.height, LineSpacing.wrappedHeight(text, 5), data.flavour + " " + name);
        }
        const last = findChild(level1, data.last);
        const lastBottom = last.mapToItem(level1, 0, last.height).y;
        // The next level's line sample starts the room and the list's spacing of 8 below it.
        compare(level2.y - level1.y - lastBottom, data.under + 8);
    }

    // The rows of a sheet too short for them scroll, by the wheel, with a scroll bar showing
    // where they are.
    function test_legendRowsScrollWithAnIndicator_data() {
        return [
            { tag: "parking", component: parkingLegend },
            { tag: "transport", component: transportLegend },
            { tag: "cycling", component: bikeLegend }
        ];
    }
    function test_legendRowsScrollWithAnIndicator(data) {
        const sheet = createTemporaryObject(data.component, test, { height: 330 });
        const list = findChild(sheet, "legendRows");
        verify(list.contentHeight > list.height, list.contentHeight + " in " + list.height);
        const bar = findChild(sheet, "legendScrollBar");
        verify(bar !== null);
        verify(bar.size < 1, bar.size);
        verify(bar.visible);
        // The bar stands at the list's trailing edge, beside the rows.
        const barRight = bar.mapToItem(list, bar.width, 0).x;
        fuzzyCompare(barRight, list.width, 1);
        for (let round = 0; round < 2; ++round) {
            const before = bar.position;
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120);
            tryVerify(() => bar.position > before, 1000, "round " + round);
            mouseWheel(list, list.width / 2, list.height / 2, 0, 240);
            tryCompare(bar, "position", 0);
        }
    }

    // Every sheet keeps to the cards' column in a wide window and spans a narrow one less its
    // margins.
    function test_legendWidthFollowsTheCardColumn_data() {
        const sheets = [
            { name: "parking", component: parkingLegend, margin: 38 },
            { name: "transport", component: transportLegend, margin: 20 },
            { name: "cycling", component: bikeLegend, margin: 20 }
        ];
        const rows = [];
        for (const s of sheets) {
            rows.push({ tag: s.name + " narrow", component: s.component, window: 430,
                        card: 430 - 2 * s.margin });
            rows.push({ tag: s.name + " wide", component: s.component, window: 1280,
                        card: 480 - 2 * s.margin });
        }
        return rows;
    }
    function test_legendWidthFollowsTheCardColumn(data) {
        const sheet = createTemporaryObject(data.component, test, { width: data.window, height: 800 });
        const card = findChild(sheet, "legendCard");
        compare(card.width, data.card);
        const cardRight = card.mapToItem(sheet, card.width, 0).x;
        verify(cardRight <= Math.min(data.window, 480), "card ends at " + cardRight);
    }

    function test_legendDividerIsQuietInBothAppearances() {
        for (const dark of [false, true]) {
            Theme.appearanceOverride = dark ? "dark" : "light";
            const sheet = createTemporaryObject(transportLegend, test);
            const rule = findChild(sheet, "legendDivider").color;
            const back = Theme.colors.appSystemBackground;
            // Darker than a light card, lighter than a dark one, and never near white on a dark card.
            const luma = c => 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
            verify(dark ? luma(rule) > luma(back) && luma(rule) < 0.5 : luma(rule) < luma(back),
                   (dark ? "dark " : "light ") + rule);
        }
        Theme.appearanceOverride = "light";
    }

    function test_nightBadgeAndParkingSymbols() {
        const transport = createTemporaryObject(transportLegend, test);
        verify(findChild(findChild(transport, "row_night_network_services"), "nightBadge").visible);
        verify(!findChild(findChild(transport, "row_bus_stops"), "nightBadge").visible);
        const image = findChild(findChild(transport, "row_night_network_services"), "nightBadgeImage");
        compare(image.name, "POI_Night_Service");
        verify(Images.hasArt(image.name));
        compare(image.width, 8);
        compare(image.height, 8);
        const parking = createTemporaryObject(parkingLegend, test);
        const pins = findChildren(parking, "pin");
        compare(pins.length, 3);
        for (const pin of pins) {
            const natural = Images.naturalSize(pin.name);
            verify(natural.width > 0, pin.name);
            compare(Qt.size(pin.width, pin.height), natural, pin.name);
        }
        const bars = findChildren(parking, "bar");
        compare(bars.length, 3);
        for (const bar of bars)
            compare(bar.height, 24); // a 4-point bar with 10 above and below
    }

    function findChildren(item, name) {
        const found = [];
        const walk = it => {
            for (let i = 0; i < it.children.length; ++i) {
                const c = it.children[i];
                if (c.objectName === name)
                    found.push(c);
                walk(c);
            }
        };
        walk(item);
        return found;
    }

    // Escape, Return and Enter on the sheet each press "OK", its default button.
    function test_escapeAndEnterOnALegendPressOk() {
        const keys = [Qt.Key_Escape, Qt.Key_Return, Qt.Key_Enter];
        for (let i = 0; i < keys.length; ++i) {
            const sheet = createTemporaryObject(transportLegend, test);
            const dismissed = support.legendsDismissed;
            sheet.forceActiveFocus();
            keyClick(keys[i]);
            compare(support.legendsDismissed, dismissed + 1, "key " + keys[i]);
        }
    }

    // The message's lines stand 5 apart, with nothing under the last; the retry button has the
    // default padding round its label.
    function test_errorPanel() {
        const panel = createTemporaryObject(errorComponent, test);
        const retry = findChild(panel, "retryButton");
        const message = findChild(panel, "errorMessage");
        fuzzyCompare(message.parent.y, 844 * 0.2, 1e-9);
        for (const width of [1280, 180]) { // one line, then narrow enough to wrap
            panel.width = width;
            const n = message.lineCount;
            verify(width > 600 ? n === 1 : n >= 2, width + ": " + n);
            compare(message.height, LineSpacing.wrappedHeight(message, 5), "width " + width);
        }
        const label = findChild(panel, "retryLabel");
        compare(label.lineCount, 1);
        compare(label.height, LineSpacing.wrappedHeight(label, 5));
        compare(retry.height, label.height + 2 * Defaults.padding);
        compare(retry.width, label.implicitWidth + 2 * Defaults.padding);
        let retries = 0;
        panel.retry.connect(() => ++retries);
        mouseClick(retry);
        compare(retries, 1);
    }
}
