import QtQuick
import QtTest
import Orvel.Planner
import Orvel.PlannerTest

// The planner's results under the wheel, turned through the window as a mouse wheel turns: the
// list scrolls over every part of a row, its trip chain included. A chain wider than its room
// moves sideways first, and the list takes the turns the chain can no longer use.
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

    TestCase {
        name: "ResultListWheel"
        when: windowShown

        // Twenty trips of two legs, but the second one has twelve: its chain runs past the row.
        function makeList() {
            PlannerTestSupport.makeStore(true);
            const view = createTemporaryObject(screen, host, {
                store: PlannerTestSupport.store,
                searchType: JourneySearchType.JourneySearchType.publicTransport
            });
            verify(view);
            PlannerTestSupport.turn();
            const counts = Array(20).fill(2);
            counts[1] = 12;
            PlannerTestSupport.answerChains(counts);
            const list = findChild(view, "journeyList");
            tryVerify(() => list.visible && list.contentHeight > list.height + 500, 5000,
                      "the list is taller than its room");
            waitForRendering(list);
            return {view: view, list: list};
        }
        // The sideways strip of a row's trip chain.
        function chainOf(view, row) {
            let at = findChild(findChild(view, "journeyRow_" + row), "tripChain");
            while (at && at.contentX === undefined)
                at = at.parent;
            verify(at, "row " + row + " has its chain");
            return at;
        }
        // One notch of the wheel over the middle of `item`.
        function turn(item, yDelta) {
            mouseWheel(item, item.width / 2, item.height / 2, 0, yDelta);
        }
        function settle(list) {
            tryVerify(() => !list.moving, 5000, "the list comes to rest");
        }

        function test_theListScrollsOverAChainThatFits() {
            const s = makeList();
            const chain = chainOf(s.view, 0);
            verify(chain.contentWidth <= chain.width, "the chain fits its row");
            turn(chain, -120);
            compare(chain.contentX, 0);
            tryVerify(() => s.list.contentY > 0, 5000, "the list scrolls down");
            settle(s.list);
            const down = s.list.contentY;
            turn(chainOf(s.view, 2), 120);
            tryVerify(() => s.list.contentY < down, 5000, "and back up");
        }

        function test_aLongChainMovesFirstThenTheListScrolls() {
            const s = makeList();
            const chain = chainOf(s.view, 1);
            const last = chain.contentWidth - chain.width;
            verify(last > 0, "the chain is wider than its row");
            // While the chain can move, the turn is the chain's: the list stays where it is.
            turn(chain, -120);
            verify(chain.contentX > 0);
            verify(!s.list.moving);
            compare(s.list.contentY, 0);
            for (let i = 0; i < 40 && chain.contentX < last; ++i)
                turn(chain, -120);
            compare(chain.contentX, last, "the wheel takes the chain to its end");
            compare(s.list.contentY, 0);
            // At its end the chain leaves the turn to the list.
            turn(chain, -120);
            compare(chain.contentX, last);
            tryVerify(() => s.list.contentY > 0, 5000, "the list scrolls down");
            settle(s.list);
            // Turned back up, the chain comes back towards its start before the list moves.
            const down = s.list.contentY;
            turn(chain, 120);
            verify(chain.contentX < last);
            verify(!s.list.moving);
            compare(s.list.contentY, down);
        }
    }
}
