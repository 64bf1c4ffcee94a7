import QtQuick
import QtTest
import "../../../support/LineSpacing.js" as LineSpacing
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
    Component { id: zoomInPanel; ZoomInForMoreDetailView { width: 300; height: 200 } }
    QtObject { id: sortFilter; property int isSortBy: ParkingSortType.ParkingSortType.price }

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

    // A text given a long text wraps where it stands, with `spacing` points between its lines.
    function compareLineSpacing(text, spacing, longText) {
        verify(text !== null);
        text.text = longText;
        tryVerify(() => text.lineCount >= 2, 5000, text.objectName + " wraps");
        compare(text.height, LineSpacing.wrappedHeight(text, spacing), text.objectName);
    }

    // The zoom-in hint: a 29-point blank, the 29-high hand, then the title 12 and the detail 4
    // below; each text keeps 4 between its lines only, one line as high as its font's line.
    function test_zoomInHintTextsKeepTheirLineSpacing() {
        const panel = createTemporaryObject(zoomInPanel, test);
        waitForRendering(panel);
        const title = findChild(panel, "zoomInForParkingTitle");
        const detail = findChild(panel, "zoomInForParkingDetail");
        compare(title.mapToItem(panel, 0, 0).y, 29 + 29);
        compare(detail.mapToItem(panel, 0, 0).y, title.mapToItem(panel, 0, title.height).y);
        for (const [text, padding] of [[title, 12], [detail, 4]]) {
            compare(text.topPadding, padding);
            compare(text.lineCount, 1);
            compare(text.height - padding, LineSpacing.wrappedHeight(text, 0), text.objectName + ": one line");
            text.text = "Zoom in on the map to see the car parks and the street parking around you";
            tryVerify(() => text.lineCount >= 2, 5000, text.objectName + " wraps");
            verify(text.width <= panel.width, text.objectName + " stays inside the panel");
            compare(text.height - padding, LineSpacing.wrappedHeight(text, 4), text.objectName);
        }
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
        compare(picker.selection, ParkingDateTimeSelectionType.ParkingDateTimeSelectionType.leaving);
        // The chosen side reads as the other does: regular weight.
        for (const side of ["selection_0", "selection_1"])
            compare(findChild(findChild(picker, side), "selectionText").font.weight, Font.Normal);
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
        compare(sheet.appliedValues, [ParkingSortType.ParkingSortType.distance]);
        // The owner writes the order into the filter while the sheet leaves: the mark stays put.
        sortFilter.isSortBy = ParkingSortType.ParkingSortType.distance;
        compare(findChild(sheet, "sort_parking_price").Accessible.checked, true);
        compare(findChild(sheet, "sort_parking_distance").Accessible.checked, false);
        sortFilter.isSortBy = ParkingSortType.ParkingSortType.price;
        press(findChild(sheet, "sort_parking_price")); // the marked row applies too
        compare(sheet.appliedValues,
                [ParkingSortType.ParkingSortType.distance, ParkingSortType.ParkingSortType.price]);
        Theme.appearanceOverride = "dark";
        shot(sheet, "parking-sort-dark");
        Theme.appearanceOverride = "light";
    }

    function test_listShowsWindowOrderAndRows() {
        const model = ParkingTestSupport.makeList();
        const view = createTemporaryObject(list, test,
                                           { model: model,
                                             sortType: ParkingSortType.ParkingSortType.distance });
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

    // The time bar's summary keeps 9 points between its wrapped lines only: one line as high as
    // its font's line, n lines n line heights and n - 1 spacings. The summary and its chevron
    // stand side by side, aligned at their tops: a long summary wraps as one block in the bar's
    // half of the row, and the chevron stands beside its first line, the text's 6-point padding
    // after the block's widest line. Each width shows the short and the long summary twice over,
    // so the chevron also follows a summary that gets shorter.
    function test_timeBarSummaryAndChevron_data() {
        return [
            { tag: "narrowest", width: 300, lines: [2, 3] },
            { tag: "narrow", width: 430, lines: [1, 2] },
            { tag: "wide", width: 700, lines: [1, 1] },
        ];
    }
    function test_timeBarSummaryAndChevron(data) {
        const window = ParkingTestSupport.window;
        const start = window.startDate, end = window.endDate;
        const summaries = [
            { startMinutes: 0, endMinutes: 30, summary: "Parking now for 30 min" },
            { startMinutes: 4 * 60 + 58, endMinutes: 7 * 60 + 28,
              summary: "Parking today from 14:58 to 17:28" },
        ];
        try {
            const view = createTemporaryObject(list, test, { model: ParkingTestSupport.makeList(),
                                                             width: data.width });
            for (let round = 0; round < 2; ++round) {
                for (let i = 0; i < summaries.length; ++i) {
                    window.startDate = new Date(start.getTime() + summaries[i].startMinutes * 60000);
                    window.endDate = new Date(start.getTime() + summaries[i].endMinutes * 60000);
                    timeBarReads(view, summaries[i].summary, data.lines[i],
                                 data.tag + " " + data.lines[i] + " line(s), round " + (round + 1));
                }
            }
        } finally {
            window.startDate = start;
            window.endDate = end;
        }
    }
    function timeBarReads(view, summary, lines, what) {
        waitForRendering(view);
        const text = findChild(view, "parkingTimeRangeText");
        const chevron = findChild(view, "parkingTimeChevron");
        const bar = findChild(view, "parkingTimeBar");
        compare(text.text, summary, what);
        compare(text.lineCount, lines, what);
        const metrics = createTemporaryQmlObject("import QtQuick; FontMetrics {}", test);
        metrics.font = text.font;
        const h = metrics.height;
        compare(text.height, lines * h + (lines - 1) * 9, what + ": n line heights, n - 1 spacings");
        // The bars stand 16 under the top and 16 over the divider: as high as their texts.
        compare(findChild(view, "parkingBarsDivider").y, 16 + text.height + 16, what + ": the divider");
        // Each line holds as many of the words the lines above leave as fit the text's width.
        const measure = createTemporaryQmlObject("import QtQuick; TextMetrics {}", test);
        measure.font = text.font;
        const words = summary.split(" ");
        let lineStart = 0;
        let widest = 0;
        for (let line = 0; line < lines; ++line) {
            let end = lineStart + 1;
            for (; end < words.length && line < lines - 1; ++end) {
                measure.text = words.slice(lineStart, end + 1).join(" ");
                if (measure.advanceWidth > text.width)
                    break;
            }
            measure.text = words.slice(lineStart, line < lines - 1 ? end : words.length).join(" ");
            widest = Math.max(widest, measure.advanceWidth);
            lineStart = end;
        }
        const textAt = text.mapToItem(view, 0, 0);
        const chevronAt = chevron.mapToItem(view, 0, 0);
        const gap = chevronAt.x - textAt.x - widest;
        verify(gap >= 6 && gap < 7, what + ": the chevron stands 6 after the widest line, not " + gap);
        compare(chevronAt.y, textAt.y + text.topPadding, what + ": the chevron is level with the first line's top");
        verify(chevron.mapToItem(bar, chevron.width, chevron.height).x <= bar.width, what + ": inside the bar");
        verify(chevronAt.x + chevron.width <= view.width / 2, what + ": inside the bar's half of the row");
        // The text's padding on either side of its widest line, then the chevron.
        verify(Math.abs(bar.width - (6 + widest + 6 + 10)) < 1, what + ": bar " + bar.width);
        shot(view, "parking-list-window-" + view.width + "-" + lines);
    }

    // The sort bar reaches the row's end: the swap icon 13 by 12, then the text with 6 points of
    // padding on either side, the arrow and 16 points to the bar's end. The note under the
    // divider starts 17 in and takes the rest of the width.
    function test_sortBarAndNote() {
        const view = createTemporaryObject(list, test, { model: ParkingTestSupport.makeList() });
        waitForRendering(view);
        const bar = findChild(view, "parkingSortBar");
        const text = findChild(view, "parkingSortText");
        const chevron = findChild(view, "parkingSortChevron");
        const icon = findChild(view, "parkingSortIcon");
        compare(bar.mapToItem(view, bar.width, 0).x, view.width);
        compare([icon.width, icon.height], [13, 12]);
        compare(icon.x + icon.width, bar.x); // side by side in the bar row
        compare(text.mapToItem(bar, 0, 0).x, 6);
        compare(chevron.mapToItem(bar, 0, 0).x, 6 + text.width + 6);
        compare(bar.width - chevron.mapToItem(bar, chevron.width, 0).x, 16);
        const note = findChild(view, "onStreetNote");
        compare(note.mapToItem(view, 0, 0).x, 17);
        compare(note.width, view.width - 17);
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
    // The contrast ratio of two colours, from their relative luminance.
    function contrast(a, b) {
        const lum = c => [c.r, c.g, c.b].map(v => v <= 0.03928 ? v / 12.92
                                             : Math.pow((v + 0.055) / 1.055, 2.4))
                                        .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
        const la = lum(a), lb = lum(b);
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
    }

    // The notice's pill is light in either appearance; its text reads on it in both, in the
    // secondary text colour of the light appearance.
    function test_noticeReadsOnItsPillInEitherAppearance_data() {
        return [ { tag: "light", look: "light" }, { tag: "dark", look: "dark" } ];
    }

    function test_noticeReadsOnItsPillInEitherAppearance(data) {
        Theme.appearanceOverride = data.look;
        const notice = createTemporaryObject(noParkingNotice, test);
        const label = findChild(notice, "noParkingThisAreaText");
        const pill = findChild(notice, "noParkingThisAreaPill");
        verify(Qt.colorEqual(pill.color, "#E8EAEE"), pill.color);
        verify(contrast(label.color, pill.color) >= 3.5, contrast(label.color, pill.color));
        const colour = label.color.toString(); // a copy: the colour itself reads live
        Theme.appearanceOverride = "light";
        verify(Qt.colorEqual(colour, Theme.colors.Parking_secondaryTextColor), colour);
    }

    // The notice on a white ground, with room around it for its shadow.
    Component {
        id: noticeOnWhite
        Rectangle {
            readonly property Item notice: inner
            width: 300
            height: 100
            color: "white"
            NoParkingThisAreaView { id: inner; x: 40; y: 30; presented: true }
        }
    }

    // The notice's shadow is soft, black at 0.22 at its darkest and falling 1 point down: a few
    // points under the pill there is still shade, more than as far above it, and it is gone 6
    // points out.
    function test_noticeCastsASoftShadowDownwards() {
        const ground = createTemporaryObject(noticeOnWhite, test);
        const notice = ground.notice;
        waitForRendering(ground);
        const image = grabImage(ground);
        const scale = image.width / ground.width;
        const middle = notice.x + notice.width / 2;
        // How dark the ground is at (x, y), 0 for white to 1 for black.
        const shade = (x, y) => 1 - image.pixel(Math.floor(x * scale), Math.floor(y * scale)).r;
        const top = notice.y, bottom = notice.y + notice.height;
        const below = shade(middle, bottom + 2.5);
        const above = shade(middle, top - 2.5);
        verify(below > 0.08, "shade 2.5 under the pill: " + below);
        verify(below > above + 0.03, "more shade under the pill than over it: " + below + ", " + above);
        verify(shade(middle, bottom + 0.5) <= 0.22 + 0.02, "at most 0.22 black: " + shade(middle, bottom + 0.5));
        compare(shade(middle, bottom + 6), 0, "no shade 6 under the pill");
        compare(shade(notice.x + notice.width + 6, notice.y + 20), 0, "no shade 6 beside the pill");
    }

    // The notice fades out when it is no longer presented and in again when it is, each time; once
    // gone it takes no space.
    function test_noticeFadesInAndOut() {
        const notice = createTemporaryObject(noParkingNotice, test);
        compare(notice.opacity, 1);
        for (const round of [1, 2]) {
            notice.presented = false;
            verify(notice.visible, "round " + round + ": still there as it fades");
            tryVerify(() => !notice.visible, 5000, "round " + round + ": then gone");
            compare(notice.implicitWidth, 0);
            compare(notice.implicitHeight, 0);
            notice.presented = true;
            verify(notice.opacity < 1, "round " + round + ": it fades in");
            tryCompare(notice, "opacity", 1, 5000);
            compare(notice.implicitHeight, 40);
        }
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
        // The message is laid out across the card, above the retry, not under it.
        const message = findChild(card, "parkingErrorText");
        const line = message.children[0];
        verify(line.contentWidth > 0 && line.contentWidth <= message.width, "the message fits its width");
        verify(message.mapToItem(card, 0, message.height).y <= retry.mapToItem(card, 0, 0).y,
               "the message lies above the retry");
        // The message stands the default padding under the handle row and in from either side;
        // Try Again's label stands under it, past the message's padding and the default spacing,
        // and its button takes presses a little round it.
        const header = findChild(card, "parkingHeader");
        const handleRow = findChild(header, "handleRow");
        compare(message.mapToItem(header, 0, 0).y, handleRow.height + Defaults.padding,
                "the message's top");
        compare([message.mapToItem(header, 0, 0).x, message.width], [Defaults.padding, header.width - 32]);
        const retryLabel = findChild(retry, "parkingRetryLabel");
        compare(retryLabel.mapToItem(header, 0, 0).y - message.mapToItem(header, 0, message.height).y,
                Defaults.padding + Defaults.spacing, "Try Again under the message");
        verify(retry.mapToItem(header, 0, 0).y < retryLabel.mapToItem(header, 0, 0).y, "presses round the label");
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

    // While the record loads and after it failed, the header is its handle row over the 90-high
    // placeholder or error view, however high the loaded header it hides would be.
    function test_cardHeaderIsAsHighAsItsPlaceholderOrError() {
        const card = createTemporaryObject(detailsCard, test,
                                           { store: ParkingTestSupport.makeDetailsStore() });
        waitForRendering(card);
        const header = findChild(card, "parkingHeader");
        const expected = () => findChild(header, "handleRow").height + 90;
        verify(findChild(card, "parkingLoading").visible);
        compare(header.height, expected(), "loading");
        ParkingTestSupport.failDetails();
        verify(findChild(card, "parkingRetry").visible);
        compare(header.height, expected(), "failed");
        // Loaded, the header grows to the place's own.
        mouseClick(findChild(card, "parkingRetry"));
        ParkingTestSupport.answerDetails();
        tryVerify(() => findChild(card, "parkingAvailability").visible);
        tryVerify(() => header.height > expected(), 5000, "the loaded header is higher");
    }

    // A car park's card with its record loaded from the details fixture.
    function loadCarParkCard() {
        const card = createTemporaryObject(detailsCard, test,
                                           { store: ParkingTestSupport.makeDetailsStore() });
        waitForRendering(card);
        ParkingTestSupport.answerDetails();
        tryVerify(() => findChild(card, "parkingAvailability").visible);
        waitForRendering(card);
        return card;
    }

    // Whether the pixel at (x, y) of the picture is the colour, to within one step a channel.
    function pixelIs(image, x, y, colour) {
        const pixel = image.pixel(x, y);
        const want = colour;
        return Math.abs(pixel.r - want.r) <= 1 / 255 + 1e-6 && Math.abs(pixel.g - want.g) <= 1 / 255 + 1e-6
            && Math.abs(pixel.b - want.b) <= 1 / 255 + 1e-6;
    }

    // Every row of the card's content, and the card below the last one, lies on the list's ground
    // (not the header's), in either appearance.
    function test_cardContentLiesOnTheListGround_data() {
        return [{ tag: "light", look: "light" }, { tag: "dark", look: "dark" }];
    }
    function test_cardContentLiesOnTheListGround(data) {
        Theme.appearanceOverride = data.look;
        const card = loadCarParkCard();
        const image = grabImage(card);
        const ground = Theme.colors.listViewBackground;
        verify(!Qt.colorEqual(ground, Theme.colors.appSystemBackground),
               "the ground stands apart from the card's");
        for (const name of ["parkingAvailability", "parkingRates", "parkingGoodToKnow"]) {
            const row = findChild(card, name);
            verify(row.visible, name);
            // Left of the row's text, half way down it.
            const at = row.mapToItem(card, -8, row.height / 2);
            verify(pixelIs(image, Math.round(at.x), Math.round(at.y), ground),
                   name + ": " + image.pixel(Math.round(at.x), Math.round(at.y)) + " is not " + ground);
        }
        const last = findChild(card, "parkingGoodToKnow");
        const below = last.mapToItem(card, 0, last.height + 30);
        verify(below.y < card.height);
        verify(pixelIs(image, 4, Math.round(below.y), ground), "below the last row");
        Theme.appearanceOverride = "light";
    }

    // The header: the route button keeps its 90 by 27 whatever its label, which is set smaller to
    // fit inside it; the name says it is the selected place; unfolded, each day's row spans the
    // text column, the times in their column at its trailing edge.
    function test_cardHeaderRouteButtonNameAndWeek() {
        const card = loadCarParkCard();
        const button = findChild(card, "parkingRouteButton");
        compare(button.width, 90);
        compare(button.height, 27);
        const label = findChild(button, "parkingRouteLabel");
        const left = label.mapToItem(button, 0, 0).x;
        verify(left >= 0 && left + label.width <= button.width, "the label stays inside");
        verify(label.contentWidth <= label.width + 0.5, "the label is not cut");

        const name = findChild(card, "parkingCardName");
        compare(name.Accessible.description, Strings.text("accessibility_selected_poi"));

        // Folded, the text column keeps 5 under the hours line, over the stack's 8 to the divider.
        const divider = findChild(card, "parkingHeaderDivider");
        const week = findChild(card, "parkingWeek");
        const hours = findChild(card, "parkingHoursLine");
        verify(hours.visible);
        // The fold button's ground is as high as its arrow, 8 on either side of it; the presses
        // are taken a little above and below.
        const fold = findChild(card, "parkingViewMoreHours");
        const foldGround = findChild(fold, "parkingViewMoreHoursGround");
        verify(foldGround !== null, "the fold button's ground");
        compare([foldGround.width, foldGround.height], [24, 6]);
        compare(foldGround.mapToItem(fold, 0, 3).y, fold.height / 2, "centred on the arrow");
        verify(fold.height > foldGround.height);
        const hoursBottom = hours.mapToItem(card, 0, hours.height).y;
        compare(week.height, 0);
        compare(divider.mapToItem(card, 0, 0).y - hoursBottom, 5 + 8, "folded: under the hours line");

        mouseClick(findChild(card, "parkingViewMoreHours"));
        tryVerify(() => findChild(card, "parkingWeekRow_0") !== null);
        // Unfolded, the week grows to its rows, each 3 below the line above it and 4 apart.
        const rows = [];
        for (let i = 0; findChild(card, "parkingWeekRow_" + i) !== null; ++i)
            rows.push(findChild(card, "parkingWeekRow_" + i));
        verify(rows.length > 1, "a row a day");
        const rowHeight = 3 + findChild(rows[0], "parkingWeekTimes").height;
        tryCompare(week, "height", rows.length * rowHeight + (rows.length - 1) * 4);
        fuzzyCompare(divider.mapToItem(card, 0, 0).y - week.mapToItem(card, 0, week.height).y, 5 + 8,
                     0.5, "unfolded: under the week");
        const columnLeft = name.mapToItem(card, 0, 0).x;
        const columnRight = button.mapToItem(card, button.width, 0).x;
        for (let i = 0; findChild(card, "parkingWeekRow_" + i) !== null; ++i) {
            const row = findChild(card, "parkingWeekRow_" + i);
            compare(row.mapToItem(card, 0, 0).x, columnLeft);
            compare(row.mapToItem(card, row.width, 0).x, columnRight);
            const times = findChild(row, "parkingWeekTimes");
            compare(times.mapToItem(card, times.width, 0).x, columnRight);
            compare(row.height, rowHeight);
        }
        // Folded again, twice over: the week closes and opens again.
        for (let round = 0; round < 2; ++round) {
            mouseClick(findChild(card, "parkingViewMoreHours"));
            tryCompare(week, "height", 0);
            verify(!week.visible, "folded, round " + round);
            mouseClick(findChild(card, "parkingViewMoreHours"));
            tryCompare(week, "height", rows.length * rowHeight + (rows.length - 1) * 4);
        }
    }

    // In the dark the loaded header's drawn contents cast its white shadow (0.1, 7 soft, 4 down):
    // under the rate box the header's ground is lighter than beside it, past the shadow's reach;
    // the list under the header keeps its ground, with no band of light along the header's edge.
    function test_loadedHeaderContentsCastTheirWhiteShadow() {
        Theme.appearanceOverride = "dark";
        try {
            const card = loadCarParkCard();
            const image = grabImage(card);
            const lighter = (a, b) => a.r - b.r > 4 / 255 && a.g - b.g > 4 / 255 && a.b - b.b > 4 / 255;
            const box = findChild(card, "myRateBox");
            const boxBottom = Math.round(box.mapToItem(card, 0, box.height).y);
            const under = image.pixel(card.width / 2, boxBottom + 3);
            const beside = image.pixel(4, boxBottom + 3);
            verify(lighter(under, beside), "under the rate box " + under + " is not lighter than beside it " + beside);
            const header = findChild(card, "parkingHeader");
            const bottom = Math.round(header.mapToItem(card, 0, header.height).y);
            const ground = Theme.colors.listViewBackground;
            for (const dy of [3, 6, 9])
                verify(pixelIs(image, card.width - 6, bottom + dy, ground),
                       dy + " under the header: " + image.pixel(card.width - 6, bottom + dy));
        } finally {
            Theme.appearanceOverride = "light";
        }
    }

    // The links of the card are as large as their labels: the edit-time link ends at the rate
    // block's trailing edge, level with the title; View more's arrow, 8 wide, stands the default
    // spacing after its text and ends at the rates' trailing edge.
    function test_cardLinksAreAsLargeAsTheirLabels() {
        const card = loadCarParkCard();
        const edit = findChild(card, "myRateEditTime");
        const editLabel = findChild(card, "myRateEditTimeLabel");
        const row = findChild(card, "myRateHeader");
        compare([edit.width, edit.height], [editLabel.implicitWidth, editLabel.implicitHeight]);
        compare(editLabel.mapToItem(row, 0, 0).x + editLabel.implicitWidth, row.width, "at the trailing edge");
        compare(editLabel.mapToItem(row, 0, 0).y, 18);

        const toggle = findChild(card, "parkingRatesToggle");
        const text = findChild(card, "parkingRatesToggleText");
        const arrow = findChild(card, "parkingRatesToggleArrow");
        verify(arrow !== null, "the arrow");
        const rates = findChild(card, "parkingRates");
        // The art draws the chevron 8 by 6 in the middle of its 16 by 12 box.
        const arrowLeft = arrow.mapToItem(rates, 4, 0).x;
        const arrowRight = arrow.mapToItem(rates, arrow.width - 4, 0).x;
        compare(arrowLeft - text.mapToItem(rates, text.implicitWidth, 0).x, Defaults.spacing, "after the text");
        compare(arrowRight, rates.width, "at the rates' trailing edge");
        compare(toggle.mapToItem(rates, toggle.width, 0).x, arrowRight, "the link ends with its arrow");
    }

    // The your-rate box: its title row stands 18 above and 5 below its title; the note keeps 9
    // above and below itself inside the box.
    function test_yourRateTitleAndNotePadding() {
        const card = loadCarParkCard();
        const title = findChild(card, "myRateTitle");
        const row = findChild(card, "myRateHeader");
        compare(title.mapToItem(row, 0, 0).y, 18);
        compare(row.height - title.mapToItem(row, 0, title.height).y, 5);
        const note = findChild(card, "myRateNote");
        verify(note.visible, "the note shows with a known cost");
        const box = findChild(card, "myRateBox");
        compare(box.height - note.mapToItem(box, 0, note.height).y, 9);
    }

    // Expanded, the bands after the first stand 8 above and below themselves, and the divider after
    // each but the last lies the stack's 8 beyond that: 16 from either band. The first and second
    // bands have no divider between them.
    function test_expandedRateBandDividers() {
        const card = createTemporaryObject(detailsCard, test, { store: ParkingTestSupport.makeDetailsStore() });
        waitForRendering(card);
        const band = (name, price) => ({ name: name, notes: "Ticket", startTime: "07:00", endTime: "18:00",
                                         days: ["mon"], prices: [{ label: name, price: price }] });
        ParkingTestSupport.answerDetailsWith(JSON.stringify({
            id: "cp-9", description: "Central", address: "1 Collins St", type: "off_street", cost: 4,
            latitude: -37.81, longitude: 144.96,
            parkingOptions: [band("Early", 12), band("Day", 20), band("Night", 8)]
        }));
        tryCompare(findChild(card, "parkingCardName"), "text", "Central");
        mouseClick(findChild(card, "parkingRatesToggle"));
        tryVerify(() => findChild(card, "parkingRateBand_2") !== null);
        waitForRendering(card);
        const bands = [0, 1, 2].map(i => findChild(card, "parkingRateBand_" + i));
        const top = b => findChild(b, "parkingRateSingleName").mapToItem(card, 0, 0).y;
        const notes = b => findChild(b, "parkingRateNotes");
        const bottom = b => notes(b).mapToItem(card, 0, notes(b).height).y;
        const dividers = bands.map(b => findChild(b, "parkingRateDivider"));
        compare(dividers.map(d => d.visible), [false, true, false]);
        compare(top(bands[1]) - bottom(bands[0]), 8 + 8, "first to second: no divider");
        compare(dividers[1].mapToItem(card, 0, 0).y - bottom(bands[1]), 16, "the divider under the second");
        compare(top(bands[2]) - dividers[1].mapToItem(card, 0, dividers[1].height).y, 16,
                "the third under the divider");
    }

    // Where no opening hours are listed, the card's header and the list's row say so in the
    // parking screens' secondary text colour.
    function test_hoursNotListedInTheSecondaryColour() {
        const card = loadStreetCard({});
        const header = findChild(card, "parkingHoursNotAvailable");
        verify(header.visible);
        verify(Qt.colorEqual(header.color, Theme.colors.Parking_secondaryTextColor), header.color);
        const view = createTemporaryObject(list, test, { model: ParkingTestSupport.makeList() });
        waitForRendering(view);
        const row = findChild(findChild(view, "parkingRow_1"), "parkingRowHoursNotAvailable");
        verify(row.visible);
        verify(Qt.colorEqual(row.color, Theme.colors.Parking_secondaryTextColor), row.color);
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
    // padding and spans the band's full width, past the right column's trailing padding; the last
    // band has none.
    function test_restrictionDividersSpanTheBands() {
        const card = loadStreetCard({});
        const dividers = [];
        for (let i = 0; i < 2; ++i) {
            const divider = findChild(findChild(card, "parkingRestriction_" + i),
                                      "parkingRestrictionDivider");
            verify(divider !== null);
            dividers.push(divider);
        }
        verify(dividers[0].visible);
        verify(!dividers[1].visible, "no divider below the last band");
        const left = dividers[0].mapToItem(card, 0, 0).x;
        const right = dividers[0].mapToItem(card, dividers[0].width, 0).x;
        compare(left, 36);
        compare(right, card.width);
    }

    // The distance line under the rate box: its icon, walking or driving, sits on the middle of
    // the text's line, not higher by the gap above the line.
    function test_distanceIconIsCentredOnItsText_data() {
        return [{ tag: "driving", walking: false }, { tag: "walking", walking: true }];
    }
    function test_distanceIconIsCentredOnItsText(data) {
        const card = loadStreetCard({ userLocationVisible: true,
                                      etaInfo: { text: "261m From your current location",
                                                 walking: data.walking,
                                                 nearbyDestination: false, cost: -1 } });
        const icon = findChild(card, "parkingEtaIcon");
        const text = findChild(card, "parkingEtaText");
        verify(icon.visible && text.visible);
        const iconMiddle = icon.mapToItem(card, 0, icon.height / 2).y;
        const textMiddle = text.mapToItem(card, 0, text.height / 2).y;
        fuzzyCompare(iconMiddle, textMiddle, 0.5);
    }

    // The distance line keeps the figures it had when the card first showed its car park: a later
    // distance info does not replace them while the card stays. The line shows once a position is
    // known, and another car park in the card takes its own figures.
    function test_distanceLineIsTakenWhenTheCardFirstShowsItsCarPark() {
        const eta = (text, nearby) => ({ text: text, walking: nearby, nearbyDestination: nearby, cost: -1 });
        const card = loadStreetCard({ etaInfo: eta("261m From your current location", false) });
        const line = findChild(card, "parkingEtaText");
        verify(!line.visible, "no position yet, nothing near a destination");
        card.userLocationVisible = true;
        verify(line.visible, "the line shows once a position is known");
        compare(line.text, "261m From your current location");
        card.etaInfo = eta("1.2km From your current location", false);
        compare(line.text, "261m From your current location");
        card.etaInfo = eta("80m From Pier • 2 min", true);
        compare(line.text, "261m From your current location");
        compare(findChild(card, "parkingEtaIcon").name, "Car_Icon");
        card.userLocationVisible = false;
        verify(!line.visible);

        card.store = ParkingTestSupport.makeDetailsStore();
        compare(line.text, "80m From Pier • 2 min");
        ParkingTestSupport.answerDetailsWith(JSON.stringify({
            id: "st-4", description: "Flinders Street", type: "on_street",
            latitude: -37.81, longitude: 144.96,
            parkingOptions: []
        }));
        tryVerify(() => line.visible, 5000, "near a destination the line shows without a position");
        compare(findChild(card, "parkingEtaIcon").name, "Walk_Icon");
    }

    // The card's wrapping texts keep their own spacing: the name and address 5, the rate's first
    // line 3, the distance line 4, a band's notes 4 beside a single price and 5 otherwise.
    function test_cardTextsKeepTheirLineSpacing() {
        const wrapping = "A text long enough to wrap over more than one line of the parking card, and on";
        const card = createTemporaryObject(detailsCard, test, {
            store: ParkingTestSupport.makeDetailsStore(), userLocationVisible: true,
            etaInfo: { text: "261m From your current location", walking: false, nearbyDestination: false,
                       cost: -1 } });
        waitForRendering(card);
        ParkingTestSupport.answerDetailsWith(JSON.stringify({
            id: "cp-9", description: "Central", address: "1 Collins St", type: "off_street", cost: 4,
            latitude: -37.81, longitude: 144.96,
            parkingOptions: [
                { name: "Day", notes: "Ticket", startTime: "07:00", endTime: "18:00", days: ["mon"],
                  prices: [{ label: "Day", price: 12 }] },
                { name: "Night", notes: "Flat", startTime: "18:00", endTime: "23:00", days: ["sat"],
                  prices: [{ label: "1h", price: 4 }, { label: "2h", price: 6 }] }
            ]
        }));
        tryCompare(findChild(card, "parkingCardName"), "text", "Central");
        waitForRendering(card);
        mouseClick(findChild(card, "parkingRatesToggle"));
        const bands = [findChild(card, "parkingRateBand_0"), findChild(card, "parkingRateBand_1")];
        verify(bands[0].modelData.singlePrice && !bands[1].modelData.singlePrice);
        const cases = [[findChild(card, "parkingCardName"), 5], [findChild(card, "parkingCardAddress"), 5],
                       [findChild(card, "myRateLine1"), 3], [findChild(card, "parkingEtaText"), 4],
                       [findChild(bands[0], "parkingRateNotes"), 4], [findChild(bands[1], "parkingRateNotes"), 5]];
        for (const [text, spacing] of cases)
            compareLineSpacing(text, spacing, wrapping);
    }

    // A long band name beside a single price wraps beside the price, which stays at the band's
    // end level with the name's middle; a long good-to-know text wraps inside the card. Nothing is
    // cut, and what follows each of them lies below all of its lines.
    function test_longBandNameAndGoodToKnowTextWrapInsideTheCard() {
        const longName = "Early bird weekday entry before 9:30am with exit after 3pm, validated at the lobby";
        const longFact = "Electric vehicle charging on level 2, bays 14 to 28; ask the office for a charging card";
        const card = createTemporaryObject(detailsCard, test, { store: ParkingTestSupport.makeDetailsStore() });
        waitForRendering(card);
        ParkingTestSupport.answerDetailsWith(JSON.stringify({
            id: "cp-9", description: "Central", address: "1 Collins St", type: "off_street", cost: 4,
            latitude: -37.81, longitude: 144.96,
            parkingOptions: [
                { name: longName, notes: "Ticket", startTime: "07:00", endTime: "18:00", days: ["mon"],
                  prices: [{ label: "Day", price: 12 }] }
            ],
            facilities: [{ name: longFact }, { name: "Lift" }]
        }));
        tryCompare(findChild(card, "parkingCardName"), "text", "Central");
        waitForRendering(card);
        const box = item => item.mapToItem(card, 0, 0, item.width, item.height);

        const band = findChild(card, "parkingRateBand_0");
        const name = findChild(band, "parkingRateSingleName");
        const price = findChild(band, "parkingRateSinglePrice");
        compare(name.text, longName);
        verify(name.lineCount >= 2, "the band name wraps: " + name.lineCount);
        verify(!name.truncated, "the band name is not cut");
        verify(name.contentHeight <= name.height + 0.5, "every line of the name shows");
        verify(box(name).x + name.contentWidth <= box(price).x, "the name keeps clear of the price");
        compare(box(price).x + price.width, card.width - 16, "the price ends the band");
        fuzzyCompare(box(price).y + price.height / 2, box(name).y + name.height / 2, 0.5);
        const notes = findChild(band, "parkingRateNotes");
        verify(box(notes).y >= box(name).y + name.height, "the notes lie below the whole name");

        const facts = [];
        const section = findChild(card, "parkingGoodToKnow");
        for (let i = 0; i < section.children.length; ++i) {
            const column = section.children[i];
            for (let j = 0; j < column.children.length; ++j) {
                if (column.children[j].objectName === "parkingGoodToKnowText")
                    facts.push(column.children[j]);
            }
        }
        compare(facts.length, 2);
        const fact = facts[0];
        compare(fact.text, longFact);
        verify(fact.lineCount >= 2, "the text wraps: " + fact.lineCount);
        verify(!fact.truncated, "the text is not cut");
        verify(box(fact).x >= 16 && box(fact).x + fact.contentWidth <= card.width - 16,
               "the text lies inside the card: " + box(fact).x + " + " + fact.contentWidth);
        verify(fact.contentHeight <= fact.height + 0.5, "every line of the text shows");
        verify(box(facts[1]).y >= box(fact).y + fact.height, "the next text lies below it");
    }

    // A car park's row: a long name wraps 5 points apart with the price at the row's end, level
    // with the name's middle; the address keeps 7 between its lines; the hours line stands 3 below
    // the address (5 of the column's spacing and its own 3), with and without opening hours.
    function test_parkingRowWrapsItsNameAndAddress() {
        const view = createTemporaryObject(list, test, { model: ParkingTestSupport.makeList() });
        waitForRendering(view);
        for (const index of [0, 1]) {
            const row = findChild(view, "parkingRow_" + index);
            const name = findChild(row, "parkingRowName_Car park " + (index + 1));
            compareLineSpacing(name, 5, "Car park at the corner of Flinders Street and Swanston Street " + index);
            const price = findChild(row, "parkingRowPrice");
            compare(price.mapToItem(row, price.width, 0).x, row.width - 22, "the price ends the row");
            fuzzyCompare(price.mapToItem(row, 0, price.height / 2).y, name.mapToItem(row, 0, name.height / 2).y,
                         0.5);
            const address = findChild(row, "parkingRowAddress");
            compareLineSpacing(address, 7, "Level 2, 100 Collins Street, Melbourne, opposite the town hall");
            waitForRendering(view);
            const hours = findChild(row, "parkingRowHours");
            let line = null;
            for (let i = 0; i < hours.children.length && !line; ++i) {
                if (hours.children[i].visible && hours.children[i].text !== "")
                    line = hours.children[i];
            }
            verify(line, "an hours line");
            compare(line.objectName === "parkingRowHoursNotAvailable", index === 1);
            compare(line.mapToItem(row, 0, 0).y - address.mapToItem(row, 0, address.height).y, 5 + 3);
        }
    }
}
