import QtQuick
import Orvel.Kit
import Orvel.AppMap

// One chip of the favourite places strip: the type's icon and a name in a thin capsule, 8 points
// above and below the 24-point icon. The add chip is the same chip with the plus icon.
ChromeButton {
    id: root

    required property string icon
    required property string label
    property bool isAddChip: false

    radius: height / 2
    implicitWidth: row.implicitWidth + (root.isAddChip ? 8 + 16 : 13 + 13)
    implicitHeight: 8 + 24 + 8
    accessibleName: root.label

    ThinOutline {
        border.color: Theme.colors.Favourite_favouritePillBorderColor
    }
    Row {
        id: row
        x: root.isAddChip ? 8 : 13
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.isAddChip ? 5 : 9
        OrvelIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            width: 18
            height: 24
            tint: Theme.colors.appTextColor
        }
        SpacedText {
            anchors.verticalCenter: parent.verticalCenter
            lineSpacing: 5
            text: root.label
            font: Theme.font(15, Font.DemiBold)
            color: Theme.colors.appTextColor
        }
    }
}
