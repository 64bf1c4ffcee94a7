import QtQuick

// A filled rectangle with only the chosen corners rounded (corners: TopLeft 1, TopRight 2,
// BottomLeft 4, BottomRight 8; 15 rounds all). Square patches cover the corners left square, so
// it draws the same on every scene-graph backend. Where both corners of the top or the bottom are
// square, that edge is drawn by one square rectangle across the whole width instead of by patches:
// at a height or place between two pixels a renderer may round a square rectangle's edge to
// another pixel than a rounded one's, and the edge would then show the rounded corners in its
// last pixel row.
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
    readonly property bool _squareTop: !(corners & (topLeft | topRight))
    readonly property bool _squareBottom: !(corners & (bottomLeft | bottomRight))

    // The rounded corners: the whole rectangle, or only the band of them beside a square edge.
    Rectangle {
        visible: !(root._squareTop && root._squareBottom)
        y: root._squareTop ? root.height - height : 0
        width: root.width
        height: root._squareTop || root._squareBottom ? 2 * root._r : root.height
        radius: root._r
        color: root.color
    }
    // The rest, from the square edge to the middle of the rounded corners.
    Rectangle {
        visible: root._squareTop || root._squareBottom
        y: root._squareBottom && !root._squareTop ? root._r : 0
        width: root.width
        height: root._squareTop && root._squareBottom ? root.height : root.height - root._r
        color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.topLeft) && !root._squareTop
        width: root._r; height: root._r; color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.topRight) && !root._squareTop
        x: root.width - width; width: root._r; height: root._r; color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.bottomLeft) && !root._squareBottom
        y: root.height - height; width: root._r; height: root._r; color: root.color
    }
    Rectangle {
        visible: !(root.corners & root.bottomRight) && !root._squareBottom
        x: root.width - width; y: root.height - height; width: root._r; height: root._r; color: root.color
    }
}
