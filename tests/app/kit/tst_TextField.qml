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
        property int commits: 0
        Component {
            id: withCommit
            OrvelTextField { width: 300; height: 40; commitAction: function () { test.commits += 1; } }
        }

        // A commit action is accepted but never called, however the field is left; a field made
        // with one says so in the debug log, one made without says nothing.
        function test_aCommitActionIsNeverCalledAndItsFieldSaysSo() {
            const warning = "WARNING: onCommit has not been implemented yet.";
            printCapture.start();
            const field = createTemporaryObject(withCommit, host);
            createTemporaryObject(chained, host);
            const made = printCapture.lines();
            printCapture.stop();
            compare(made.filter(function (line) { return line === warning; }).length, 1);
            field.forceActiveFocus();
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_Return);
            verify(!field.activeFocus, "Return ends editing");
            field.forceActiveFocus();
            field.focus = false;
            wait(0);
            compare(test.commits, 0);
        }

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
