import QtQuick
import QtTest
import "../../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit
import Orvel.Stops
import Orvel.StopsTest

// The stop card with its stores on virtual time: loading, the loaded header and chips, live
// departures that count down, focusing a departure and its run, chip changes, and the departures'
// failure shown in place with its retry.
TestCase {
    id: test
    name: "StopCard"
    width: 430
    height: 900
    visible: true
    when: windowShown

    Component {
        id: cardComponent
        PointOfInterestDetailsCardView {
            width: 430
            height: 900
            topPadding: 200
            store: StopsTestSupport.store
        }
    }

    Component {
        id: previewRowComponent
        ScheduledDepartureListItemView {
            width: 300
            isInQuickPreviewMode: true
            stopName: "Flinders Street Station"
        }
    }

    function findNamed(item, objectName) {
        if (!item)
            return null;
        if (item.objectName === objectName)
            return item;
        const kids = item.children;
        for (let i = 0; i < kids.length; ++i) {
            const found = findNamed(kids[i], objectName);
            if (found)
                return found;
        }
        if (item.contentItem && item.contentItem !== item) {
            const found = findNamed(item.contentItem, objectName);
            if (found)
                return found;
        }
        return null;
    }

    // Clicks `item` once every layout above it has placed its children.
    function click(item) {
        verify(item);
        for (let a = item; a; a = a.parent)
            waitForItemPolished(a);
        mouseClick(item);
    }

    function openCard() {
        StopsTestSupport.openCard();
        const card = createTemporaryObject(cardComponent, test);
        verify(card);
        // The card's layer slides it in; the card itself stands where it is drawn.
        const expandable = findNamed(card, "expandableCard");
        verify(expandable);
        tryVerify(() => expandable.visible);
        return card;
    }

    function cleanup() {
        StopsTestSupport.closeCard();
    }

    function test_loading_then_loaded_header() {
        const card = openCard();
        verify(findNamed(card, "stopHeaderLoading").visible);
        const favourite = findNamed(card, "stopFavouriteButton");
        verify(favourite.visible);
        verify(!favourite.enabled);
        compare(favourite.opacity, 0);
        verify(findNamed(card, "departuresLoading").visible);

        StopsTestSupport.answerDetails();
        tryVerify(() => findNamed(card, "stopName").visible);
        compare(findNamed(card, "stopName").text, "Flinders Street Station");
        verify(!findNamed(card, "stopHeaderLoading").visible);
        verify(favourite.enabled);
        // A station's alerts button counts its three disruptions.
        verify(findNamed(card, "stopAlertsButton").visible);
        verify(findNamed(card, "stopAlertsButton").accessibleName.endsWith(" (3)"));
        verify(findNamed(card, "routeChipAll"));
        verify(findNamed(card, "routeChip_A"));
        verify(findNamed(card, "routeChip_C"));
        verify(StopsTestSupport.loggedStates.indexOf("orvel:map:poi_details") >= 0);

        // The alerts button presents the sheet titled by the kind of stop, subtitled with its name.
        const presented = StopsTestSupport.presentCount;
        click(findNamed(card, "stopAlertsButton"));
        compare(StopsTestSupport.presentCount, presented + 1);
        const sheet = StopsTestSupport.lastModalProperties();
        compare(sheet.subtitle, "Flinders Street Station");
        compare(sheet.disruptions.length, 3);
        // The addresses go to the sheet as given: it asks whether each opens as it draws it.
        compare(sheet.disruptions[0].url !== undefined, true);
        compare(String(sheet.disruptions[2].url), "ftp://example.org/no");
        compare(StopsTestSupport.loggedEvents[StopsTestSupport.loggedEvents.length - 1],
                "station_alerts_tapped");
    }

    // The route-here capsule is 90 by 27 whatever its label; a long label is set smaller and
    // stays inside the capsule.
    function test_the_route_button_keeps_its_size() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        const button = findNamed(card, "routeHereButton");
        tryVerify(() => button && button.visible);
        compare(button.width, 90);
        compare(button.height, 27);
        const label = findNamed(button, "routeHereLabel");
        const left = label.mapToItem(button, 0, 0).x;
        verify(left >= 0 && left + label.width <= button.width, "the label stays inside");
        verify(label.contentWidth <= label.width + 0.5, "the label is not cut");
    }

    // The route-here button hands on the route first and logs the tap after it: when the route
    // is asked for, nothing is logged yet.
    function test_the_route_button_routes_then_logs() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        const button = findNamed(card, "routeHereButton");
        tryVerify(() => button && button.visible);
        const taps = () => StopsTestSupport.loggedEvents.filter(name => name === "route_to_poi_button_tapped")
                                                        .length;
        const seen = [];
        card.routeHereRequested.connect(() => seen.push(taps()));
        click(button);
        click(button);
        compare(seen, [0, 1]);
        compare(taps(), 2);
    }

    // A long name and a long address wrap with 5 points between their lines.
    function test_the_name_and_address_keep_five_points_between_their_lines() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        tryVerify(() => findNamed(card, "stopName").visible);
        for (const name of ["stopName", "stopAddress"]) {
            const text = findNamed(card, name);
            text.text = "Flinders Street Station, corner of Swanston Street and Flinders Street, Melbourne";
            tryVerify(() => text.lineCount >= 2, 5000, name);
            compare(text.height, LineSpacing.wrappedHeight(text, 5), name);
        }
    }

    // The name wraps 16 short of the header's trailing padding (the star lies over the header
    // there); the address takes the whole width beside the stop's icon. A name just narrower than
    // that stays on one line.
    function test_the_name_and_address_take_the_headers_width() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        const name = findNamed(card, "stopName");
        const address = findNamed(card, "stopAddress");
        tryVerify(() => name.visible);
        const header = findNamed(card, "stopHeader");
        waitForRendering(header);
        const rightOf = item => item.mapToItem(header, item.width, 0).x;
        compare(rightOf(name), header.width - 16 - 16);
        compare(rightOf(address), header.width - 16);
        compare(name.mapToItem(header, 0, 0).x, 16 + 16 + 4);

        let text = "Flinders";
        while (true) {
            name.text = text + " Street";
            if (name.implicitWidth > name.width - 8)
                break;
            text = name.text;
        }
        name.text = text;
        verify(name.implicitWidth > name.width - 68, "the name needs more than 60 less");
        compare(name.lineCount, 1);
    }

    function test_the_star_follows_the_favourites() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        const star = findNamed(card, "stopFavouriteIcon");
        tryVerify(() => findNamed(card, "stopFavouriteButton").enabled);
        compare(star.name, Images.member("Favourite.unfavourite_btn_ic"));
        // Saved while the card is open: the star fills.
        StopsTestSupport.setStopFavourited(true);
        tryCompare(star, "name", Images.member("Favourite.favourited_yellow_ic"));
        compare(star.tint, Theme.colors.Favourite_favoritedColor);
        // Removed again: the star empties.
        StopsTestSupport.setStopFavourited(false);
        tryCompare(star, "name", Images.member("Favourite.unfavourite_btn_ic"));
    }

    // Tab walks the card in reading order, the star before the route chips; a departure row's
    // ring lies inside the row, which its list clips, and shows at full width.
    function test_tab_reaches_the_star_before_the_chips_and_a_rows_ring_shows_whole() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, 600]);
        tryVerify(() => findNamed(card, "stopFavouriteButton").enabled);
        tryVerify(() => findNamed(card, "departureRow1") !== null);
        const order = [];
        let row = null;
        card.forceActiveFocus();
        for (let i = 0; i < 30 && row === null; ++i) {
            keyClick(Qt.Key_Tab);
            const focused = test.Window.activeFocusItem;
            order.push(focused ? focused.objectName : "");
            if (focused && focused.objectName === "departureRowPress")
                row = focused;
        }
        verify(order.indexOf("stopFavouriteButton") >= 0, order.join(" "));
        verify(order.indexOf("stopFavouriteButton") < order.indexOf("routeChipAll"), order.join(" "));
        verify(row !== null, order.join(" "));
        const ring = findNamed(row, "focusRing");
        verify(ring.visible);
        compare(ring.border.width, 2);
        verify(ring.x >= 0 && ring.y >= 0, "the ring starts inside the row");
        verify(ring.x + ring.width <= row.width && ring.y + ring.height <= row.height, "and ends inside it");
    }

    function test_departures_count_down_and_a_departed_row_is_inert() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([30, 300, 900, 4000, -120]);
        const list = findNamed(card, "departuresList");
        tryVerify(() => list.visible);
        compare(list.count, 5);
        tryVerify(() => findNamed(card, "departureRow4") !== null);
        const second = findNamed(card, "departureRow1");
        compare(findNamed(second, "countdownTitle").text, "5");
        // Two minutes later the row reads 3.
        StopsTestSupport.advanceSeconds(120);
        tryCompare(findNamed(second, "countdownTitle"), "text", "3");
        // A late departure shows its delay line; the early one with disruptions its alerts button.
        verify(findNamed(second, "scheduleLine").visible);
        verify(findNamed(findNamed(card, "departureRow2"), "departureAlertsButton").visible);
        const departed = findNamed(card, "departureRow4");
        compare(departed.opacity, 0.7);
        verify(findNamed(departed, "departedTint").visible);
        verify(!findNamed(departed, "departureRowPress").enabled);
    }

    // A long direction wraps: the place line shows all of it and the row grows by the lines it
    // adds. The same block heads the focused departure, which grows the same way (the flow runs
    // twice: a short departure focused, then the long one).
    function test_a_long_direction_wraps_and_the_row_grows() {
        const longDirection = "Flinders Street via the City Loop, Southern Cross, Flagstaff, "
                              + "Melbourne Central and Parliament";
        const card = openCard();
        StopsTestSupport.answerDetails();
        // Rows 0 and 3 are alike (the same route, on time, no disruptions) but for the direction.
        StopsTestSupport.answerDepartures([300, 600, 900, 1200],
                                          ["City Loop", "City Loop", "City Loop", longDirection]);
        tryVerify(() => findNamed(card, "departureRow3") !== null);
        const shortRow = findNamed(card, "departureRow0"), wrapped = findNamed(card, "departureRow3");
        const shortLine = findNamed(shortRow, "placeLine"), wrappedLine = findNamed(wrapped, "placeLine");
        waitForItemPolished(wrapped);
        compare(shortLine.lineCount, 1);
        verify(wrappedLine.lineCount >= 2, "the direction wraps: " + wrappedLine.lineCount + " line(s)");
        verify(!wrappedLine.truncated, "nothing of it is cut");
        compare(wrappedLine.height, wrappedLine.contentHeight);
        compare(wrapped.height - shortRow.height, wrappedLine.height - shortLine.height);

        const headerHeights = [];
        for (const row of [shortRow, wrapped]) {
            click(findNamed(row, "departureRowPress"));
            tryVerify(() => findNamed(card, "stopFocusedContent").visible);
            const header = findNamed(card, "focusedHeader");
            const line = findNamed(header, "placeLine");
            waitForRendering(header);
            compare(line.lineCount, row === shortRow ? 1 : wrappedLine.lineCount);
            verify(!line.truncated);
            headerHeights.push([header.height, line.height]);
            click(findNamed(header, "closeButton"));
            tryVerify(() => findNamed(card, "stopNormalContent").visible);
        }
        compare(headerHeights[1][0] - headerHeights[0][0], headerHeights[1][1] - headerHeights[0][1]);
        verify(headerHeights[1][0] > headerHeights[0][0], "the focused header grows");
    }

    // The countdown is in the label colour on time and once departed, blue when early and red
    // when late.
    function test_the_countdown_takes_the_schedules_colour() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        // On time, late, early, departed.
        StopsTestSupport.answerDepartures([300, 600, 900, -120]);
        tryVerify(() => findNamed(card, "departureRow3") !== null);
        const expected = [Theme.colors.label, Theme.colors.Disruption_red, Theme.colors.Disruption_blue,
                          Theme.colors.label];
        for (let i = 0; i < 4; ++i) {
            const title = findNamed(findNamed(card, "departureRow" + i), "countdownTitle");
            verify(Qt.colorEqual(title.color, expected[i]),
                   "row " + i + ": " + title.color + ", not " + expected[i]);
        }
    }

    // The alerts button is a plain link as large as its label (the 12-point sign, 4, the text),
    // and a click on its label opens the sheet.
    function test_a_rows_alerts_link_is_as_large_as_its_label() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, 600, 900]);
        tryVerify(() => findNamed(card, "departureRow2") !== null);
        const row = findNamed(card, "departureRow2");
        const alerts = findNamed(row, "departureAlertsButton");
        const label = findNamed(alerts, "departureAlertsLabel");
        waitForItemPolished(row);
        verify(alerts.visible);
        compare(alerts.width, 12 + 4 + label.width);
        compare(alerts.height, label.height);
        const presented = StopsTestSupport.presentCount;
        click(alerts);
        compare(StopsTestSupport.presentCount, presented + 1);
        compare(StopsTestSupport.lastModalProperties().disruptions.length, 2);
    }

    // A departed departure in quick-preview mode (no horizontal padding, 8 above and below): its
    // tint reaches 16 past each side of the content, 4 above it and 8 below it, and a click on it
    // still focuses the departure.
    function test_a_departed_preview_rows_tint_reaches_past_its_content() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, -120]);
        tryVerify(() => findNamed(card, "departureRow1") !== null);
        const departure = [0, 1].map(i => findNamed(card, "departureRow" + i).departure)
                                .find(d => d.hasDeparted);
        verify(departure);
        const row = createTemporaryObject(previewRowComponent, test, { x: 40, y: 40, departure: departure });
        const tint = findNamed(row, "departedTint");
        verify(tint.visible);
        compare([tint.x, tint.y, tint.x + tint.width, tint.y + tint.height],
                [-16, 8 - 4, row.width + 16, row.height - 8 + 8]);
        const focused = [];
        row.focusRequested.connect(d => focused.push(d));
        mouseClick(tint, 4, 4);
        compare(focused.length, 1);
        compare(focused[0], departure);
    }

    function test_focus_a_departure_shows_its_run_and_escape_returns() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, 600, 900]);
        tryVerify(() => findNamed(card, "departureRow0") !== null);
        click(findNamed(findNamed(card, "departureRow0"), "departureRowPress"));
        tryVerify(() => findNamed(card, "stopFocusedContent").visible);
        verify(!findNamed(card, "stopNormalContent").visible);
        compare(StopsTestSupport.timetableRequests, 1);
        // Loading: seven shimmering rows, no transport icon yet.
        tryVerify(() => findNamed(card, "timetableLoading") !== null);
        verify(findNamed(card, "timetableLoading").visible);
        compare(findNamed(card, "timetableLoading").children.length - 1, 7);
        // Each shimmering row spans the column (a row of no width draws nothing).
        const placeholders = findNamed(card, "timetableLoading").children;
        let spanning = 0;
        for (let i = 0; i < placeholders.length; ++i)
            if (placeholders[i].height === 34
                && placeholders[i].width === findNamed(card, "timetableLoading").width)
                ++spanning;
        compare(spanning, 7);
        verify(!findNamed(card, "timetableTransportIcon").visible);
        // The content column takes the icon's room while there is no icon.
        compare(findNamed(card, "timetableContent").x, 0);
        verify(StopsTestSupport.loggedStates.indexOf("orvel:map:poi_timetable") >= 0);
        StopsTestSupport.answerTimetable(8);
        const stops = findNamed(card, "timetableList");
        tryVerify(() => stops.visible);
        compare(stops.count, 8);
        verify(findNamed(card, "timetableTransportIcon").visible);
        compare(findNamed(card, "timetableContent").x, 40);

        // The window's Escape closes the focused departure first, and then there is none.
        verify(card.closeFocusedDeparture());
        tryVerify(() => findNamed(card, "stopNormalContent").visible);
        compare(StopsTestSupport.store.departures.focusedDeparture, null);
        verify(!card.closeFocusedDeparture());
    }

    function test_the_run_fades_before_boarding_and_scrolls_to_the_current_stop() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, 600, 900]);
        tryVerify(() => findNamed(card, "departureRow0") !== null);
        click(findNamed(findNamed(card, "departureRow0"), "departureRowPress"));
        // A long run: the departure leaves five minutes from now, so the stop at five minutes is
        // the boarding stop; the departure's id names the stop before it, which comes to the top.
        StopsTestSupport.answerTimetable(30);
        const stops = findNamed(card, "timetableList");
        tryVerify(() => stops.visible && stops.count === 30);
        tryVerify(() => findNamed(stops.contentItem, "stop_3") !== null);
        for (let i = 0; i < 3; ++i)
            verify(findNamed(stops.contentItem, "stop_" + i).isInPast, "stop " + i + " is before boarding");
        const boarding = findNamed(stops.contentItem, "stop_3");
        verify(!boarding.isInPast);
        verify(boarding.isPreviousInPast);
        compare(boarding.fillCircle, 1);
        compare(findNamed(stops.contentItem, "stop_4").fillCircle, 0);
        // Shortly after the list shows, the list glides until the current stop's row sits at its
        // top.
        tryCompare(stops, "contentY", stops.originY + 2 * 34);
        const glide = findChild(card, "scrollGlide");
        verify(glide);
        compare(glide.to, stops.originY + 2 * 34, "the list got there by the glide");
        tryVerify(() => !glide.running);
    }

    function test_closing_the_focused_departure_clears_it_in_the_store() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, 600]);
        tryVerify(() => findNamed(card, "departureRow1") !== null);
        click(findNamed(findNamed(card, "departureRow1"), "departureRowPress"));
        tryVerify(() => findNamed(card, "stopFocusedContent").visible);
        compare(StopsTestSupport.store.departures.focusedDeparture.departureId, "run1-S2-x");
        click(findNamed(findNamed(card, "focusedHeader"), "closeButton"));
        tryVerify(() => findNamed(card, "stopNormalContent").visible);
        compare(StopsTestSupport.store.departures.focusedDeparture, null);
        compare(StopsTestSupport.store.timetableStore, null);
        // The stop's header and list come back in an animation, not at once.
        const normal = findNamed(card, "stopNormalContent");
        verify(normal.opacity < 1, "the stop fades back in");
        tryCompare(normal, "opacity", 1, 5000);
    }

    // The chips run from the strip's start to its end, and a chip's ring lies inside the chip,
    // where the strip does not clip it.
    function test_the_chips_fill_the_strip_to_its_ends_with_the_ring_inside() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        const strip = findNamed(card, "routeChips");
        tryVerify(() => findNamed(card, "routeChip_C") !== null);
        const first = findNamed(strip, "routeChipAll");
        const row = first.parent;
        waitForItemPolished(row);
        let last = first;
        for (let i = 0; i < row.children.length; ++i) {
            const chip = row.children[i];
            if (chip.objectName.startsWith("routeChip") && chip.x > last.x)
                last = chip;
        }
        verify(last !== first);
        compare(first.mapToItem(strip.contentItem, 0, 0).x, 0);
        compare(last.mapToItem(strip.contentItem, last.width, 0).x, strip.contentWidth);

        card.forceActiveFocus();
        for (let i = 0; i < 30 && test.Window.activeFocusItem !== first; ++i)
            keyClick(Qt.Key_Tab);
        compare(test.Window.activeFocusItem, first);
        const ring = findNamed(first, "focusRing");
        verify(ring.visible);
        verify(ring.x >= 0 && ring.y >= 0 && ring.x + ring.width <= first.width
               && ring.y + ring.height <= first.height,
               "the ring lies inside the chip: " + [ring.x, ring.y, ring.width, ring.height]);
    }

    function test_a_chip_refetches_with_the_loading_placeholder() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.answerDepartures([300, 600]);
        tryVerify(() => findNamed(card, "departuresList").visible);
        const before = StopsTestSupport.departuresRequests;
        click(findNamed(card, "routeChip_B"));
        StopsTestSupport.turn();
        compare(StopsTestSupport.departuresRequests, before + 1);
        tryVerify(() => findNamed(card, "departuresLoading").visible);
        StopsTestSupport.answerDepartures([120, 240]);
        tryVerify(() => findNamed(card, "departuresList").visible);
        compare(findNamed(card, "departuresList").count, 1);
    }

    function test_a_departures_failure_shows_in_place_with_retry() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.failDepartures(500);
        tryVerify(() => findNamed(card, "departuresError").visible);
        // Try Again's label stands the text's 16 of padding under it; the button's pressable area
        // reaches up into that gap, and a click there retries.
        const state = findNamed(card, "departuresError");
        const message = findNamed(state, "departuresErrorText");
        const button = findNamed(card, "departuresRetryButton");
        const label = findNamed(button, "departuresRetryLabel");
        waitForItemPolished(state);
        const messageFoot = message.mapToItem(state, 0, message.height).y;
        compare(label.mapToItem(state, 0, 0).y - messageFoot, 16);
        const reach = label.mapToItem(button, 0, 0).y;
        verify(reach > 0, "the pressable area reaches above the label");
        const before = StopsTestSupport.departuresRequests;
        mouseClick(button, button.width / 2, reach / 2);
        compare(StopsTestSupport.departuresRequests, before + 1);
        tryVerify(() => findNamed(card, "departuresLoading").visible);
    }

    // A card whose store has gone (it closes after its stop failed to load) says nothing about
    // departures it never had.
    function test_a_card_without_its_store_says_nothing_of_departures() {
        const card = openCard();
        StopsTestSupport.closeCard();
        verify(!findNamed(card, "departuresEmpty").visible, "no 'no departures' message");
        verify(!findNamed(card, "departuresError").visible);
        verify(!findNamed(card, "departuresList").visible);
    }

    function test_not_found_shows_the_empty_message() {
        const card = openCard();
        StopsTestSupport.answerDetails();
        StopsTestSupport.failDepartures(404);
        tryVerify(() => findNamed(card, "departuresEmpty").visible);
        verify(!findNamed(card, "departuresError").visible);
    }
}
