import QtQuick
import Orvel.Kit

// The on-screen keyboard's height as an observer tells it: each frame it publishes gives its
// height (the zero frame of a hide gives 0); the frame not known yet leaves the height as it is.
// A view that makes room for the keyboard reads `height`.
QtObject {
    id: root

    property KeyboardObserver observer: null
    property real height: 0

    function _read() {
        if (root.observer && root.observer.keyboardRect !== root.observer.unknownRect)
            root.height = root.observer.keyboardRect.height;
    }
    onObserverChanged: _read()

    readonly property Connections _frames: Connections {
        target: root.observer
        function onKeyboardRectChanged() { root._read(); }
    }
}
