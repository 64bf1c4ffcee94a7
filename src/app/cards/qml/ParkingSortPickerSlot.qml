import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The parking sort picker's place over the map: price or distance, cancel and apply.
Item {
    id: root

    // The applied parking filter (its `isSortBy`: 0 distance, 1 price).
    required property QtObject filter
    // The working choice, from the filter when the sheet opens.
    property int selection: filter ? filter.isSortBy : 1

    signal cancelled()
    // The chosen order (0 distance, 1 price); the owner writes it into the filter.
    signal applied(int sortType)

    DockedCardView {
        anchors.fill: parent
        topPadding: parent.height - 230

        Column {
            width: parent.width
            topPadding: 20
            spacing: 12

            Text {
                x: 20
                text: MapChrome.text("sort_by")
                font: Theme.font(18, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
            Repeater {
                // Price first, then distance.
                model: [{ value: 1, key: "parking_price" }, { value: 0, key: "parking_distance" }]
                ChromeButton {
                    required property var modelData
                    objectName: "sort_" + modelData.key
                    x: 20
                    width: root.width - 40
                    height: 36
                    radius: 8
                    accessibleName: MapChrome.text(modelData.key)
                    Accessible.checked: root.selection === modelData.value
                    onClicked: root.selection = modelData.value
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: (root.selection === parent.modelData.value ? "● " : "○ ") + MapChrome.text(parent.modelData.key)
                        font: Theme.font(16, Font.Normal)
                        color: Theme.colors.appTextColor
                    }
                }
            }
            Row {
                x: 20
                spacing: 12
                ChromeButton {
                    objectName: "cancelButton"
                    width: (root.width - 52) / 2
                    height: 44
                    accessibleName: MapChrome.text("shared_cancel")
                    onClicked: root.cancelled()
                    Rectangle { anchors.fill: parent; radius: 22; color: Theme.colors.searchbarBackground }
                    Text { anchors.centerIn: parent; text: MapChrome.text("shared_cancel"); font: Theme.font(15, Font.DemiBold); color: Theme.colors.appTextColor }
                }
                ChromeButton {
                    objectName: "applyButton"
                    width: (root.width - 52) / 2
                    height: 44
                    accessibleName: MapChrome.text("shared_done")
                    onClicked: root.applied(root.selection)
                    Rectangle { anchors.fill: parent; radius: 22; color: Theme.colors.highlightLinkColor }
                    Text { anchors.centerIn: parent; text: MapChrome.text("shared_done"); font: Theme.font(15, Font.DemiBold); color: "white" }
                }
            }
        }
    }
}
