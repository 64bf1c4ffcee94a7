import QtQuick
import Orvel.Kit
import Orvel.Cards

// The plain, fixed card: content on a surface with rounded top corners, `topPadding` below the
// top of the screen and down to its bottom edge. No gesture. What `aboveCard` holds stands on the
// card's top edge, 16 above it and outside its surface, and moves with it (its items anchor their
// bottom to the bottom of their parent).
Item {
    id: root

    required property real topPadding
    // The top corners' radius: 20, or a card's own where its surface rounds less (the place cards
    // round by 10: the container's 20 falls on the map controls that stand above them).
    property real radius: 20
    default property alias content: body.data
    property alias aboveCard: above.data

    CardContainingView {
        anchors.fill: parent
        alignBottom: true

        Item {
            objectName: "dockedCard"
            width: root.width
            height: Math.max(0, root.height - root.topPadding)

            Item {
                id: above
                width: parent.width
                y: -16
            }
            PointerStop {}
            CardBackground { anchors.fill: parent; radius: root.radius }
            Item {
                id: body
                anchors.fill: parent
            }
        }
    }
}
