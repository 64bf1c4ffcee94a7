import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The header band of a card: the drag handle (when the card can be dragged), a close button
// (when the card can be closed), then the card's own header content, on a background with rounded
// top corners and a soft shadow cast a point upwards, all round the band.
Item {
    id: root

    property bool isDraggable: true
    property bool hasCloseAction: false
    // The top corner radius of the card that holds the header and keeps what it holds inside its
    // own shape (a detail card's 20), or 0 where the header shows whole. The header's ground then
    // takes the card's rounder corners, and of its shadow only what falls inside the card shows:
    // the part under the header's lower edge.
    property real cardCornerRadius: 0
    default property alias content: headerContent.data

    signal closeTapped()

    implicitWidth: 375
    implicitHeight: column.implicitHeight
    z: 1

    readonly property real cornerRadius: Math.max(10, root.cardCornerRadius)
    readonly property bool insideCard: root.cardCornerRadius > 0

    // Black at 0.3, 3 soft, a point up: it shows round the whole band, under its lower edge too;
    // inside a card only that lower part, the rest lying outside the card. The ground's lower
    // corners are square, so there that part runs straight out to the card's sides.
    Item {
        objectName: "headerShadowClip"
        readonly property real reach: shadow.shadowRadius - shadow.offsetY
        x: root.insideCard ? 0 : -reach
        y: root.insideCard ? root.height : -reach
        width: root.width - 2 * x
        height: root.insideCard ? reach : root.height + 2 * reach
        clip: root.insideCard
        CardShadow {
            id: shadow
            objectName: "headerShadow"
            x: -parent.x
            y: -parent.y
            width: root.width
            height: root.height
            radius: root.insideCard ? 0 : root.cornerRadius
            layers: 3
            shadowRadius: 3
            offsetY: -1
            color: Qt.rgba(0, 0, 0, 0.3)
        }
    }
    RoundedCornerRectangle {
        objectName: "headerGround"
        anchors.fill: parent
        radius: root.cornerRadius
        corners: 1 | 2
        color: Theme.colors.headerCarBackground
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        Item {
            objectName: "handleRow"
            width: parent.width
            height: Math.max(grab.visible ? grab.implicitHeight : 0,
                             close.visible ? close.height + 16 + 4 : 0)

            GrabBar {
                id: grab
                visible: root.isDraggable
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 16
            }
            CardCloseButton {
                id: close
                objectName: "closeButton"
                visible: root.hasCloseAction
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 16
                onClicked: root.closeTapped()
            }
        }
        Item {
            id: headerContent
            width: parent.width
            height: childrenRect.height
        }
    }
}
