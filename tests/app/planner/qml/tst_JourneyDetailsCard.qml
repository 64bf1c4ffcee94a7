import QtQuick
import QtTest
import QtQuick.Controls.Basic
import "../../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit
import Orvel.Planner
import Orvel.PlannerTest

// The trip details card: the cycling header and directions, the public-transport header and leg
// timeline with its stop list and alerts, the card's positions by keyboard.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: card
        JourneyDetailsCardView {
            width: host.width
            height: host.height
        }
    }
    Component {
        id: cell
        JourneyDirectionCell { width: 300 }
    }
    Component {
        id: elevation
        ElevationLine { ascentText: "12m"; descentText: "8m" }
    }
    Component {
        id: spaced
        SpacedText { width: 120; wrapMode: Text.WordWrap; font: Theme.font(13, Font.Normal) }
    }
    FontMetrics { id: metrics13; font: Theme.font(13, Font.Normal) }
    SignalSpy { id: starts; signalName: "startGuidance" }
    SignalSpy { id: closes; signalName: "closeTapped" }

    TestCase {
        name: "JourneyDetailsCard"
        when: windowShown

        function find(view, name) {
            const item = findChild(view, name);
            verify(item, name);
            return item;
        }

        function test_aCyclingTripShowsItsHeaderAndDirections() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(true)});
            verify(find(view, "cyclingHeader"));
            compare(find(view, "tripDuration").text, "1hr 20mins"); // the trip takes 80 minutes
            compare(find(view, "tripDistance").text, "1.0km • 9:20am"); // 1,000.4 m, arriving 80 minutes on
            verify(find(view, "tripElevation").visible);
            compare(view.controller.directionRows.length, 4);
            compare(view.gesture.viewMode, JourneyCardGesture.Minimized);
        }

        // The cycling header's texts, padded 15 above and 30 below, stand in the middle of its
        // 108-point frame: their middle 15 + (108 - 45) / 2 = 46.5 below the frame's top, with the
        // elevation line and without it (a shorter stack).
        function test_theCyclingHeadersTextsStandInTheMiddleOfTheFrame() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(true)});
            const frame = find(view, "cyclingHeader");
            const duration = find(view, "tripDuration");
            const elevation = find(view, "tripElevation");
            compare(frame.height, 108);
            const texts = duration.parent;
            for (const shown of [true, false]) {
                elevation.visible = shown;
                tryCompare(texts, "height", shown ? elevation.y + elevation.height
                                                  : find(view, "tripDistance").y + find(view, "tripDistance").height);
                const top = texts.mapToItem(frame, 0, 0).y;
                fuzzyCompare(top + texts.height / 2, 46.5, 0.5, "elevation shown: " + shown + ", top " + top);
            }
        }

        // In a column narrower than the window (a wide window's card column), the header's
        // 17-point halo shows beside the column too: the card clips its content, not the halo.
        function test_theHeadersHaloShowsBesideTheColumn() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false),
                                                            columnWidth: 300});
            const header = find(view, "tripHeader");
            const content = find(view, "tripCardContent");
            tryCompare(content, "y", view.gesture.topPaddingForMinimized + view.extraHeight);
            waitForRendering(view);
            const image = grabImage(host);
            const edge = header.mapToItem(host, header.width, header.height / 2);
            compare(edge.x, 300);
            const light = p => p.r + p.g + p.b;
            const beside = light(image.pixel(edge.x + 2, edge.y));
            const away = light(image.pixel(edge.x + 60, edge.y));
            verify(beside < away - 0.03, "darker beside the header: " + beside + " against " + away);
        }

        function test_theDirectionsListRunsFromTheOriginThroughEachManoeuvreToTheDestination() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(true)});
            view.gesture.setViewPosition(JourneyCardGesture.FullScreen);
            const rows = [0, 1, 2, 3].map(i => find(view, "directionRow_" + i));
            compare(find(rows[0], "directionTitle").text, Strings.text("start_on"));
            compare(find(rows[0], "directionSubtitle").text, "Home name");
            verify(find(rows[0], "originIcon").visible);
            verify(!find(rows[0], "manoeuvreIcon").visible);
            compare(find(rows[1], "directionTitle").text, "Turn left onto Main Street");
            compare(find(rows[1], "directionSubtitle").text, "250.0 " + Strings.text("meters"));
            verify(find(rows[1], "manoeuvreIcon").visible);
            compare(find(rows[2], "directionTitle").text, "Turn right onto Park Road");
            compare(find(rows[3], "directionTitle").text, Strings.text("arrive"));
            verify(find(rows[3], "destinationIcon").visible);
            verify(!find(rows[3], "originIcon").visible);
            for (let i = 1; i < rows.length; ++i)
                verify(rows[i].y >= rows[i - 1].y + rows[i - 1].height, "rows stack without overlap");
        }

        function test_aRowThatIsBothEndsReadsAsTheOriginWithTheDestinationIconOnTop() {
            const row = createTemporaryObject(cell, host, {row: {isFirst: true, isLast: true,
                                                                 title: "Start on", subtitle: "Home"}});
            const origin = find(row, "originIcon");
            const destination = find(row, "destinationIcon");
            verify(origin.visible && destination.visible);
            verify(!find(row, "manoeuvreIcon").visible);
            const stack = origin.parent.children;
            verify(Array.from(stack).indexOf(destination) > Array.from(stack).indexOf(origin));
        }

        function test_theBodyScrollsByKeyboard() {
            host.height = 420;
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            view.gesture.setViewPosition(JourneyCardGesture.FullScreen);
            // The body's height follows the card as it slides up: scroll once it is there.
            tryCompare(find(view, "tripCardContent"), "y", view.gesture.padding + view.extraHeight);
            const body = find(view, "tripBody");
            tryVerify(() => body.contentHeight > body.height);
            verify(body.activeFocusOnTab);
            body.forceActiveFocus();
            keyClick(Qt.Key_End);
            compare(body.contentY, body.contentHeight - body.height);
            keyClick(Qt.Key_Up);
            compare(body.contentY, body.contentHeight - body.height - 40);
            keyClick(Qt.Key_Home);
            compare(body.contentY, 0);
            host.height = 900;
        }

        // Each elevation arrow is drawn 4 points into the figure before it, and the line ends 8
        // points short of the descent arrow's trailing edge.
        function test_theElevationArrowsOverlapTheirFigures() {
            const line = createTemporaryObject(elevation, host);
            const ascent = find(line, "ascentText");
            const up = find(line, "ascentIcon");
            const descent = find(line, "descentText");
            const down = find(line, "descentIcon");
            compare(up.mapToItem(line, 0, 0).x, ascent.x + ascent.width - 4);
            compare(descent.x, up.mapToItem(line, 0, 0).x + up.width);
            compare(down.mapToItem(line, 0, 0).x, descent.x + descent.width - 4);
            compare(line.width, down.mapToItem(line, 0, 0).x + down.width - 8);
        }

        // A wrapped text keeps 5 points between its lines; on one line it is as high as its font.
        function test_wrappedTextKeepsFivePointsBetweenItsLines() {
            const one = createTemporaryObject(spaced, host, {text: "Short"});
            compare(one.lineCount, 1);
            compare(one.height, metrics13.height);
            const two = createTemporaryObject(spaced, host, {text: "A destination name long enough to wrap"});
            verify(two.lineCount >= 2);
            compare(two.height, LineSpacing.wrappedHeight(two, 5));
        }

        // The card's texts that wrap keep those 5 points: the destination, and the directions'
        // titles and distances (given texts long enough to wrap where they stand).
        function test_theCardsWrappedTextsKeepFivePointsBetweenTheirLines() {
            const trip = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            const ride = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(true)});
            ride.gesture.setViewPosition(JourneyCardGesture.FullScreen);
            const row = find(ride, "directionRow_1");
            const texts = [find(trip, "tripDestination"), find(row, "directionTitle"),
                           find(row, "directionSubtitle")];
            for (const text of texts) {
                text.text = "Turn left onto the long street that runs all the way down to the harbour and on";
                tryVerify(() => text.lineCount >= 2, 5000, text.objectName);
                compare(text.height, LineSpacing.wrappedHeight(text, 5), text.objectName);
            }
        }

        function test_aPublicTransportTripShowsTheTimelineAndExpandsItsStops() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            closes.target = view;
            closes.clear();
            verify(find(view, "otherHeader"));
            compare(find(view, "tripDestination").text, "Work name");
            view.gesture.setViewPosition(JourneyCardGesture.FullScreen);
            tryCompare(find(view, "tripCardContent"), "y", view.gesture.padding + view.extraHeight);
            const train = find(view, "timelineRow_2");
            verify(find(train, "timeColumn").visible);
            compare(findChild(train, "intermediateStop"), null);
            const expand = find(find(train, "expandStops"), "expandButton");
            mouseClick(expand);
            tryVerify(() => findChild(train, "intermediateStop") !== null);
            // The chevron turns over in 0.15 s.
            tryCompare(find(find(train, "expandStops"), "expandChevron"), "rotation", 180);
            mouseClick(expand);
            tryVerify(() => findChild(train, "intermediateStop") === null);

            // The alerts button is a plain one, as large as its label (the 12-point sign, 4, the
            // text), under the stops with the row's 16 below it.
            const alerts = find(train, "disruptionButton");
            const label = find(alerts, "disruptionLabel");
            compare(alerts.height, label.height);
            compare(alerts.width, 12 + 4 + label.width);
            compare(train.height - alerts.mapToItem(train, 0, alerts.height).y, 16);

            // The alerts open in the app's shared disruption sheet, which logs its screen.
            mouseClick(find(train, "disruptionButton"));
            verify(String(PlannerTestSupport.modalView).endsWith("DisruptionAlertsView.qml"),
                   String(PlannerTestSupport.modalView));
            const shown = PlannerTestSupport.modalProperties;
            verify(shown.subtitle.startsWith("Sandringham\n"), shown.subtitle);
            compare(shown.disruptions.length, 1);
            compare(shown.disruptions[0].title, "Buses replace trains");
            const sheetComponent = Qt.createComponent(PlannerTestSupport.modalView);
            compare(sheetComponent.status, Component.Ready, sheetComponent.errorString());
            const sheet = createTemporaryObject(sheetComponent, host, shown);
            verify(sheet);
            verify(PlannerTestSupport.trackedStates.indexOf("orvel:disruption:home") >= 0,
                   PlannerTestSupport.trackedStates);
            sheet.destroy();
            mouseClick(find(view, "closeButton"));
            compare(closes.count, 1);
        }

        // The start and end rows of the timeline are read as one element each, their title then
        // their place; a leg row leaves its texts to be read on their own.
        function test_theStartAndEndRowsAreOneAccessibleElementEach() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            view.gesture.setViewPosition(JourneyCardGesture.FullScreen);
            const rows = view.controller.timelineRows;
            for (const index of [0, rows.length - 1]) {
                const row = find(view, "timelineRow_" + index);
                compare(row.Accessible.role, Accessible.StaticText);
                compare(row.Accessible.name, rows[index].title + ", " + rows[index].subtitle);
                const texts = [];
                const collect = item => {
                    for (let i = 0; i < item.children.length; ++i) {
                        const child = item.children[i];
                        if (child.text !== undefined && child.visible)
                            texts.push(child);
                        collect(child);
                    }
                };
                collect(row);
                verify(texts.length >= 2);
                for (const text of texts)
                    verify(text.Accessible.ignored, "row " + index + ": " + text.text);
            }
            const leg = find(view, "timelineRow_1");
            verify(leg.Accessible.ignored);
        }

        // A wrapped arrival text keeps to a frame of at most 120 at the header's end, its lines
        // centred in it: a shorter second line has as much room on its left as on its right.
        function test_theArrivalsLinesAreCentredInTheirFrame() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            const arrival = find(view, "tripArrival");
            arrival.text = "Arrive by 9:20am tomorrow";
            tryVerify(() => arrival.lineCount === 2);
            compare(arrival.width, 120);
            waitForRendering(view);
            const at = arrival.mapToItem(view, 0, 0);
            const image = grabImage(view);
            const lineTop = arrival.height / 2;
            let first = -1;
            let last = -1;
            for (let x = 0; x < arrival.width; ++x) {
                for (let y = lineTop; y < arrival.height; ++y) {
                    const p = image.pixel(Math.floor(at.x + x), Math.floor(at.y + y));
                    if (p.r + p.g + p.b < 1.5) {
                        if (first < 0)
                            first = x;
                        last = x;
                        break;
                    }
                }
            }
            verify(first > 10, "the second line is the shorter: " + first);
            fuzzyCompare(first, arrival.width - 1 - last, 2);
        }

        function test_theHeaderMovesTheCardByKeyboard() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            const header = find(view, "tripHeader");
            header.forceActiveFocus();
            keyClick(Qt.Key_Up);
            compare(view.gesture.viewMode, JourneyCardGesture.Normal);
            keyClick(Qt.Key_Up);
            compare(view.gesture.viewMode, JourneyCardGesture.FullScreen);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            compare(view.gesture.viewMode, JourneyCardGesture.Minimized);
        }

        function test_dragTheHeaderUpToOpenTheCard() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            const header = find(view, "tripHeader");
            const start = view.gesture.padding;
            // The pointer moves over the window while the card follows it.
            const at = header.mapToItem(host, header.width / 2, 30);
            mousePress(host, at.x, at.y);
            for (let step = 1; step <= 10; ++step)
                mouseMove(host, at.x, at.y - 40 * step);
            verify(view.gesture.padding < start, "follows the pointer up");
            mouseRelease(host, at.x, at.y - 400);
            compare(view.gesture.viewMode, JourneyCardGesture.Normal);
        }

        // While the card follows the pointer its content's top (the padding) stands the band's
        // height above the pointer, and the header 16 below it (the blank under the band):
        // dragged up from minimised, and dragged down from full screen once past the band's
        // height, with each band height. At full screen a 16-point strip of map shows above the
        // header. Then the same drag again in the same card.
        function test_theCardFollowsThePointerWithItsBandAboveIt_data() {
            return [{tag: "no position: band 60", located: false, band: 60},
                    {tag: "a position: band 120", located: true, band: 120}];
        }
        function test_theCardFollowsThePointerWithItsBandAboveIt(data) {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false),
                                                            hasUserLocation: data.located});
            compare(view.extraHeight, data.band);
            const header = find(view, "tripHeader");
            const content = find(view, "tripCardContent");
            const followed = (pointerY, what) => {
                fuzzyCompare(view.gesture.padding, pointerY - data.band, 0.5, what + ": padding");
                fuzzyCompare(header.mapToItem(host, 0, 0).y, pointerY + 16, 0.5, what + ": header top");
            };
            for (let round = 1; round <= 2; ++round) {
                // Up from minimised: following starts once the drag counts (20 points).
                tryCompare(content, "y", view.gesture.topPaddingForMinimized + data.band);
                let at = header.mapToItem(host, header.width / 2, 30);
                mousePress(host, at.x, at.y);
                for (let step = 1; step <= 8; ++step) {
                    mouseMove(host, at.x, at.y - 30 * step);
                    followed(at.y - 30 * step, "round " + round + ", up " + 30 * step);
                }
                mouseRelease(host, at.x, at.y - 240);

                // Down from full screen: the card stays until the pointer has travelled farther
                // than the band's height, then jumps under it.
                view.gesture.setViewPosition(JourneyCardGesture.FullScreen);
                tryCompare(content, "y", 0);
                compare(header.mapToItem(host, 0, 0).y, 16, "round " + round + ": the strip above");
                at = header.mapToItem(host, header.width / 2, 30);
                mousePress(host, at.x, at.y);
                for (let step = 1; step <= 8; ++step) {
                    const dy = 25 * step;
                    mouseMove(host, at.x, at.y + dy);
                    if (dy > data.band)
                        followed(at.y + dy, "round " + round + ", down " + dy);
                    else
                        compare(view.gesture.padding, -data.band, "round " + round + ", down " + dy);
                }
                mouseRelease(host, at.x, at.y + 200);
                view.gesture.setViewPosition(JourneyCardGesture.Minimized);
            }
        }

        // A drag whose first move is far past the threshold (one move of 350 points up, as a
        // scripted pointer makes) moves the card with that move, while the button is held: the
        // card stands where the pointer is, in the frame drawn before the release. Twice.
        function test_theCardFollowsTheFirstMoveThatStartsTheDrag() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false),
                                                            hasUserLocation: true});
            const header = find(view, "tripHeader");
            const content = find(view, "tripCardContent");
            for (let round = 1; round <= 2; ++round) {
                view.gesture.setViewPosition(JourneyCardGesture.Minimized);
                tryCompare(content, "y", view.gesture.topPaddingForMinimized + view.extraHeight);
                const at = header.mapToItem(host, header.width / 2, 30);
                mousePress(host, at.x, at.y);
                mouseMove(host, at.x, at.y - 350);
                fuzzyCompare(view.gesture.padding, at.y - 350 - view.extraHeight, 0.5,
                             "round " + round + ": the padding follows the first move");
                waitForRendering(view);
                // The held frame: the header's top 16 under the pointer.
                const shown = header.mapToItem(host, 0, 0).y;
                fuzzyCompare(shown, at.y - 350 + 16, 0.5, "round " + round + ": the header is drawn there");
                mouseRelease(host, at.x, at.y - 350);
                compare(view.gesture.viewMode, JourneyCardGesture.Normal, "round " + round);
            }
        }

        // The header's trip chain, wider than the card, is part of the handle: a drag up by it
        // moves the card, a drag along it scrolls the chain and leaves the card where it is.
        function test_aLongChainDragsTheCardUpAndScrollsSideways() {
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeChainTrip(12)});
            let chain = find(view, "tripChain");
            while (chain && chain.contentX === undefined)
                chain = chain.parent;
            verify(chain);
            tryVerify(() => chain.contentWidth > chain.width + 50, 5000, "the chain runs past the card");
            waitForRendering(chain);

            let at = chain.mapToItem(host, chain.width - 20, chain.height / 2);
            mousePress(host, at.x, at.y);
            for (let step = 1; step <= 10; ++step)
                mouseMove(host, at.x - 12 * step, at.y);
            mouseRelease(host, at.x - 120, at.y);
            verify(chain.contentX > 60, "the drag scrolls the chain: " + chain.contentX);
            compare(view.gesture.viewMode, JourneyCardGesture.Minimized);

            const start = view.gesture.padding;
            at = chain.mapToItem(host, chain.width / 2, chain.height / 2);
            mousePress(host, at.x, at.y);
            for (let step = 1; step <= 10; ++step)
                mouseMove(host, at.x, at.y - 40 * step);
            verify(view.gesture.padding < start, "the card follows the pointer up");
            mouseRelease(host, at.x, at.y - 400);
            compare(view.gesture.viewMode, JourneyCardGesture.Normal);
        }

        // A press-drag on the timeline moves the card by the card's rules. Below full screen the
        // timeline stays put under it; at full screen it scrolls under a drag it can follow and
        // leaves a drag down from its top to the card. Its rows still take their taps, the wheel
        // and the scroll bar still scroll it. Minimised, only the header shows (the timeline lies
        // below the window's foot), so that drag starts on the header. Twice in one card, in a
        // window low enough for the opened timeline to scroll.
        function test_theTimelineDragsTheCardWhileItsRowsTheWheelAndTheScrollBarKeepWorking() {
            host.height = 480;
            const view = createTemporaryObject(card, host, {item: PlannerTestSupport.makeTrip(false)});
            const content = find(view, "tripCardContent");
            const header = find(view, "tripHeader");
            const body = find(view, "tripBody");
            const train = find(view, "timelineRow_2");
            const expand = find(find(train, "expandStops"), "expandButton");
            const settled = (mode, what) => {
                compare(view.gesture.viewMode, mode, what);
                tryCompare(content, "y", view.gesture.padding + view.extraHeight, 5000, what);
            };
            const tap = item => {
                const at = item.mapToItem(host, item.width / 2, item.height / 2);
                mousePress(host, at.x, at.y);
                mouseRelease(host, at.x, at.y);
            };
            // The pointer pressed at (x, y) of `item`, moved by dy in ten steps and let go.
            const drag = (item, x, y, dy) => {
                const at = item.mapToItem(host, x, y);
                mousePress(host, at.x, at.y);
                for (let step = 1; step <= 10; ++step)
                    mouseMove(host, at.x, at.y + dy * step / 10);
                mouseRelease(host, at.x, at.y + dy);
            };
            for (let round = 1; round <= 2; ++round) {
                const tag = "round " + round + ": ";
                settled(JourneyCardGesture.Minimized, tag + "starts minimised");
                compare(body.height, 0, tag + "minimised, no timeline shows");
                drag(header, header.width / 2, 30, -200);
                settled(JourneyCardGesture.Normal, tag + "by the header to normal");

                // Normal: the card does not follow, and the drag is not the timeline's.
                verify(body.height > 60, tag + "the timeline shows");
                const start = view.gesture.padding;
                const at = body.mapToItem(host, body.width / 2, 40);
                mousePress(host, at.x, at.y);
                for (let step = 1; step <= 10; ++step)
                    mouseMove(host, at.x, at.y - 25 * step);
                compare(view.gesture.padding, start, tag + "normal does not follow");
                compare(body.contentY, 0, tag + "nor does the timeline scroll");
                mouseRelease(host, at.x, at.y - 250);
                settled(JourneyCardGesture.FullScreen, tag + "by the timeline to full screen");

                // A tap on a row: the train's stops open.
                tap(expand);
                compare(find(train, "expandStops").isExpanded, true, tag + "tap");
                tryVerify(() => {
                    const stop = findChild(train, "intermediateStop");
                    return stop !== null && stop.visible;
                }, 5000, tag + "tap: the stops show");
                compare(view.gesture.viewMode, JourneyCardGesture.FullScreen, tag + "tap");
                tryVerify(() => body.contentHeight > body.height + 150, 5000,
                          tag + "scrollable: " + body.contentHeight + " in " + body.height);

                // The wheel scrolls the timeline and leaves the card.
                const middle = body.mapToItem(host, body.width / 2, body.height / 2);
                mouseWheel(host, middle.x, middle.y, 0, -120);
                verify(body.contentY > 0, tag + "the wheel scrolls");
                const wheeled = body.contentY;
                // A drag up scrolls further, a drag down back to the top; the card stays.
                drag(body, body.width / 2, body.height - 20, -100);
                fuzzyCompare(body.contentY, Math.min(wheeled + 100, body.contentHeight - body.height),
                             0.5, tag + "a drag up scrolls");
                drag(body, body.width / 2, 20, body.height - 40);
                compare(body.contentY, 0, tag + "a drag down scrolls back");
                compare(view.gesture.viewMode, JourneyCardGesture.FullScreen, tag + "the card stays");
                compare(view.gesture.padding, view.gesture.topPaddingForFullScreen, tag + "in place");

                // The scroll bar, pressed and dragged, scrolls and leaves the card.
                const bar = body.ScrollBar.vertical;
                const handle = bar.mapToItem(host, bar.width / 2, bar.height * bar.position + 4);
                mousePress(host, handle.x, handle.y);
                for (let step = 1; step <= 10; ++step)
                    mouseMove(host, handle.x, handle.y + 8 * step);
                mouseRelease(host, handle.x, handle.y + 80);
                verify(body.contentY > 0, tag + "the scroll bar scrolls");
                compare(view.gesture.viewMode, JourneyCardGesture.FullScreen, tag + "the bar: card stays");
                body.contentY = 0;

                tap(expand);
                compare(find(train, "expandStops").isExpanded, false, tag + "tap again");

                // From the top a drag down is the card's: it follows once past the band, and let
                // go near the window's foot it minimises.
                const top = body.mapToItem(host, body.width / 2, 20);
                const down = host.height - 30 - top.y;
                mousePress(host, top.x, top.y);
                for (let step = 1; step <= 10; ++step)
                    mouseMove(host, top.x, top.y + down * step / 10);
                fuzzyCompare(view.gesture.padding, top.y + down - view.extraHeight, 0.5,
                             tag + "follows the pointer down");
                mouseRelease(host, top.x, top.y + down);
                compare(body.contentY, 0, tag + "the timeline did not scroll");
            }
            host.height = 900;
        }
    }
}
