import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking

// The dashboard's list of off-street car parks in view: the time bar (the window's summary; a
// click opens the time picker), the sort bar (a click opens the sort sheet), the on-street note,
// then one row per car park (a click opens its card).
Column {
    id: root
    objectName: "offStreetParkingList"

    required property OffStreetParkingListModel model
    // The window whose summary the time bar shows.
    property ParkingTimeStore window: model.window
    // The order of the rows, a ParkingSortType.
    property int sortType: ParkingSortType.ParkingSortType.price
    // The clock and the swap icon: white on a dark background, the link colour otherwise.
    readonly property color barIconTint: Theme.dark ? "white" : Theme.colors.highlightLinkColor

    signal openTimePicker()
    signal openSortPicker()
    signal parkingTapped(int row)

    spacing: 0

    Item {
        width: root.width
        height: Math.max(timeBar.implicitHeight, sortBar.implicitHeight) + 32
        Row {
            id: timeBarRow
            x: 16
            y: 16
            spacing: 0
            OrvelIcon {
                name: "clock"
                size: 14
                tint: root.barIconTint
            }
            ChromeButton {
                id: timeBar
                objectName: "parkingTimeBar"
                width: timeRow.implicitWidth + 12
                height: Math.max(timeRow.implicitHeight, 18)
                implicitHeight: height
                radius: 4
                accessibleName: timeText.text
                onClicked: root.openTimePicker()
                Row {
                    id: timeRow
                    x: 6
                    spacing: 2
                    Text {
                        id: timeText
                        objectName: "parkingTimeRangeText"
                        width: Math.min(implicitWidth, root.width / 2 - 60)
                        wrapMode: Text.WordWrap
                        text: root.window ? root.window.parkingTimeRange : ""
                        font: Theme.font(13, Font.Medium)
                        color: Theme.colors.highlightLinkColor
                    }
                    OrvelIcon { name: "arrow_down"; size: 10; tint: Theme.colors.highlightLinkColor }
                }
            }
        }
        Row {
            anchors.right: parent.right
            y: 16
            spacing: 0
            OrvelIcon {
                name: "Journey_Swap_Icon"
                size: 13
                rotation: 180
                tint: root.barIconTint
            }
            ChromeButton {
                id: sortBar
                objectName: "parkingSortBar"
                width: sortRow.implicitWidth + 22
                height: Math.max(sortRow.implicitHeight, 18)
                implicitHeight: height
                radius: 4
                accessibleName: sortText.text
                onClicked: root.openSortPicker()
                Row {
                    id: sortRow
                    x: 6
                    spacing: 2
                    Text {
                        id: sortText
                        objectName: "parkingSortText"
                        text: Strings.text(root.sortType === ParkingSortType.ParkingSortType.price ? "sorted_by_price" : "sorted_by_distance")
                        font: Theme.font(13, Font.Medium)
                        color: Theme.colors.highlightLinkColor
                    }
                    OrvelIcon { name: "arrow_down"; size: 10; tint: Theme.colors.highlightLinkColor }
                }
            }
        }
    }
    DividerLine {
        width: root.width
        color: Theme.colors.Parking_lineSeparateColor
    }
    Text {
        x: 17
        topPadding: 7
        bottomPadding: 15
        width: root.width - 34
        wrapMode: Text.WordWrap
        text: Strings.text("on_street_viewed_map_only")
        font: Theme.font(10, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
    }
    Repeater {
        model: root.model
        OffstreetParkingCell {
            required property int index
            objectName: "parkingRow_" + index
            width: root.width
            onTapped: root.parkingTapped(index)
        }
    }
}
