import QtQuick
import Orvel.Kit

// The loading placeholder: the content dimmed, with a brighter band sweeping from left to right
// every 2 seconds. The band is a row of clipped strips, each showing the content at a stronger
// opacity towards the band's middle, so it needs no masks or shaders (the software scene graph
// has none). The sweep restarts whenever the width changes.
Item {
    id: root

    required property Component content
    property real dimmedOpacity: 0.3
    property bool running: true
    readonly property real _dimmed: dimmedOpacity
    readonly property int _strips: 7
    readonly property real _bandWidth: Math.max(48, Math.min(width / 2, height * 1.2))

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
        width: root._bandWidth
        height: root.height
        x: -root.width

        Repeater {
            model: root._strips
            Item {
                id: strip
                required property int index
                readonly property real middle: (root._strips - 1) / 2
                x: index * width
                width: band.width / root._strips
                height: band.height
                clip: true
                opacity: 1 - 0.75 * Math.abs(index - middle) / middle
                Loader {
                    x: -(band.x + strip.x)
                    width: root.width
                    height: root.height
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

    onWidthChanged: if (sweep.running) sweep.restart()
}
