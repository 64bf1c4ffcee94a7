import QtQuick
import Orvel.Kit

// A card's surface: the background colour with its top two corners rounded and a strip below the
// bottom edge so the card runs off the bottom of the screen. It casts no shadow: a card's header
// casts its own. The card's container lays a PointerStop under it, which keeps the pointer over the
// card with the card.
Item {
    id: root

    property real radius: 20
    property color color: Theme.colors.appSystemBackground

    RoundedCornerRectangle {
        anchors.fill: parent
        anchors.bottomMargin: -40
        radius: root.radius
        corners: 1 | 2
        color: root.color
    }
}
