import QtQuick
import QtTest
import Orvel.Kit
import Orvel.Planner
import Orvel.PlannerTest

// The planner screen with a real store on virtual time: pills, results states, trip taps, the
// time sheet and the sort sheet, by mouse and by keyboard.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: screen
        JourneySearchView {
            width: host.width
            height: host.height
        }
    }

    Component {
        id: tripChain
        JourneyTripChainView {
            width: 120
            height: 28
        }
    }

    // One transport pill, not chosen, on a white ground.
    Component {
        id: pillOnWhite
        Rectangle {
            width: 140
            height: 100
            color: "white"
            readonly property Item pill: pill
            FilterTransportItemView {
                id: pill
                x: 40
                y: 32
                filterItem: ({ raw: "walk", title: "Walk", icon: "Walk_Icon" })
                currentSelectedTypes: []
            }
        }
    }

    TestCase {
        name: "JourneyPlanner"
        when: windowShown

        function make(searchType, withEnds) {
            PlannerTestSupport.makeStore(withEnds === undefined ? true : withEnds);
            const view = createTemporaryObject(screen, host,
                                               {store: PlannerTestSupport.store, searchType: searchType});
            verify(view);
            PlannerTestSupport.turn(); // the store's own first search replaces the screen's
            return view;
        }
        function find(view, name) {
            const item = findChild(view, name);
            verify(item, name);
            return item;
        }
        // The time sheet, once it has moved in from the bottom edge.
        function timeSheet(view) {
            const sheet = find(view, "journeyTimePicker");
            tryCompare(find(view, "timeSheetLayer"), "slideOffset", 0);
            return sheet;
        }

        // The swap button straddles the box's edge, its touch area a little past the narrow
        // window's edge: reached by Tab, its ring goes round its face and stays in the window.
        function test_theSwapButtonsFocusRingStaysInsideTheWindow() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            find(view, "fromField").forceActiveFocus();
            let focused = null;
            for (let i = 0; i < 6 && !(focused && focused.objectName === "swapButton"); ++i) {
                keyClick(Qt.Key_Tab);
                focused = host.Window.activeFocusItem;
            }
            compare(focused.objectName, "swapButton");
            const ring = Array.from(focused.children).find(c => c.border !== undefined
                                                           && c.border.width === 2);
            verify(ring.visible);
            const at = ring.mapToItem(host, 0, 0);
            verify(at.x >= 0 && at.x + ring.width <= host.width,
                   "ring from " + at.x + " to " + (at.x + ring.width));
            compare(ring.width, 30 + 2 * 3);
        }

        // The back button tops the header, under the top inset, with 8 points between it and
        // the fields.
        function test_theBackButtonTopsTheHeader() {
            const view = make(JourneySearchType.JourneySearchType.all);
            view.topInset = 20;
            waitForRendering(view);
            const back = find(view, "plannerBackButton");
            compare(back.mapToItem(view, 0, 0).y, 20);
            compare(find(view, "plannerFields").mapToItem(view, 0, 0).y, 20 + back.height + 8);
        }

        // The swap button's round face sits across the trailing edge of the box of the two
        // fields, level with the box's middle, and inside the planner, in the phone window and in
        // the wide window's card column.
        function test_theSwapButtonStraddlesTheBoxsTrailingEdge_data() {
            return [{ tag: "phone window", width: 430 }, { tag: "card column", width: 375 },
                    { tag: "wide", width: 700 }];
        }
        function test_theSwapButtonStraddlesTheBoxsTrailingEdge(data) {
            const view = make(JourneySearchType.JourneySearchType.all);
            view.width = data.width;
            waitForRendering(view);
            const box = find(view, "fieldsBox");
            const face = find(view, "swapFace");
            const boxAt = box.mapToItem(view, 0, 0);
            const centre = face.mapToItem(view, face.width / 2, face.height / 2);
            compare(face.width, 30);
            fuzzyCompare(centre.x, boxAt.x + box.width, 0.5);
            fuzzyCompare(centre.y, boxAt.y + box.height / 2, 0.5);
            verify(centre.x + face.width / 2 <= view.width, "the face ends at " + (centre.x + 15));
        }

        // A swap swaps the store's ends, then turns the icon, then logs the tap: when the icon
        // turns the ends are already swapped and the tap not yet logged. Twice, as people do.
        function test_theSwapButtonSwapsTurnsThenLogs() {
            const view = make(JourneySearchType.JourneySearchType.all);
            const fields = find(view, "plannerFields");
            const taps = () => PlannerTestSupport.loggedEvents()
                                   .filter(name => name === "reverse_origin_dest_tapped").length;
            const seen = [];
            fields.isSwappedChanged.connect(() => seen.push({ from: view.store.fromName, logged: taps() }));
            const ends = [view.store.fromName, view.store.toName];
            verify(ends[0] !== ends[1]);
            mouseClick(find(view, "swapButton"));
            mouseClick(find(view, "swapButton"));
            compare(JSON.stringify(seen), JSON.stringify([{ from: ends[1], logged: 0 }, { from: ends[0], logged: 1 }]));
            compare(taps(), 2);
        }

        // A pill's number is drawn 2 to the right of the icon without moving what follows it: the
        // arrow keeps its place after the number's own width.
        function test_thePillsNumberIsShiftedAloneTwoToTheRight() {
            const chain = createTemporaryObject(tripChain, host, {
                pills: [{ legType: "walk", number: "14", showsNumber: true, showsRoute: false, hasNext: true,
                          isCount: false, accessibilityLabel: "Walk" },
                        { legType: "bus", number: "6", showsNumber: false, showsRoute: false, hasNext: false,
                          isCount: false, accessibilityLabel: "Bus" }] });
            const pill = find(chain, "chainPill_0");
            const number = find(pill, "pillNumber");
            waitForRendering(chain);
            compare(number.mapToItem(pill, 0, 0).x, 20 + 2);
            compare(find(pill, "chainArrow").mapToItem(pill, 0, 0).x, 20 + number.implicitWidth + 8);
        }

        // The transport pills' border carries its own black shadow beside the pill's shadow in the
        // text colour, in both appearances, neither moved off the pill.
        function test_thePillBorderHasItsOwnBlackShadow() {
            const view = make(JourneySearchType.JourneySearchType.all);
            for (const appearance of ["light", "dark"]) {
                Theme.appearanceOverride = appearance;
                const pill = find(view, "pill_bicycle");
                const border = find(pill, "pillBorderShadow");
                verify(Qt.colorEqual(border.color, Qt.rgba(0, 0, 0, 0.15)), appearance + ": " + border.color);
                compare(border.offsetY, 0);
            }
            Theme.appearanceOverride = "";
        }

        // A pill's shadows reach 6 points beyond each of its edges and no further; the border's
        // own shadow also falls inwards over the pill's fill, darkening it near the edge.
        function test_thePillsShadowsReachSixPointsOutAndFallInwardsOverItsFill() {
            Theme.appearanceOverride = "light";
            const ground = createTemporaryObject(pillOnWhite, host);
            const pill = ground.pill;
            compare(pill.width, 60);
            compare(pill.height, 36);
            waitForRendering(ground);
            const image = grabImage(ground);
            const tinted = (x, y) => image.pixel(x, y).r < 0.99;
            const left = pill.x, top = pill.y, right = pill.x + pill.width - 1, bottom = pill.y + pill.height - 1;
            const midX = pill.x + pill.width / 2, midY = pill.y + pill.height / 2;
            verify(tinted(left - 6, midY) && !tinted(left - 7, midY), "left edge");
            verify(tinted(right + 6, midY) && !tinted(right + 7, midY), "right edge");
            verify(tinted(midX, top - 6) && !tinted(midX, top - 7), "top edge");
            verify(tinted(midX, bottom + 6) && !tinted(midX, bottom + 7), "bottom edge");
            // Inside: 3 points under the top edge darker than the fill 10 points in from the side.
            const inner = image.pixel(midX, top + 3), fill = image.pixel(left + 10, midY);
            verify(inner.r < fill.r - 0.02, "inner " + inner.r + ", fill " + fill.r);
            Theme.appearanceOverride = "";
        }

        function test_cycleModeSelectsTheCyclePillAndSearchesCycling() {
            const view = make(JourneySearchType.JourneySearchType.cycle);
            compare(PlannerTestSupport.filters(), ["bicycle"]);
            compare(view.controller.activeFilters, ["bicycle"]);
            verify(find(view, "loadingView").visible);
        }

        function test_pillTapsChangeTheSelectionAndTheSearch() {
            const view = make(JourneySearchType.JourneySearchType.all);
            mouseClick(find(view, "pill_public_transport"));
            compare(JSON.stringify(Array.from(PlannerTestSupport.filters())),
                    JSON.stringify(["public_transport"]));
            mouseClick(find(view, "pill_bicycle"));
            compare(JSON.stringify(Array.from(PlannerTestSupport.filters())),
                    JSON.stringify(["public_transport", "bicycle"]));
            const sent = Array.from(PlannerTestSupport.sent());
            compare(JSON.stringify(sent.slice(sent.length - 3)),
                    JSON.stringify(["public_transport,bicycle", "public_transport", "bicycle/0"]));
            mouseClick(find(view, "pill_public_transport"));
            mouseClick(find(view, "pill_bicycle"));
            compare(PlannerTestSupport.filters(), ["all"]);
        }

        function test_resultsAreListedByArrivalAndATapOpensTheTrip() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            PlannerTestSupport.answer("public_transport", 0, [40, 5]);
            tryVerify(() => find(view, "journeyList").visible);
            const first = find(view, "journeyRow_0");
            compare(first.item.departingTime, "8:05am");
            compare(first.height, 85);
            mouseClick(first);
            compare(PlannerTestSupport.chosenCount, 1);
        }

        function test_aRowsWalkPillShowsTheWalksMinutesNotTheTripsDistance() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            PlannerTestSupport.answerWalkAndBus();
            tryVerify(() => find(view, "journeyList").visible);
            const row = find(view, "journeyRow_0");
            const walk = findChild(find(row, "chainPill_0"), "pillNumber");
            verify(walk.visible);
            compare(walk.text, "5");
            verify(!findChild(find(row, "chainPill_1"), "pillNumber").visible);
            verify(!findChild(row, "chainCount").visible);
        }

        // The sideways strip of a row's trip chain.
        function chainOf(row) {
            let at = find(row, "tripChain");
            while (at && at.contentX === undefined)
                at = at.parent;
            verify(at, "the row has its chain");
            return at;
        }

        // The arrow between two legs is a solid triangle filling its 7 by 10 frame: opaque at the
        // middle of its left edge and near its point, clear at the frame's right corners.
        function test_theArrowBetweenLegsFillsItsFrame() {
            const chain = createTemporaryObject(tripChain, host, {
                pills: [{ legType: "walk", number: "4", showsNumber: true, showsRoute: false, hasNext: true,
                          isCount: false, accessibilityLabel: "Walk" },
                        { legType: "bus", number: "6", showsNumber: false, showsRoute: false, hasNext: false,
                          isCount: false, accessibilityLabel: "Bus" }] });
            const arrow = find(chain, "chainArrow");
            compare(arrow.width, 7);
            compare(arrow.height, 10);
            tryCompare(arrow, "status", Image.Ready);
            waitForRendering(chain);
            const at = arrow.mapToItem(chain, 0, 0);
            const image = grabImage(chain);
            // The arrow is drawn in the text colour on the light window.
            const inked = (x, y) => {
                const p = image.pixel(Math.floor(at.x + x), Math.floor(at.y + y));
                return p.r + p.g + p.b < 1.5;
            };
            verify(inked(0.5, 5), "left edge");
            verify(inked(5, 5), "near the point");
            verify(!inked(6.5, 0.5), "top right corner");
            verify(!inked(6.5, 9.5), "bottom right corner");
        }

        // A chain wider than its row takes no click of its own: a click on it opens the row's trip
        // as a click anywhere else on the row does, and a drag along it scrolls it, opening nothing.
        function test_aClickOnALongChainOpensItsTripAndADragScrollsIt() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            PlannerTestSupport.answerChains([2, 12]);
            tryVerify(() => find(view, "journeyList").visible);
            const chain = chainOf(find(view, "journeyRow_1"));
            tryVerify(() => chain.contentWidth > chain.width + 50, 5000, "the chain runs past its row");
            waitForRendering(chain);
            mouseClick(chain, chain.width / 2, chain.height / 2);
            compare(PlannerTestSupport.chosenCount, 1, "the click opens the trip");

            const at = chain.mapToItem(host, chain.width - 20, chain.height / 2);
            mousePress(host, at.x, at.y);
            for (let step = 1; step <= 10; ++step)
                mouseMove(host, at.x - 12 * step, at.y);
            mouseRelease(host, at.x - 120, at.y);
            verify(chain.contentX > 60, "the drag scrolls the chain: " + chain.contentX);
            compare(PlannerTestSupport.chosenCount, 1, "and opens nothing");
        }

        function test_aFailedSearchOffersRetryAndRetryLoadsAgain() {
            const view = make(JourneySearchType.JourneySearchType.cycle);
            PlannerTestSupport.fail("bicycle", 0, 500);
            const error = find(view, "errorView");
            verify(error.visible);
            mouseClick(find(view, "retryButton"));
            verify(find(view, "loadingView").visible);
            verify(PlannerTestSupport.store.isRefreshing);
        }

        function test_withAnEndMissingTheCriteriaTextShows() {
            const view = make(JourneySearchType.JourneySearchType.all, false);
            const none = find(view, "noJourneysView");
            verify(none.visible);
            compare(none.text, Strings.text("journey_search_criteria_not_met"));
        }

        function test_timeSheetChoosesArriveByAnotherDayWithTheMouse() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            mouseClick(find(view, "timeRow"));
            verify(view.isTimePickerPresented);
            const sheet = timeSheet(view);
            verify(!find(sheet, "nowButton").enabled);
            // The chosen side is told by its ground; both titles stay in regular weight.
            const weights = () => ["departAtSegment", "arriveBySegment"].map(
                              name => find(find(sheet, name), "segmentTitle").font.weight);
            compare(weights(), [Font.Normal, Font.Normal]);
            mouseClick(find(sheet, "arriveBySegment"));
            compare(weights(), [Font.Normal, Font.Normal]);
            mouseClick(find(sheet, "nextDay"));
            mouseClick(find(sheet, "nextDay"));
            mouseClick(find(sheet, "doneButton"));
            verify(!view.isTimePickerPresented);
            compare(PlannerTestSupport.store.dateSelectionType, DateSelectionType.DateSelectionType.arriveBy);
            verify(PlannerTestSupport.store.hasSelectedDate);
            const text = find(view, "timeText").text;
            verify(text.startsWith(Strings.capitalized("journey_arrive_by")), text);
            verify(text.indexOf(",") > 0, text); // another day adds the weekday and date
        }

        // The time sheet: its divider on top, the default padding under it and then the stack's
        // spacing of 4 above the controls, 4 above the date and time, and 16 under them.
        function test_theTimeSheetsRowsStandUnderItsDivider() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            mouseClick(find(view, "timeRow"));
            const sheet = find(timeSheet(view), "timeSheet");
            const controls = find(sheet, "timeControlRow");
            const date = find(sheet, "dateControl");
            waitForItemPolished(controls.parent);
            const controlsTop = controls.mapToItem(sheet, 0, 0).y;
            compare(controlsTop, 1 + Defaults.padding + 4);
            compare(date.mapToItem(sheet, 0, 0).y, controlsTop + controls.height + 4);
            compare(sheet.height, date.mapToItem(sheet, 0, 0).y + date.height + 16);
        }

        // The time sheet moves in from the bottom edge and out to it, over a backdrop that fades;
        // on its way out it takes no input.
        function test_timeSheetMovesInFromAndOutToTheBottomEdge() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            mouseClick(find(view, "timeRow"));
            const layer = find(view, "timeSheetLayer");
            const backdrop = find(view, "timeBackdrop");
            verify(layer.slideOffset > 0, "it starts below its place");
            verify(backdrop.opacity < 0.5, "the backdrop fades in");
            const sheet = timeSheet(view);
            tryCompare(backdrop, "opacity", 0.5);
            mouseClick(find(sheet, "doneButton"));
            verify(!view.isTimePickerPresented);
            verify(layer.active && !layer.enabled, "still there while it leaves, taking no input");
            tryVerify(() => !layer.active || layer.slideOffset > 0, 5000, "it moves down");
            tryVerify(() => !layer.active, 5000, "then it is removed");
            tryCompare(backdrop, "visible", false);
        }

        // The clock boxes stepped by the keyboard carry into the day and the hour; a time in the
        // past (up to a day back) is kept as chosen. The clock reads 07:30 on 1 May.
        function test_clockStepsCarryIntoTheDayAndTheHour_data() {
            return [
                {tag: "hour up past midnight", box: "hourBox", key: Qt.Key_Up, presses: 17,
                 date: "2023-05-02T00:30:00.000Z", otherDay: true},
                {tag: "hour down past midnight", box: "hourBox", key: Qt.Key_Down, presses: 8,
                 date: "2023-04-30T23:30:00.000Z", otherDay: true},
                {tag: "minute up past the hour", box: "minuteBox", key: Qt.Key_Up, presses: 30,
                 date: "2023-05-01T08:00:00.000Z", otherDay: false},
                {tag: "minute down past the hour", box: "minuteBox", key: Qt.Key_Down, presses: 31,
                 date: "2023-05-01T06:59:00.000Z", otherDay: false},
            ];
        }
        function test_clockStepsCarryIntoTheDayAndTheHour(data) {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            mouseClick(find(view, "timeRow"));
            const sheet = timeSheet(view);
            mouseClick(find(sheet, "arriveBySegment"));
            find(sheet, data.box).forceActiveFocus();
            for (let i = 0; i < data.presses; ++i)
                keyClick(data.key);
            mouseClick(find(sheet, "doneButton"));
            verify(PlannerTestSupport.store.hasSelectedDate);
            compare(PlannerTestSupport.store.selectedDate.toISOString(), data.date);
            const text = find(view, "timeText").text;
            compare(text.indexOf(",") > 0, data.otherDay, text); // another day adds its date
        }

        // A clock box keeps its two digits whole while it has the keyboard: the field is wide
        // enough for them and its caret, so the text is not scrolled under the box's edge.
        function test_aFocusedClockBoxShowsItsWholeText_data() {
            return [{tag: "hour", box: "hourBox"}, {tag: "minute", box: "minuteBox"}];
        }
        function test_aFocusedClockBoxShowsItsWholeText(data) {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            mouseClick(find(view, "timeRow"));
            const box = find(timeSheet(view), data.box);
            box.forceActiveFocus();
            keyClick(Qt.Key_Up);
            const field = box.contentItem;
            waitForRendering(field);
            verify(field.contentWidth + field.cursorRectangle.width
                   <= field.width - field.leftPadding - field.rightPadding,
                   field.contentWidth + " in " + (field.width - field.leftPadding - field.rightPadding));
        }

        function test_timeSheetNowAndDoneByKeyboardAndEscapeCancels() {
            const view = make(JourneySearchType.JourneySearchType.publicTransport);
            const row = find(view, "timeRow");
            row.forceActiveFocus();
            keyClick(Qt.Key_Return);
            let sheet = timeSheet(view);
            mouseClick(find(sheet, "arriveBySegment"));
            mouseClick(find(sheet, "nextDay"));
            const sentBefore = PlannerTestSupport.sent().length;
            keyClick(Qt.Key_Escape); // drops the working copy
            verify(!view.isTimePickerPresented);
            verify(!PlannerTestSupport.store.hasSelectedDate);
            compare(PlannerTestSupport.store.dateSelectionType, DateSelectionType.DateSelectionType.departAt);
            PlannerTestSupport.turn();
            compare(PlannerTestSupport.sent().length, sentBefore, "no new search");
            verify(row.activeFocus, "the keyboard is back on the time row");

            keyClick(Qt.Key_Return);
            sheet = timeSheet(view);
            mouseClick(find(sheet, "nextDay"));
            const now = find(sheet, "nowButton");
            verify(now.enabled);
            now.forceActiveFocus();
            keyClick(Qt.Key_Space);
            verify(!now.enabled);
            mouseClick(find(sheet, "nextDay"));
            find(sheet, "doneButton").forceActiveFocus();
            keyClick(Qt.Key_Return);
            verify(!view.isTimePickerPresented);
            verify(PlannerTestSupport.store.hasSelectedDate);
        }

        function test_theHeaderOffersNoSortControl() {
            const view = make(JourneySearchType.JourneySearchType.all);
            compare(findChild(view, "sortButton"), null);
            verify(!view.showSortByPicker);
            verify(!findChild(view, "sortByPicker"));
        }

        function test_sortSheetAppliesOnlyOnApply() {
            const view = make(JourneySearchType.JourneySearchType.all);
            view.showSortByPicker = true;
            let picker = find(view, "sortByPicker");
            mouseClick(find(picker, "sortOption_1"));
            mouseClick(find(picker, "sortTitle")); // the bar swallows it
            verify(view.showSortByPicker);
            mouseClick(find(picker, "sortCancel"));
            verify(!view.showSortByPicker);
            compare(PlannerTestSupport.store.sortType, SortType.SortType.sortByFastest);

            view.showSortByPicker = true;
            picker = find(view, "sortByPicker");
            const safest = find(picker, "sortOption_1");
            safest.forceActiveFocus();
            keyClick(Qt.Key_Return);
            const apply = find(picker, "sortApply");
            apply.forceActiveFocus();
            keyClick(Qt.Key_Return);
            verify(!view.showSortByPicker);
            compare(PlannerTestSupport.store.sortType, SortType.SortType.sortBySafest);
        }

        function test_aFavouritePickedInThePlaceSearchFillsThatEnd() {
            const view = make(JourneySearchType.JourneySearchType.all);
            view.favouriteManager = PlannerTestSupport.favourites;
            waitForRendering(view); // the fields are laid out
            mouseClick(find(view, "fromField"));
            compare(PlannerTestSupport.store.searchResultFor, JourneySearchStore.SearchResultFor.from);
            const search = find(view, "plannerPlaceSearch");
            compare(search.favouriteManager, PlannerTestSupport.favourites);
            search.controller.selectFavourite(1);
            PlannerTestSupport.turn();
            compare(PlannerTestSupport.store.fromName, "Gym");
            verify(!PlannerTestSupport.store.isSearchPresented);
            compare(find(find(view, "fromField"), "placeText").text, "Gym");
        }

        // The place search is a sheet of its own here: its header keeps 16 points from its top
        // (the map screen's search starts at its top).
        function test_thePlaceSearchSheetKeepsItsHeader16PointsDown() {
            const view = make(JourneySearchType.JourneySearchType.all);
            waitForRendering(view);
            mouseClick(find(view, "fromField"));
            const search = find(view, "plannerPlaceSearch");
            compare(find(search, "searchBackButton").mapToItem(search, 0, 0).y, 16);
        }

        function isInside(item, ancestor) {
            for (let at = item; at; at = at.parent) {
                if (at === ancestor)
                    return true;
            }
            return false;
        }

        function test_tabGoesRoundTheOpenSheetsOwnControls() {
            const view = make(JourneySearchType.JourneySearchType.all);
            view.showSortByPicker = true;
            const picker = find(view, "sortByPicker");
            const order = ["sortCancel", "sortOption_0", "sortOption_1", "sortApply", "sortCancel"];
            for (const name of order) {
                keyClick(Qt.Key_Tab);
                verify(find(picker, name).activeFocus, name);
            }
            keyClick(Qt.Key_Backtab);
            verify(find(picker, "sortApply").activeFocus);
            keyClick(Qt.Key_Escape);
            verify(!view.showSortByPicker);

            mouseClick(find(view, "timeRow"));
            const sheet = timeSheet(view);
            keyClick(Qt.Key_Tab);
            verify(find(sheet, "departAtSegment").activeFocus, "Now is disabled, so skipped");
            for (let i = 0; i < 12; ++i) {
                keyClick(Qt.Key_Tab);
                verify(isInside(view.Window.activeFocusItem, sheet), "focus stays in the time sheet");
            }
            keyClick(Qt.Key_Escape);
            verify(find(view, "timeRow").activeFocus, "the keyboard is back on the time row");
        }

        function test_escapeClosesTheSortSheetFirst() {
            const view = make(JourneySearchType.JourneySearchType.all);
            view.showSortByPicker = true;
            keyClick(Qt.Key_Escape);
            verify(!view.showSortByPicker);
        }

        // A vertical wheel turn, as a mouse wheel gives it, scrolls a row that only moves sideways:
        // down to its end and no further, back up to its start.
        function test_theWheelScrollsRowsSideways_data() {
            const pill = number => ({ legType: "bus", number: number, showsNumber: true, showsRoute: false,
                                      routeName: "", routeColor: "#d02020", nightService: false,
                                      hasNext: true, isCount: false, accessibilityLabel: "Bus " + number });
            return [
                // In a narrow window the filters run past its edge.
                { tag: "transport filter", row: () => {
                      const view = make(JourneySearchType.JourneySearchType.publicTransport);
                      view.width = 260;
                      return find(view, "filterTransportView");
                  } },
                { tag: "trip chain", row: () => createTemporaryObject(tripChain, host, {
                      pills: ["1", "22", "333", "4444", "55555"].map(pill) }) }
            ];
        }
        function test_theWheelScrollsRowsSideways(data) {
            const row = data.row();
            verify(row);
            tryVerify(() => row.contentWidth > row.width + 1, 5000, "the row is wider than its room");
            const last = row.contentWidth - row.width;
            for (let i = 0; i < 40 && row.contentX < last; ++i)
                mouseWheel(row, row.width / 2, row.height / 2, 0, -120);
            compare(row.contentX, last, "the wheel reaches the row's end");
            mouseWheel(row, row.width / 2, row.height / 2, 0, -120);
            compare(row.contentX, last, "and goes no further");
            for (let i = 0; i < 40 && row.contentX > 0; ++i)
                mouseWheel(row, row.width / 2, row.height / 2, 0, 120);
            compare(row.contentX, 0, "turned back it returns to the start");
        }
    }
}
