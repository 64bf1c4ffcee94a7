import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The round back button at the top left of a card: the chevron in a 40-point frame with 3 points
// of trailing padding (which shift it left of centre), clipped to the circle that 43 by 40 frame
// holds, 16 points in from the leading edge and pulled 2 points up, with a soft shadow; it stands
// clear of the window's top edge.
Item {
    id: root

    signal clicked()

    // The circle stands centred in the padded frame: 1.5 points in from either side of it.
    readonly property real circleX: 16 + (40 + 3 - 40) / 2

    y: Defaults.topEdgeClearance
    implicitWidth: 16 + 40 + 3
    implicitHeight: 40 - 2

    ControlShadow {
        x: root.circleX
        y: -2
        width: 40
        height: 40
    }
    ChromeButton {
        objectName: "backButton"
        x: root.circleX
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
            // Centred in the 40-point frame that starts at the leading padding.
            x: 16 + (40 - width) / 2 - root.circleX
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.left"
            size: 18
            tint: Theme.colors.appTextColor
        }
    }
}
