import QtQuick
import Orvel.Kit

// A soft shadow under a rounded card, drawn as layered translucent rounded rectangles (the
// software scene graph draws no blur effects). Place it behind the card with the same geometry.
Item {
    id: root

    property real radius: 16
    property int layers: 6
    property real spread: 10
    property real offsetY: 3
    property color color: Theme.colors.cardDropShadow

    Repeater {
        model: root.layers
        Rectangle {
            required property int index
            readonly property real grow: root.spread * (index + 1) / root.layers
            x: -grow / 2
            y: -grow / 2 + root.offsetY
            width: root.width + grow
            height: root.height + grow
            radius: root.radius + grow / 2
            color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a / root.layers)
        }
    }
}
