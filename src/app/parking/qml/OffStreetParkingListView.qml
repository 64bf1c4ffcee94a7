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

    // The window's summary keeps 9 points between its wrapped lines. With the handler that finds
    // its last line for the chevron, a fixed line height puts the extra room above each line (not
    // below, as in SpacedText); the first line's is taken back, so n lines stand n line heights
    // and n - 1 gaps high, and a single line as it would alone. (The sort text is a single line.)
    readonly property int barLineGap: 9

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
                width: Math.max(timeText.contentWidth, timeText.lastLineRight + 12) + 12
                height: Math.max(timeText.height, 18)
                implicitHeight: height
                radius: 4
                accessibleName: timeText.text
                onClicked: root.openTimePicker()
                // The summary and its chevron, which follows the summary's last word: the two fit
                // the bar's half of the row on one line, or the summary wraps as one block with
                // the chevron at the end of its last line, never alone on a line of its own.
                Text {
                    id: timeText
                    objectName: "parkingTimeRangeText"
                    // Where the last line ends and its top, for the chevron (top-aligned with its line).
                    property real lastLineRight: 0
                    property real lastLineY: 0
                    // The bar's half of the row, less the leading padding, the clock and the
                    // text's own padding; the chevron and its gap come out of it.
                    readonly property real room: root.width / 2 - 16 - 14 - 6
                    x: 6
                    // The summary's width on one line, in whole pixels (measured apart: a wrapped
                    // text's own implicit width follows the width it is given).
                    readonly property real oneLineWidth: Math.ceil(summaryMetrics.advanceWidth)
                    width: oneLineWidth + 12 <= room ? oneLineWidth : room - 12
                    wrapMode: Text.WordWrap
                    text: root.window ? root.window.parkingTimeRange : ""
                    font: Theme.font(13, Font.Medium)
                    lineHeightMode: Text.FixedHeight
                    // A line as high as a plain text's (whole points), and the gap.
                    lineHeight: Math.ceil(summaryLine.height) + root.barLineGap
                    topPadding: -root.barLineGap
                    color: Theme.colors.highlightLinkColor
                    FontMetrics {
                        id: summaryLine
                        font: timeText.font
                    }
                    TextMetrics {
                        id: summaryMetrics
                        font: timeText.font
                        text: timeText.text
                    }
                    onLineLaidOut: line => {
                        if (line.isLast) {
                            lastLineRight = line.x + line.implicitWidth;
                            lastLineY = line.y;
                        }
                    }
                }
                OrvelIcon {
                    objectName: "parkingTimeChevron"
                    x: timeText.x + Math.ceil(timeText.lastLineRight) + 2
                    y: timeText.lastLineY + timeText.topPadding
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
                // The button ends at the list's edge, which clips: its ring keeps inside it at the
                // sides, where the button's padding leaves room.
                focusRingInset: 3
                focusRingVerticalInset: 0
                accessibleName: sortText.text
                onClicked: root.openSortPicker()
                Row {
                    id: sortRow
                    x: 6
                    spacing: 2
                    Text {
                        id: sortText
                        objectName: "parkingSortText"
                        text: Strings.text(root.sortType === ParkingSortType.ParkingSortType.price
                                           ? "sorted_by_price" : "sorted_by_distance")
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
    SpacedText {
        x: 17
        topPadding: 7
        width: root.width - 34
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
