import QtQuick
import Orvel.Kit

// The loading placeholder: the content dimmed, with a brighter diagonal band sweeping from left
// to right every 2 seconds. The band is a gradient (clear, white, clear from top to bottom) turned
// by 45 degrees and drawn over the dimmed content, so it needs no mask or shader (the software
// scene graph has none). It keeps the size it was first laid out with; its travel follows the
// current width, and the sweep restarts whenever the width changes.
Item {
    id: root

    required property Component content
    property real dimmedOpacity: 0.3
    property bool running: true
    property real bandOpacity: 0.6
    readonly property real _dimmed: dimmedOpacity

    clip: true

    Loader {
        objectName: "dimmedCopy"
        anchors.fill: parent
        sourceComponent: root.content
        opacity: root._dimmed
    }

    Rectangle {
        id: band
        objectName: "band"
        // Frozen at the first real size, like the mask of a layer made once.
        property bool sized: false
        y: 0
        x: -root.width
        rotation: 45
        opacity: root.bandOpacity
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: "white" }
            GradientStop { position: 1.0; color: "transparent" }
        }
        function sizeOnce() {
            if (sized || root.width <= 0 || root.height <= 0)
                return;
            width = root.width;
            height = root.height;
            sized = true;
        }
        Component.onCompleted: sizeOnce()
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
