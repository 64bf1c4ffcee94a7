import QtQuick
import Orvel.Kit

// A cycling trip's climb and descent: each figure followed by its arrow, the arrows drawn 4 points
// into the figure before them, and the row ending 8 points short of the descent arrow's edge.
Row {
    id: root

    required property string ascentText
    required property string descentText

    Text {
        objectName: "ascentText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.ascentText
        font: Theme.font(15, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
    }
    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: up.width - 4
        height: up.height
        OrvelIcon { id: up; objectName: "ascentIcon"; x: -4; name: "icn-elevation-up"; size: 16 }
    }
    Text {
        objectName: "descentText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.descentText
        font: Theme.font(15, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
    }
    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: down.width - 4 - 8
        height: down.height
        OrvelIcon { id: down; objectName: "descentIcon"; x: -4; name: "icn-elevation-down"; size: 16 }
    }
}
