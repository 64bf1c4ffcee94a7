import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking

// The parking filter menu: back, Default, the parking types, the entry height and Apply. It
// edits only the menu's working copy; Apply sends the copy on `presenter` and does nothing else.
Rectangle {
    id: root

    required property ParkingFilterMenu menu
    required property parkingFilterPresenter presenter
    readonly property ParkingFilterStore copy: menu.workingCopy

    color: Theme.colors.appSystemBackground

    Column {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 0

        Item {
            width: parent.width
            height: 56
            MapCardBackButton {
                anchors.left: parent.left
                anchors.leftMargin: -16
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.menu.close()
            }
            ChromeButton {
                objectName: "parkingFilterDefault"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: defaultText.implicitWidth + 12
                height: 32
                radius: 6
                accessibleName: defaultText.text
                onClicked: if (root.copy) root.copy.setToDefault()
                Text {
                    id: defaultText
                    anchors.centerIn: parent
                    text: Strings.text("parking_default")
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.appTextColor
                }
            }
        }
        Item { width: 1; height: 22 }
        MultiChoiceView {
            width: parent.width
            height: 150
            image: "parking_type"
            title: Strings.text("parking_parking_type")
            listItem: root.copy ? root.copy.parkingTypeLabels : []
            selected: root.copy ? root.copy.parkingTypeSelect : []
            onToggled: index => { if (root.copy) root.copy.toggleParkingType(index); }
        }
        ParkingSliderView {
            width: parent.width
            heightValue: root.copy ? root.copy.heightValue : 0
            valueText: v => root.menu.heightText(v)
            onHeightMoved: v => { if (root.copy) root.copy.heightValue = v; }
        }
    }
    Column {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        DividerLine { width: parent.width }
        ChromeButton {
            objectName: "parkingFilterApply"
            width: parent.width
            height: 50
            radius: 8
            enabled: root.menu.canApply
            opacity: enabled ? 1 : 0.4
            accessibleName: applyText.text
            onClicked: root.menu.apply(root.presenter)
            Text {
                id: applyText
                anchors.centerIn: parent
                text: Strings.text("parking_apply")
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.highlightLinkColor
            }
        }
    }
}
