import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking
import Orvel.ParkingTest

// The time picker edits its working copy from its controls and writes the window
// on done; the sort sheet applies a row at once and cancels from its backdrop; the car park
// list shows the window, the order and one row per car park; the status colours and the notice
// follow the appearance.
TestCase {
    id: test
    name: "ParkingSheets"
    when: windowShown
    visible: true
    width: 430
    height: 800

    Component { id: timePicker; ParkingTimePickerSlot { width: 430; height: 800 } }
    Component {
        id: sortPicker
        ParkingSortPickerSlot {
            width: 430
            height: 800
            property var appliedValues: []
            property int cancels: 0
            onApplied: v => appliedValues.push(v)
            onCancelled: cancels += 1
        }
    }
    Component {
        id: list
        OffStreetParkingListView { width: 430 }
    }
    Component { id: statusText; OpenStatusText {} }
    Component { id: detailsCard; ParkingDetailsCardView { width: 430; height: 800; topPadding: 0 } }
    Component { id: noParkingNotice; NoParkingThisAreaView { presented: true } }
    QtObject { id: sortFilter; property int isSortBy: 1 }

    // Activates a control the way a keyboard user does: focus, then Space.
    function press(item) {
        verify(item !== null);
        item.forceActiveFocus();
        keyClick(Qt.Key_Space);
    }

    function shot(item, name) {
        if (ParkingTestSupport.shotDir === "")
            return;
        waitForRendering(item);
        grabImage(item).save(ParkingTestSupport.shotDir + "/" + name + ".png");
    }

    function test_timePickerEditsThenWritesOnDone() {
        const window = ParkingTestSupport.window;
        const state = ParkingTestSupport.openPicker();
        const picker = createTemporaryObject(timePicker, test, { state: state, window: window });
        let done = 0;
        picker.done.connect(() => done += 1);
        waitForRendering(picker);
        const start = window.startDate;
        // Two hours later with the hour column's up arrow, then the keyboard.
        press(findChild(picker, "parkingTimeHourUp"));
        findChild(picker, "parkingTimeHour").forceActiveFocus();
        keyClick(Qt.Key_Up);
        compare(state.tmpArrivingDate.getTime() - start.getTime(), 2 * 3600 * 1000);
        compare(window.startDate.getTime(), start.getTime()); // nothing written yet
        press(findChild(picker, "selection_1"));
        compare(picker.selection, 1);
        compare(state.pickerDate.getTime(), state.tmpLeavingDate.getTime());
        shot(picker, "parking-time-picker-light");
        press(findChild(picker, "doneButton"));
        compare(done, 1);
        compare(window.startDate.getTime() - start.getTime(), 2 * 3600 * 1000);
        compare(window.endDate.getTime() - window.startDate.getTime(), 1800 * 1000);
        compare(window.parkingTimeRange, "Parking today from 12:00 to 12:30");
    }

    function test_sortSheetAppliesARowAtOnce() {
        const sheet = createTemporaryObject(sortPicker, test, { filter: sortFilter });
        waitForRendering(sheet);
        compare(findChild(sheet, "sort_parking_price").Accessible.checked, true);
        press(findChild(sheet, "sort_parking_distance"));
        compare(sheet.appliedValues, [0]);
        press(findChild(sheet, "sort_parking_price")); // the marked row applies too
        compare(sheet.appliedValues, [0, 1]);
        Theme.appearanceOverride = "dark";
        shot(sheet, "parking-sort-dark");
        Theme.appearanceOverride = "light";
    }

    function test_listShowsWindowOrderAndRows() {
        const model = ParkingTestSupport.makeList();
        const view = createTemporaryObject(list, test, { model: model, sortType: ParkingSortType.ParkingSortType.distance });
        let opened = [];
        let timeTaps = 0;
        view.parkingTapped.connect(row => opened.push(row));
        view.openTimePicker.connect(() => timeTaps += 1);
        waitForRendering(view);
        compare(findChild(view, "parkingTimeRangeText").text, ParkingTestSupport.window.parkingTimeRange);
        compare(findChild(view, "parkingSortText").text, Strings.text("sorted_by_distance"));
        view.sortType = ParkingSortType.ParkingSortType.price;
        compare(findChild(view, "parkingSortText").text, Strings.text("sorted_by_price"));
        verify(findChild(view, "parkingRow_2") !== null);
        press(findChild(view, "parkingRow_1"));
        compare(opened, [1]);
        press(findChild(view, "parkingTimeBar"));
        compare(timeTaps, 1);
        shot(view, "parking-list-light");
    }

    // A car park's opening status has one colour per status, the same in either appearance.
    function test_openStatusColours_data() {
        return [
            { tag: "open", key: "open", colour: "#157E64" },
            { tag: "closes soon", key: "closes_soon", colour: "#BA9259" },
            { tag: "closed", key: "closed", colour: "#BF1722" },
        ];
    }
    function test_openStatusColours(data) {
        const status = createTemporaryObject(statusText, test, { statusKey: data.key });
        compare(status.text, Strings.text(data.key));
        verify(Qt.colorEqual(status.color, data.colour), status.color);
        Theme.appearanceOverride = "dark";
        verify(Qt.colorEqual(status.color, data.colour), status.color);
        Theme.appearanceOverride = "light";
        status.statusKey = "";
        compare(status.text, "");
    }

    // A notice on screen when the appearance changes takes the new appearance's text colour.
    function test_noticeFollowsTheAppearance() {
        Theme.appearanceOverride = "light";
        const notice = createTemporaryObject(noParkingNotice, test);
        const label = findChild(notice, "noParkingThisAreaText");
        const light = label.color.toString(); // a copy: the colour itself reads live
        verify(Qt.colorEqual(light, Theme.colors.Parking_secondaryTextColor));
        Theme.appearanceOverride = "dark";
        verify(Qt.colorEqual(label.color, Theme.colors.Parking_secondaryTextColor));
        verify(!Qt.colorEqual(label.color, light), label.color);
        Theme.appearanceOverride = "light";
    }

    // The card's header follows its store: the shimmering placeholder while the first load runs,
    // the error view with its retry after a failure (the retry brings the placeholder back and
    // loads again), and the loaded place with its content once the record arrives. The rate bands
    // then show the first band; View more unfolds the second and Show less folds it again.
    function test_cardHeaderStatesAndRateBands() {
        const store = ParkingTestSupport.makeDetailsStore();
        const card = createTemporaryObject(detailsCard, test, { store: store });
        waitForRendering(card);
        verify(findChild(card, "parkingLoading").visible, "placeholder");
        verify(!findChild(card, "parkingRetry").visible);
        verify(!findChild(card, "parkingAvailability").visible);

        ParkingTestSupport.failDetails();
        verify(!findChild(card, "parkingLoading").visible);
        const retry = findChild(card, "parkingRetry");
        verify(retry.visible, "error view");
        const requests = ParkingTestSupport.detailsRequests();
        mouseClick(retry);
        compare(ParkingTestSupport.detailsRequests(), requests + 1);
        verify(findChild(card, "parkingLoading").visible, "placeholder again while the retry loads");
        verify(!findChild(card, "parkingRetry").visible);

        ParkingTestSupport.answerDetails();
        verify(!findChild(card, "parkingLoading").visible);
        verify(!findChild(card, "parkingRetry").visible);
        verify(findChild(card, "parkingAvailability").visible, "loaded");

        const toggle = findChild(card, "parkingRatesToggle");
        verify(toggle.visible);
        verify(findChild(card, "parkingRateBand_0"));
        verify(!findChild(card, "parkingRateBand_1"), "collapsed: the first band only");
        compare(findChild(card, "parkingRatesToggleText").text, Strings.text("parking_detail_view_more"));
        mouseClick(toggle);
        verify(findChild(card, "parkingRateBand_1"), "expanded: every band");
        compare(findChild(card, "parkingRatesToggleText").text, Strings.text("title_less"));
        mouseClick(toggle);
        tryVerify(() => !findChild(card, "parkingRateBand_1"));
        compare(findChild(card, "parkingRatesToggleText").text, Strings.text("parking_detail_view_more"));
    }

    // A card loaded with a street segment of two restriction bands.
    function loadStreetCard(properties) {
        const requests = ParkingTestSupport.detailsRequests();
        properties.store = ParkingTestSupport.makeDetailsStore();
        const card = createTemporaryObject(detailsCard, test, properties);
        waitForRendering(card);
        compare(ParkingTestSupport.detailsRequests(), requests + 1);
        ParkingTestSupport.answerDetailsWith(JSON.stringify({
            id: "st-3", description: "Flinders Lane", type: "on_street", latitude: -37.81, longitude: 144.96,
            parkingOptions: [
                { name: "2P", notes: "Ticket", startTime: "07:30", endTime: "18:30", days: ["mon", "fri"] },
                { name: "No stopping", notes: null, startTime: "16:00", endTime: "18:00", days: ["sat"] }
            ]
        }));
        tryVerify(() => findChild(card, "parkingRestrictions").visible);
        waitForRendering(card);
        return card;
    }

    // A street segment's restrictions: each divider between two bands starts at the rows' leading
    // padding and stops at their trailing padding, where the right column ends, not at the card's
    // edge; the last band has none.
    function test_restrictionDividersKeepTheRowsPadding() {
        const card = loadStreetCard({});
        const dividers = [];
        for (let i = 0; i < 2; ++i) {
            const divider = findChild(findChild(card, "parkingRestriction_" + i), "parkingRestrictionDivider");
            verify(divider !== null);
            dividers.push(divider);
        }
        verify(dividers[0].visible);
        verify(!dividers[1].visible, "no divider below the last band");
        const left = dividers[0].mapToItem(card, 0, 0).x;
        const right = dividers[0].mapToItem(card, dividers[0].width, 0).x;
        compare(left, 36);
        compare(right, card.width - 16);
    }

    // The distance line under the rate box: its icon, walking or driving, sits on the middle of
    // the text's line, not higher by the gap above the line.
    function test_distanceIconIsCentredOnItsText_data() {
        return [{ tag: "driving", walking: false }, { tag: "walking", walking: true }];
    }
    function test_distanceIconIsCentredOnItsText(data) {
        const card = loadStreetCard({ showsEta: true, etaWalking: data.walking, etaText: "261m From your current location" });
        const icon = findChild(card, "parkingEtaIcon");
        const text = findChild(card, "parkingEtaText");
        verify(icon.visible && text.visible);
        const iconMiddle = icon.mapToItem(card, 0, icon.height / 2).y;
        const textMiddle = text.mapToItem(card, 0, text.height / 2).y;
        fuzzyCompare(iconMiddle, textMiddle, 0.5);
    }
}
