import QtQuick
import Orvel.Kit

// Keeps what the keyboard reaches in view: when Tab or an arrow key moves the keyboard to an item,
// every list and row around it scrolls just enough to show it whole inside the window, with the
// focus ring drawn round it (or as much of it as the list can show). Focus that a click gives changes no scroll. With follows off it
// only scrolls when its owner calls bringIntoView().
Item {
    id: root

    property bool follows: true

    Connections {
        target: root.Window.window
        enabled: root.follows
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item && Theme.keyboardFocusVisible)
                root.bringIntoView(item);
        }
    }

    // The shift that brings the span [start, start + size) inside [low, high): none when it is
    // already inside; the start wins when it does not fit.
    function shift(start, size, low, high) {
        if (start < low)
            return start - low;
        if (start + size > high)
            return Math.min(start - low, start + size - high);
        return 0;
    }

    // `insets` (optional: left, right, top, bottom) are edges of each view that do not count as
    // showing, for a view that covers part of itself.
    function bringIntoView(item, insets) {
        const window = root.Window.window;
        // The focus ring lies this far outside its item.
        const ring = 3;
        const left = (insets && insets.left ? insets.left : 0) + ring;
        const right = (insets && insets.right ? insets.right : 0) + ring;
        const top = (insets && insets.top ? insets.top : 0) + ring;
        const bottom = (insets && insets.bottom ? insets.bottom : 0) + ring;
        for (let view = item.parent; view; view = view.parent) {
            if (view.flickableDirection === undefined || view.contentItem === undefined)
                continue;
            const at = item.mapToItem(view, 0, 0);
            const origin = view.mapToItem(null, 0, 0);
            const windowWidth = window ? window.width : origin.x + view.width;
            const windowHeight = window ? window.height : origin.y + view.height;
            if (view.contentHeight > view.height) {
                const dy = shift(at.y, item.height, Math.max(0, -origin.y) + top,
                                 Math.min(view.height, windowHeight - origin.y) - bottom);
                const last = view.originY + view.contentHeight - view.height;
                view.contentY = Math.max(view.originY, Math.min(last, view.contentY + dy));
            }
            if (view.contentWidth > view.width) {
                const dx = shift(at.x, item.width, Math.max(0, -origin.x) + left,
                                 Math.min(view.width, windowWidth - origin.x) - right);
                const last = view.originX + view.contentWidth - view.width;
                view.contentX = Math.max(view.originX, Math.min(last, view.contentX + dx));
            }
        }
    }
}
