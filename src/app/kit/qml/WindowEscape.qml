import QtQuick

// Escape for a whole window, handled once here: the window's layers go inside. The item holding
// the keyboard may use Escape itself (a text field, an alert, a web page, a picker's cancel); one it
// leaves comes up to this item, and one pressed while no item holds the keyboard (the window's root
// item has it, as after a popup closed) is taken by the shortcut. Either way `closeTopmost()`
// closes the topmost open sheet or card, whatever was clicked last.
Item {
    id: root

    // Closes the topmost open sheet or card; false when none was open.
    required property var closeTopmost

    focus: true
    Keys.onEscapePressed: event => { event.accepted = root.closeTopmost(); }

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        enabled: !root.Window.activeFocusItem || root.Window.activeFocusItem === root.Window.contentItem
        onActivated: root.closeTopmost()
    }
}
