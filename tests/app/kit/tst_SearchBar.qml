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

        // The keyboard way through the bar: Tab from the field reaches the clear button, and the
        // bar keeps editing meanwhile; clear presses with Space, cancel with Enter.
        function test_tabReachesClearThenCancelAndKeysPressThem() {
            const view = createTemporaryObject(bar, host, { hasCancelAction: true });
            cancels.clear();
            cancels.target = view;
            view.isResponder = true;
            tryCompare(view, "isSearching", true);
            keyClick(Qt.Key_A);
            const clear = findChild(view, "clearButton");
            const cancel = findChild(view, "cancelButton");
            tryVerify(function () { return cancel.width > 40; });
            keyClick(Qt.Key_Tab);
            tryCompare(clear, "activeFocus", true);
            keyClick(Qt.Key_Space);
            compare(view.searchText, "");
            tryCompare(findChild(view, "searchField"), "activeFocus", true);
            compare(view.isSearching, true);
            cancel.forceActiveFocus();
            compare(view.isSearching, true, "the bar edits while its cancel has the keyboard");
            keyClick(Qt.Key_Return);
            compare(cancels.count, 1);
            tryCompare(view, "isSearching", false);
        }

        // The bar's icons keep their size in its layouts at every pixel ratio (also run at 2x).
        function test_iconsKeepTheirSizeInTheLayout() {
            const view = createTemporaryObject(bar, host);
            const clear = findChild(view, "clearButton");
            tryCompare(clear, "status", Image.Ready);
            compare(clear.width, 18);
            compare(clear.height, 18);
            compare(view.height, 36);
        }
    }
}
