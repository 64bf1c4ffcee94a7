import QtQuick

// Hands the keyboard back when a sheet closes. It remembers the last item outside `sheet` that had
// the keyboard before the sheet showed; when `shown` turns false that item gets it back (a hidden
// item inside the sheet would keep it and go on taking keys), or `fallback` when that item is gone
// or hidden.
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
            // Only what had it before the sheet showed: what takes it while the sheet is up (a
            // field giving it up) is no place to return to.
            const item = root.Window.activeFocusItem;
            if (!root.shown && item && item !== root.Window.contentItem && !root._inSheet(item))
                root._outside = item;
        }
    }

    onShownChanged: {
        if (root.shown)
            return;
        const back = root._outside && root._outside.visible ? root._outside : root.fallback;
        if (back)
            back.forceActiveFocus();
    }
}
