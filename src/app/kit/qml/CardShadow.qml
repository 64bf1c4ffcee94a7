import QtQuick
import Orvel.Kit

// A soft shadow under a rounded card, drawn as layered translucent rounded rectangles (the
// software scene graph draws no blur effects). Place it behind the card with the same geometry.
// `shadowRadius` is the shadow's blur radius as the design gives it: the shadow fades out that
// far beyond each edge of the card.
Item {
    id: root

    // The card's corner radius.
    property real radius: 16
    property real shadowRadius: 5
    property int layers: 6
    property real offsetY: 3
    property color color: Theme.colors.cardDropShadow

    Repeater {
        model: root.layers
        Rectangle {
            required property int index
            readonly property real grow: root.shadowRadius * (index + 1) / root.layers
            x: -grow
            y: -grow + root.offsetY
            width: root.width + 2 * grow
            height: root.height + 2 * grow
            radius: root.radius + grow
            color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a / root.layers)
        }
    }
}
