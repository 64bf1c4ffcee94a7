import QtQuick
import QtTest
import Orvel.Kit

// TestCase itself is invisible: views are created in this visible host.
Item {
    id: host
    width: 430
    height: 900

    TestCase {
        id: test
        name: "TextField"
        when: windowShown
        width: 400
        height: 300

        Component {
            id: chained
            Column {
                property alias first: a
                property alias second: b
                OrvelTextField { id: a; width: 300; height: 40; isResponder: false; nextField: b }
                OrvelTextField { id: b; width: 300; height: 40; isResponder: false }
            }
        }
        Component {
            id: untrackedNext
            Column {
                property alias first: a
                property alias second: b
                OrvelTextField { id: a; width: 300; height: 40; isResponder: false; nextField: b }
                OrvelTextField { id: b; width: 300; height: 40 }   // its flag is not tracked
            }
        }
        SignalSpy { id: editing; signalName: "editingChanged" }

        function test_returnPassesFocusToTheNextField() {
            const fields = createTemporaryObject(chained, host);
            editing.clear();
            editing.target = fields.first;
            fields.first.isResponder = true;
            tryCompare(fields.first, "activeFocus", true);
            tryCompare(editing, "count", 1);
            compare(editing.signalArguments[0][0], true);
            keyClick(Qt.Key_Return);
            tryCompare(fields.second, "isResponder", true);
            tryCompare(fields.second, "activeFocus", true);
            compare(fields.first.isResponder, false);
            compare(fields.first.activeFocus, false);
            tryCompare(editing, "count", 2);
            compare(editing.signalArguments[1][0], false);
        }

        function test_noChainingToAnUntrackedField() {
            const fields = createTemporaryObject(untrackedNext, host);
            fields.first.isResponder = true;
            tryCompare(fields.first, "activeFocus", true);
            keyClick(Qt.Key_Return);
            tryCompare(fields.first, "isResponder", false);
            compare(fields.second.activeFocus, false);
            compare(fields.second.isResponder, undefined);
        }

        function test_theFlagMovesFocusInAndOut() {
            const fields = createTemporaryObject(chained, host);
            fields.second.isResponder = true;
            tryCompare(fields.second, "activeFocus", true);
            fields.second.isResponder = false;
            tryCompare(fields.second, "activeFocus", false);
            compare(fields.first.activeFocus, false);
        }

        function test_typingUpdatesTheTextOnEveryKey() {
            const fields = createTemporaryObject(chained, host);
            fields.first.isResponder = true;
            tryCompare(fields.first, "activeFocus", true);
            keyClick(Qt.Key_O);
            compare(fields.first.text, "o");
            keyClick(Qt.Key_K);
            compare(fields.first.text, "ok");
        }
    }
}
