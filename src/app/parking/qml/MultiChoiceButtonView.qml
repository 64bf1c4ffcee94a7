import QtQuick
import Orvel.Kit
import Orvel.Parking
import Orvel.AppMap

// One row of a multiple-choice group: its label and a radio mark, 11 above and below the taller of
// them, with a divider under it. The marks keep their own size and colours.
ChromeButton {
    id: root

    property string title: ""
    property bool isSelected: false
    property bool isShowSeperateLine: false

    signal tapped()

    height: Math.max(label.implicitHeight, mark.height) + 2 * 11
    radius: 6
    accessibleName: root.title
    Accessible.checkable: true
    Accessible.checked: root.isSelected
    onClicked: root.tapped()

    Text {
        id: label
        objectName: "multiChoiceTitle"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font: Theme.font(15, Font.Normal)
        color: Theme.colors.Map_Parking_normalTextColor
    }
    OrvelIcon {
        id: mark
        objectName: "multiChoiceMark"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        name: root.isSelected ? "radio_button_selected" : "radio_button_unselected"
        width: Images.naturalSize(name).width
        height: Images.naturalSize(name).height
    }
    Rectangle {
        visible: root.isShowSeperateLine
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.searchbarBackground
    }
}
