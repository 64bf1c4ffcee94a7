import QtQuick
import Orvel.Kit

// Keeps the field being typed into in view while the scroll view holding it changes height (the
// on-screen keyboard takes the bottom of the sheet, or gives it back): the view scrolls just
// enough to show the field whole. With `alsoShow` set, that item (a part of the form the traveller
// still has to reach, below the fields) shows too wherever the view has room for both, also when
// the field takes the keyboard; where it has not, the field wins.
FocusInView {
    id: root

    required property Flickable view
    property Item alsoShow: null

    follows: false

    function holds(item) {
        for (let parent = item; parent; parent = parent.parent) {
            if (parent === root.view)
                return true;
        }
        return false;
    }

    function keep() {
        const item = root.Window.activeFocusItem;
        if (!item || !root.holds(item))
            return;
        if (root.alsoShow)
            root.bringIntoView(root.alsoShow);
        // A sign-in field sits in its box (SignInTextField): the box is shown whole.
        root.bringIntoView(item.parent && item.parent.field === item ? item.parent : item);
    }

    Connections {
        target: root.view
        function onHeightChanged() { root.keep(); }
    }
    Connections {
        target: root.Window.window
        enabled: root.alsoShow !== null
        function onActiveFocusItemChanged() { root.keep(); }
    }
}
