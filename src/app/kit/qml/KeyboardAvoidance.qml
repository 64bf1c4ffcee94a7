import QtQuick
import Orvel.Kit

// Keeps the field being typed into clear of the on-screen keyboard: while `enabled`, `lift` is how
// far `target` must move up so that the focused item inside it keeps `distance` between its bottom
// and the keyboard's top (0 when it already does, when nothing inside has the focus, or when no
// keyboard shows). Frames are in the window's coordinates, as the observer tells them.
QtObject {
    id: root

    property KeyboardObserver observer: null
    // The item that moves (by a transform of `lift`); the focused field is looked for inside it.
    property Item target: null
    property bool enabled: false
    property real distance: 10
    readonly property real lift: {
        const observer = root.observer;
        const target = root.target;
        const window = target ? target.Window.window : null;
        if (!root.enabled || !observer || !window)
            return 0;
        const frame = observer.keyboardRect;
        if (frame === observer.unknownRect || frame.height <= 0)
            return 0;
        const field = window.activeFocusItem;
        if (!field || !root._inside(field, target))
            return 0;
        // Where the field's bottom sits in the window without the target's own move (a transform).
        const bottom = target.parent.mapToItem(null, 0, target.y).y
                       + field.mapToItem(target, 0, field.height).y;
        return Math.max(0, bottom + root.distance - frame.y);
    }

    function _inside(item, ancestor) {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true;
        }
        return false;
    }
}
