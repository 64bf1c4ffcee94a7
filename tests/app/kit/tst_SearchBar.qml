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
        name: "SearchBar"
        when: windowShown
        width: 430
        height: 200

        Component {
            id: bar
            SearchBarView {
                width: 400
                placeholderText: "Search for a place"
                cancelText: "Cancel"
                clearAccessibleName: "Clear search"
                isResponder: false
            }
        }
        SignalSpy { id: cancels; signalName: "cancelTriggered" }

        function test_clearEmptiesTheQueryAndKeepsFocus() {
            const view = createTemporaryObject(bar, host);
            const clear = findChild(view, "clearButton");
            compare(clear.opacity, 0);              // in the layout but transparent while empty
            mouseClick(clear);
            compare(view.searchText, "");
            view.isResponder = true;
            tryCompare(view, "isSearching", true);
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_B);
            compare(view.searchText, "ab");
            compare(clear.opacity, 1);
            mouseClick(clear);
            compare(view.searchText, "");
            compare(findChild(view, "searchField").text, "");
            compare(view.isSearching, true);
            compare(findChild(view, "searchField").activeFocus, true);
        }

        function test_cancelRunsTheActionThenEndsEditing() {
            const view = createTemporaryObject(bar, host, { hasCancelAction: true });
            cancels.clear();
            cancels.target = view;
            const cancel = findChild(view, "cancelButton");
            compare(cancel.visible, false);
            view.isResponder = true;
            tryCompare(view, "isSearching", true);
            tryVerify(function () { return cancel.width > 40; });
            mouseClick(cancel);
            compare(cancels.count, 1);
            tryCompare(view, "isSearching", false);
            tryCompare(view, "isResponder", false);
            tryCompare(cancel, "visible", false);
        }

        function test_noCancelButtonWithoutAnAction() {
            const view = createTemporaryObject(bar, host);
            view.isResponder = true;
            tryCompare(view, "isSearching", true);
            compare(findChild(view, "cancelButton").visible, false);
        }

        function test_returnEndsEditingWithoutCommit() {
            const view = createTemporaryObject(bar, host, { hasCancelAction: true });
            view.isResponder = true;
            tryCompare(view, "isSearching", true);
            keyClick(Qt.Key_Return);
            tryCompare(view, "isSearching", false);
            verify(view.height <= 36);
        }
    }
}
