import QtQuick
import Orvel.Kit

// One stop of a run: the route line with the stop's circle on the left, the stop's name and its
// time on the right. Rows stacked on each other join their lines; the line reaches one point past
// the row at the top and the bottom. A stop before boarding is faded; the line into the boarding
// stop is faded above its circle; the boarding stop (and by default the ends) has a filled circle.
Item {
    id: root

    required property string title
    property string time: ""
    required property color lineColor
    property real rowHeight: 34
    property font font: Theme.font(14, Font.Normal)
    property bool isFirst: false
    property bool isLast: false
    // -1: filled exactly at the ends; 0 or 1 overrides.
    property int fillCircle: -1
    property bool isInPast: false
    property bool isPreviousInPast: false
    property bool isListItem: false

    readonly property bool circleFilled: root.fillCircle < 0 ? (root.isFirst || root.isLast) : root.fillCircle === 1
    readonly property color faded: Qt.rgba(root.lineColor.r, root.lineColor.g, root.lineColor.b, 0.3 * root.lineColor.a)
    readonly property color mainColor: root.isInPast ? root.faded : root.lineColor
    readonly property color upperColor: (root.isInPast || root.isPreviousInPast) ? root.faded : root.lineColor
    // 0 top (first stop), 1 centre, 2 bottom (last stop); a row both first and last is a top row.
    readonly property int circlePosition: root.isFirst ? 0 : root.isLast ? 2 : 1
    readonly property real segment: (root.rowHeight - 12) / 2
    readonly property real hPadding: root.isListItem ? 16 : 0

    implicitWidth: 375
    implicitHeight: root.rowHeight

    Rectangle {
        visible: root.isListItem
        anchors.fill: parent
        color: Theme.colors.listViewBackground
    }

    // The line column, 12 wide, one point taller than the row at each end.
    Item {
        id: line
        objectName: "timetableLine"
        x: root.hPadding
        y: -1
        width: 12
        height: root.rowHeight + 2

        Rectangle {
            objectName: "upperBar"
            visible: root.circlePosition !== 0
            x: 3
            y: 0
            width: 6
            height: root.segment + 1
            color: root.upperColor
        }
        Rectangle {
            objectName: "stopCircle"
            x: 0
            y: root.segment + 1
            width: 12
            height: 12
            radius: 6
            color: root.circleFilled ? root.mainColor : "transparent"
            border.width: 3
            border.color: root.mainColor
        }
        Rectangle {
            objectName: "lowerBar"
            visible: root.circlePosition !== 2
            x: 3
            y: root.segment + 13
            width: 6
            height: root.segment + 1
            color: root.mainColor
        }
    }

    Row {
        x: line.x + 12 + 8
        width: root.width - x - root.hPadding
        height: root.rowHeight
        spacing: 8
        opacity: root.isInPast ? 0.3 : 1

        Text {
            objectName: "stopName"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (timeText.visible ? timeText.implicitWidth + 8 : 0)
            text: root.title
            font: root.font
            color: Theme.colors.appTextColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            id: timeText
            objectName: "stopTime"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.time !== ""
            text: root.time
            font.family: root.font.family
            font.pixelSize: root.font.pixelSize
            font.weight: Font.Bold
            color: Theme.colors.appTextColor
            maximumLineCount: 1
        }
    }
}
