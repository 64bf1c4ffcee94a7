import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The round back button at the top left of a card: 16 points in from the leading edge, pulled
// 2 points up, with a soft shadow; it stands clear of the window's top edge.
Item {
    id: root

    signal clicked()

    y: Defaults.topEdgeClearance
    implicitWidth: 16 + 40
    implicitHeight: 40 - 2

    ControlShadow {
        x: 16
        y: -2
        width: 40
        height: 40
    }
    ChromeButton {
        objectName: "backButton"
        x: 16
        y: -2
        width: 40
        height: 40
        accessibleName: Strings.text("shared_back")
        onClicked: root.clicked()

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Theme.colors.appSystemBackground
        }
        OrvelIcon {
            // 3 points of trailing padding shift the chevron left of centre.
            x: (40 - 3 - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.left"
            size: 18
            tint: Theme.colors.appTextColor
        }
    }
}
