import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The round legend button over the map: opens a fresh legend sheet of `filter` on every press.
Item {
    id: root

    required property int filter

    width: 40
    height: 40

    ControlShadow {
        anchors.fill: parent
    }
    ChromeButton {
        objectName: "infoButton"
        anchors.fill: parent
        accessibleName: Strings.text("accessibility_cycle_map_legend")
        onClicked: MapChrome.presentLegend(root.filter)

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Theme.colors.appSystemBackground
        }
        OrvelIcon {
            anchors.centerIn: parent
            name: "icnLegend"
            size: 20
            tint: Theme.colors.appTextColor
        }
    }
}
