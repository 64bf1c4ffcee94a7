import QtQuick
import QtTest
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
            compare(find(view, "tripDuration").text, view.controller.durationText);
            verify(find(view, "tripDistance").text.startsWith("1.0"));
            verify(find(view, "tripElevation").visible);
            compare(view.controller.directionRows.length, 4);
            compare(view.gesture.viewMode, JourneyCardGesture.Minimized);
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
            mouseClick(find(train, "expandStops"));
            tryVerify(() => findChild(train, "intermediateStop") !== null);
            mouseClick(find(train, "disruptionButton"));
            const sheet = find(view, "disruptionSheet");
            tryVerify(() => sheet.opened);
            verify(sheet.subtitle.startsWith("Sandringham\n"), sheet.subtitle);
            keyClick(Qt.Key_Escape);
            verify(!sheet.opened);
            mouseClick(find(view, "closeButton"));
            compare(closes.count, 1);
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
    }
}
