import QtQuick
import Orvel.Kit
import Orvel.Parking
import Orvel.AppMap

// The parking sort sheet over the map: price or distance. A row applies its order at once (the
// owner writes it into the filter and closes the sheet); a click on the dimmed backdrop, which
// fills the whole slot (the map beside the card column too), or Escape, cancels.
Item {
    id: root
    objectName: "parkingSortPicker"

    // The applied parking filter, whose `isSortBy` is the order in force.
    required property QtObject filter
    // The order in force when the sheet opened: its row carries the mark, which stays there while
    // the sheet leaves after another row was chosen and written into the filter.
    property int current: ParkingSortType.ParkingSortType.price
    Component.onCompleted: current = filter ? filter.isSortBy : ParkingSortType.ParkingSortType.price

    // The width of the card column the sheet is centred in, from the slot's leading edge.
    property real cardWidth: width

    signal cancelled()
    // The chosen order, a ParkingSortType; the owner writes it into the filter.
    signal applied(int sortType)

    Rectangle {
        objectName: "sortPickerBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.3
        PointerStop {}
        MouseArea { anchors.fill: parent; onClicked: root.cancelled() }
    }
    Rectangle {
        objectName: "sortPickerCard"
        x: Math.round((root.cardWidth - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: Math.min(root.cardWidth - 40, 390)
        height: sheet.implicitHeight + 40
        radius: 10
        antialiasing: true
        color: Theme.colors.appSystemBackground
        MouseArea { anchors.fill: parent }

        Column {
            id: sheet
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 0

            Text {
                width: parent.width
                bottomPadding: 8
                text: Strings.text("sort_by")
                font: Theme.font(15, Font.Medium)
                color: Theme.colors.appTextColor
            }
            Repeater {
                // Price first, then distance.
                model: [{ value: ParkingSortType.ParkingSortType.price, key: "parking_price" },
                        { value: ParkingSortType.ParkingSortType.distance, key: "parking_distance" }]
                ChromeButton {
                    required property var modelData
                    required property int index
                    objectName: "sort_" + modelData.key
                    width: sheet.width
                    height: 44
                    radius: 4
                    accessibleName: Strings.text(modelData.key)
                    Accessible.checkable: true
                    Accessible.checked: root.current === modelData.value
                    onClicked: root.applied(modelData.value)
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.colors.searchbarBackground
                        opacity: parent.index === 0 ? 0 : 1
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.text(parent.modelData.key)
                        font: Theme.font(15, Font.Normal)
                        color: Theme.colors.appTextColor
                    }
                    OrvelIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "radio_button_selected"
                        size: 22
                        tint: Theme.colors.highlightLinkColor
                        opacity: root.current === parent.modelData.value ? 1 : 0
                    }
                }
            }
        }
    }
}
