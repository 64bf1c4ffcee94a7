import QtQuick
import Orvel.Kit

// The loading placeholder: the content dimmed, with a brighter diagonal band sweeping from left
// to right every 2 seconds. The band only brightens the content itself: it is a strip of the
// view's first size turned by 45 degrees that clips full-strength copies of the content, so the
// empty space between the placeholder shapes stays as it is in both looks. The strip's middle
// is brightest and its edges fade out, like a clear-white-clear gradient from top to bottom:
// the fade is drawn as `bandSteps` nested clips, each step nearer the middle adding a copy.
// Clipping needs no mask or shader (the software scene graph has none). The dimmed copy's
// opacity is taken once, when the view is made. The band keeps the size it was first laid out
// with; its travel follows the current width, and the sweep restarts whenever the width changes.
Item {
    id: root

    required property Component content
    property real dimmedOpacity: 0.3
    property bool running: true

    readonly property int bandSteps: 4
    property real _dimmed: 0.3
    Component.onCompleted: _dimmed = dimmedOpacity

    clip: true

    Loader {
        objectName: "dimmedCopy"
        anchors.fill: parent
        sourceComponent: root.content
        opacity: root._dimmed
    }

    Item {
        id: band
        objectName: "band"
        // Frozen at the first real size, like the mask of a layer made once.
        property bool sized: false
        visible: root.running
        y: 0
        x: -root.width
        rotation: 45
        function sizeOnce() {
            if (sized || root.width <= 0 || root.height <= 0)
                return;
            width = root.width;
            height = root.height;
            sized = true;
        }
        Component.onCompleted: sizeOnce()

        Repeater {
            model: root.bandSteps
            Item {
                id: step
                required property int index
                clip: true
                width: band.width
                height: band.height * (root.bandSteps - index) / root.bandSteps
                y: (band.height - height) / 2
                // A copy turned back and moved so that it lies exactly over the dimmed one.
                Loader {
                    // Each inner step covers what the outer ones drew: with 1 / (steps left + 0.5)
                    // the content shows as the gradient does at the middle of each step, climbing
                    // evenly from the dimmed opacity towards full strength. The opacity sits on
                    // the copy, not on the clipping step: the software renderer leaves the ground
                    // under a clipping item with its own opacity unpainted.
                    opacity: 1 / (root.bandSteps - step.index + 0.5)
                    readonly property real turnedX: (root.width - band.width) / 2 - band.x
                    readonly property real turnedY: (root.height - band.height) / 2
                    width: root.width
                    height: root.height
                    rotation: -band.rotation
                    x: Math.SQRT1_2 * (turnedX + turnedY) - (root.width - band.width) / 2
                    y: Math.SQRT1_2 * (turnedY - turnedX) - (root.height - band.height) / 2 - step.y
                    sourceComponent: root.content
                }
            }
        }
    }

    NumberAnimation {
        id: sweep
        target: band
        property: "x"
        from: -root.width
        to: root.width
        duration: 2000
        loops: Animation.Infinite
        running: root.running && root.visible && root.width > 0
    }

    onWidthChanged: {
        band.sizeOnce();
        if (sweep.running)
            sweep.restart();
    }
    onHeightChanged: band.sizeOnce()
}
