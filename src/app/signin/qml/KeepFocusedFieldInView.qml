import QtQuick
import Orvel.Kit

// Keeps the field being typed into in view while the scroll view holding it changes height (the
// on-screen keyboard takes the bottom of the sheet, or gives it back): the view scrolls just
// enough to show the field whole.
FocusInView {
    id: root

    required property Flickable view

    follows: false

    function holds(item) {
        for (let parent = item; parent; parent = parent.parent) {
            if (parent === root.view)
                return true;
        }
        return false;
    }

    Connections {
        target: root.view
        function onHeightChanged() {
            const item = root.Window.activeFocusItem;
            if (!item || !root.holds(item))
                return;
            // A sign-in field sits in its box (SignInTextField): the box is shown whole.
            root.bringIntoView(item.parent && item.parent.field === item ? item.parent : item);
        }
    }
}
