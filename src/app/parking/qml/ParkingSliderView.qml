import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking

// The entry-height row of the parking filter: icon, title and the height ("any" below 1 m),
// over a slider from 0.9 to 10.0 m in steps of 0.1.
Column {
    id: root

    property string icon: "parking_height"
    property string title: Strings.text("parking_entry_height")
    property real heightValue: 0
    // Formats the value text (the filter menu's heightText).
    property var valueText: function(v) { return v.toFixed(1); }

    signal heightMoved(real value)

    spacing: Defaults.spacing

    Item {
        width: root.width
        height: 24
        OrvelIcon {
            id: icon
            name: root.icon
            size: 20
            tint: Theme.colors.appTextColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: Defaults.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.font(15, Font.Medium)
            color: Theme.colors.Parking_normalTextColor
        }
        Text {
            objectName: "heightValueText"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.valueText(root.heightValue)
            font: Theme.font(15, Font.Medium)
            color: Theme.colors.appTextColor
        }
    }
    Item {
        width: root.width
        height: 30
        CustomSlider {
            objectName: "heightSlider"
            anchors.fill: parent
            value: root.heightValue
            from: 0.9
            to: 10.0
            stepSize: 0.1
            thumbSize: Qt.size(24, 24)
            fillColor: Theme.colors.systemBlue
            accessibleName: root.title
            thumbSource: Images.url(root.heightValue >= 1 ? "icnHandle_active" : "icnHandle_inactive",
                                    Theme.dark)
            onMoved: v => root.heightMoved(v)
        }
    }
}
