import QtQuick

// One layer of the map screen's card stack, made while `shown` holds. Its card comes up from the
// bottom edge on its own; with `slidesOut`, a layer whose `shown` turns false first slides down
// off the screen with the cards' ease-in of 0.3 s and only then is removed, taking no input on the
// way. Shown again while it leaves, it returns to its place at once with what it holds.
//
// `movesWhole` off leaves the layer in place and only reports the offset in `exitOffset`, for a
// layer whose card alone leaves while the rest of it (a back button) simply goes.
Loader {
    id: root

    property bool shown: false
    property bool slidesOut: true
    property bool movesWhole: true
    // How far down the leaving layer has moved.
    property real exitOffset: 0
    readonly property bool leaving: active && !shown

    active: false
    enabled: shown
    transform: Translate { y: root.movesWhole ? root.exitOffset : 0 }

    Component.onCompleted: active = shown
    onShownChanged: {
        if (shown) {
            exit.stop();
            exitOffset = 0;
            active = true;
        } else if (slidesOut && status === Loader.Ready && height > 0) {
            exit.restart();
        } else {
            active = false;
        }
    }

    NumberAnimation {
        id: exit
        target: root
        property: "exitOffset"
        from: 0
        to: root.height
        duration: 300
        easing.type: Easing.InQuad
        onFinished: {
            root.active = false;
            root.exitOffset = 0;
        }
    }
}
