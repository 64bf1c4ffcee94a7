import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The header band of a card: the drag handle (when the card can be dragged), a close button
// (when the card can be closed), then the card's own header content, on a background with rounded
// top corners and a shadow cast upwards.
Item {
    id: root

    property bool isDraggable: true
    property bool hasCloseAction: false
    default property alias content: headerContent.data

    signal closeTapped()

    implicitWidth: 375
    implicitHeight: column.implicitHeight
    z: 1

    // The shadow is cast upwards only: it spreads from the top band of the header.
    CardShadow {
        width: parent.width
        height: Math.min(parent.height, 20)
        radius: 10
        layers: 3
        shadowRadius: 3
        offsetY: -1
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    RoundedCornerRectangle {
        anchors.fill: parent
        radius: 10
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
