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

    // Both bar texts keep 9 points between their wrapped lines and 6 points of padding on either
    // side; the arrow follows that padding.
    readonly property int barLineSpacing: 9
    readonly property int barTextPadding: 6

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
                width: timeChevron.x + timeChevron.width
                height: timeText.height
                implicitHeight: height
                radius: 4
                accessibleName: timeText.text
                onClicked: root.openTimePicker()
                // The summary and its chevron side by side, aligned at their tops: a summary that
                // wraps stands as one block, its lines as wide as the bar's half of the row lets
                // them be, and the chevron follows the block's widest line, beside its first line.
                SpacedText {
                    id: timeText
                    objectName: "parkingTimeRangeText"
                    // The bar's half of the row, less the leading padding, the clock and the
                    // text's leading padding; the trailing padding and the chevron come out of it.
                    readonly property real room: root.width / 2 - 16 - 14 - root.barTextPadding
                    readonly property real chevronRoom: root.barTextPadding + timeChevron.width
                    x: root.barTextPadding
                    width: room - chevronRoom
                    wrapMode: Text.WordWrap
                    lineSpacing: root.barLineSpacing
                    text: root.window ? root.window.parkingTimeRange : ""
                    font: Theme.font(13, Font.Medium)
                    color: Theme.colors.highlightLinkColor
                }
                OrvelIcon {
                    id: timeChevron
                    objectName: "parkingTimeChevron"
                    // The block is as wide as its widest line.
                    x: timeText.x + Math.ceil(timeText.contentWidth) + root.barTextPadding
                    y: timeText.topPadding
                    name: "arrow_down"
                    size: 10
                    tint: Theme.colors.highlightLinkColor
                }
            }
        }
        Row {
            anchors.right: parent.right
            y: 16
            spacing: 0
            OrvelIcon {
                objectName: "parkingSortIcon"
                name: "Journey_Swap_Icon"
                width: 13
                height: 12
                rotation: 180
                tint: root.barIconTint
            }
            ChromeButton {
                id: sortBar
                objectName: "parkingSortBar"
                width: root.barTextPadding + sortRow.implicitWidth + 16
                height: sortRow.implicitHeight
                implicitHeight: height
                radius: 4
                // The button ends at the list's edge, which clips: its ring keeps inside it at the
                // sides, where the button's padding leaves room.
                focusRingInset: 3
                focusRingVerticalInset: 0
                accessibleName: sortText.text
                onClicked: root.openSortPicker()
                // The text's padding on either side, the arrow, then 16 points to the button's end.
                Row {
                    id: sortRow
                    x: root.barTextPadding
                    spacing: root.barTextPadding
                    SpacedText {
                        id: sortText
                        objectName: "parkingSortText"
                        lineSpacing: root.barLineSpacing
                        text: Strings.text(root.sortType === ParkingSortType.ParkingSortType.price
                                           ? "sorted_by_price" : "sorted_by_distance")
                        font: Theme.font(13, Font.Medium)
                        color: Theme.colors.highlightLinkColor
                    }
                    OrvelIcon {
                        objectName: "parkingSortChevron"
                        name: "arrow_down"
                        size: 10
                        tint: Theme.colors.highlightLinkColor
                    }
                }
            }
        }
    }
    DividerLine {
        objectName: "parkingBarsDivider"
        width: root.width
        color: Theme.colors.Parking_lineSeparateColor
    }
    SpacedText {
        objectName: "onStreetNote"
        x: 17
        topPadding: 7
        width: root.width - 17
        wrapMode: Text.WordWrap
        lineSpacing: 5
        text: Strings.text("on_street_viewed_map_only")
        font: Theme.font(10, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
    }
    Item { width: 1; height: 15 }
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
