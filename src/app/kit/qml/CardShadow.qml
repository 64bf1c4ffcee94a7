import QtQuick
import Orvel.Kit

// A soft shadow under a rounded card, drawn as layered translucent rounded rectangles (the
// software scene graph draws no blur effects). Place it behind the card with the same geometry.
// `shadowRadius` is the shadow's blur radius as the design gives it: the shadow fades out that
// far beyond each edge of the card.
// With `strokeWidth` above 0 the shadow is cast by the card's outline of that width alone, not by
// a filled card: it fades out `shadowRadius` beyond the outline on both sides, so it also falls
// inwards over the card. Place such a shadow over the card's fill, under its outline.
Item {
    id: root

    // The card's corner radius.
    property real radius: 16
    property real shadowRadius: 5
    property int layers: 6
    property real offsetY: 3
    property color color: Theme.colors.cardDropShadow
    property real strokeWidth: 0

    Repeater {
        model: root.layers
        Rectangle {
            required property int index
            readonly property real grow: root.shadowRadius * (index + 1) / root.layers
            readonly property color layerColor: Qt.rgba(root.color.r, root.color.g, root.color.b,
                                                        root.color.a / root.layers)
            x: -grow
            y: -grow + root.offsetY
            width: root.width + 2 * grow
            height: root.height + 2 * grow
            radius: root.radius + grow
            color: root.strokeWidth > 0 ? "transparent" : layerColor
            // An outline's shadow: a ring from `grow` outside the outline to `grow` inside it.
            border.width: root.strokeWidth > 0 ? root.strokeWidth + 2 * grow : 0
            border.color: layerColor
        }
    }
}
