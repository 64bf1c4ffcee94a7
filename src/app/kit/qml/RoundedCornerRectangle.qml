import QtQuick

// A filled rectangle with only the chosen corners rounded (corners: TopLeft 1, TopRight 2,
// BottomLeft 4, BottomRight 8; 15 rounds all). Square patches cover the corners left square, so
// it draws the same on every scene-graph backend.
Item {
    id: root

    property real radius: 8
    property int corners: 15
    property color color: "white"

    readonly property int topLeft: 1
    readonly property int topRight: 2
    readonly property int bottomLeft: 4
    readonly property int bottomRight: 8
    readonly property real _r: Math.max(0, Math.min(radius, width / 2, height / 2))

    Rectangle {
        anchors.fill: parent
        radius: root._r
        color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.topLeft)
        width: root._r; height: root._r; color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.topRight)
        x: root.width - width; width: root._r; height: root._r; color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.bottomLeft)
        y: root.height - height; width: root._r; height: root._r; color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.bottomRight)
        x: root.width - width; y: root.height - height; width: root._r; height: root._r; color: root.color
    }
}
