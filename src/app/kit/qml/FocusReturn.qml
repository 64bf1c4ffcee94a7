import QtQuick

// Hands the keyboard back when a sheet closes. It remembers the last item outside `sheet` that had
// the keyboard; when `shown` turns false while the keyboard is still inside the sheet (a hidden
// item keeps it and would go on taking keys) or nowhere, that item gets it back, or `fallback`
// when that item is gone or hidden.
Item {
    id: root

    required property Item sheet
    property bool shown: false
    property Item fallback: null
    property Item _outside: null

    function _inSheet(item) {
        for (let at = item; at; at = at.parent) {
            if (at === root.sheet)
                return true;
        }
        return false;
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item && item !== root.Window.contentItem && !root._inSheet(item))
                root._outside = item;
        }
    }

    onShownChanged: {
        if (root.shown)
            return;
        const now = root.Window.activeFocusItem;
        if (now && now !== root.Window.contentItem && !root._inSheet(now))
            return; // the keyboard has already gone elsewhere
        const back = root._outside && root._outside.visible ? root._outside : root.fallback;
        if (back)
            back.forceActiveFocus();
    }
}
