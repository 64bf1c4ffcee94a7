import QtQuick
import Orvel.Kit
import Orvel.Parking
import Orvel.AppMap

// A titled group of rows of which any number can be ticked; `selected` lists the ticked rows'
// indices in the order they were ticked. A row tap asks the owner to toggle it.
Column {
    id: root

    property string image: ""
    property string title: ""
    property var listItem: []
    property var selected: []

    signal toggled(int index)

    spacing: Defaults.spacing

    Item {
        width: root.width
        height: 28
        OrvelIcon {
            id: icon
            x: -4
            name: root.image
            size: 20
            tint: Theme.colors.appTextColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.font(15, Font.Medium)
            color: Theme.colors.Parking_normalTextColor
        }
    }
    Repeater {
        model: root.listItem
        MultiChoiceButtonView {
            required property var modelData
            required property int index
            objectName: "parkingTypeRow_" + index
            width: root.width
            title: modelData
            isSelected: root.selected.indexOf(index) >= 0
            isShowSeperateLine: index !== root.listItem.length - 1
            onTapped: root.toggled(index)
        }
    }
}
