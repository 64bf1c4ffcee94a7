import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit

// The app's text field. Focus follows `isResponder` and is reported through it:
//   true while the field edits, false after; undefined means the flag is not tracked.
// When editing ends the focus passes to `nextField` if that field tracks its flag.
// Flags are written one event-loop turn after the focus change, never inside it.
// `commitAction` is accepted but never called (Return only ends editing): a field made with one
// writes a warning to the debug log.
TextField {
    id: root

    property var isResponder: undefined
    property Item nextField: null
    property bool shouldShowKeyboard: false
    property bool isSecureTextEntry: false
    property var commitAction: null

    signal editingChanged(bool editing)

    font: Theme.font(16, Font.Medium)
    color: Theme.colors.appTextColor
    placeholderTextColor: Qt.rgba(color.r, color.g, color.b, 0.77)
    selectionColor: Theme.colors.highlightLinkColor
    selectedTextColor: "white"
    echoMode: isSecureTextEntry ? TextInput.Password : TextInput.Normal
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    background: null

    function _follow(value) {
        if (value === true && !root.activeFocus)
            root.forceActiveFocus();
        else if (value === false && root.activeFocus)
            root.focus = false;
    }

    onIsResponderChanged: _follow(root.isResponder)

    onActiveFocusChanged: {
        const editing = root.activeFocus;
        Qt.callLater(function () {
            if (root.isResponder !== undefined)
                root.isResponder = editing;
            root.editingChanged(editing);
            if (!editing && root.nextField !== null && root.nextField.isResponder !== undefined)
                root.nextField.isResponder = true;
        });
    }

    // Return ends editing; there is no commit action.
    onAccepted: root.focus = false

    Component.onCompleted: {
        if (root.commitAction)
            DebugLog.print("WARNING: onCommit has not been implemented yet.");
        if (root.shouldShowKeyboard)
            root.forceActiveFocus();
        else
            _follow(root.isResponder);
    }
}
