import QtQuick
import Orvel.Kit
import Orvel.Cards

// The plain, fixed card: content on a surface with rounded top corners, `topPadding` below the
// top of the screen and down to its bottom edge. No gesture.
Item {
    id: root

    required property real topPadding
    default property alias content: body.data

    CardContainingView {
        anchors.fill: parent
        transform: SlideFromBottom { distance: root.height }
        alignBottom: true

        Item {
            objectName: "dockedCard"
            width: root.width
            height: Math.max(0, root.height - root.topPadding)

            CardBackground { anchors.fill: parent; radius: 20 }
            Item {
                id: body
                anchors.fill: parent
            }
        }
    }
}
