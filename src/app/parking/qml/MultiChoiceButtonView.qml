import QtQuick
import Orvel.Kit
import Orvel.Parking
import Orvel.AppMap

// One row of a multiple-choice group: its label and a radio mark, with a divider under it.
ChromeButton {
    id: root

    property string title: ""
    property bool isSelected: false
    property bool isShowSeperateLine: false

    signal tapped()

    height: 44
    radius: 6
    accessibleName: root.title
    Accessible.checkable: true
    Accessible.checked: root.isSelected
    onClicked: root.tapped()

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font: Theme.font(15, Font.Normal)
        color: Theme.colors.Map_Parking_normalTextColor
    }
    OrvelIcon {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        name: root.isSelected ? "radio_button_selected" : "radio_button_unselected"
        size: 22
        tint: root.isSelected ? Theme.colors.highlightLinkColor : Theme.colors.secondaryAppTextColor
    }
    Rectangle {
        visible: root.isShowSeperateLine
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.searchbarBackground
    }
}
