import QtQuick
import Orvel.Kit

// One stop of a leg's stop list: the line in the route's colour with a circle (filled on the
// first and last stops, none on the expand row) and the stop's name.
Item {
    id: root

    required property string title
    required property color lineColor
    property bool isFirst: false
    property bool isLast: false
    property bool isExpandRow: false
    property bool expandable: false
    property bool expanded: false

    implicitWidth: 200
    implicitHeight: 34
    height: visible ? 34 : 0

    Rectangle {
        x: 6 - 1.5
        y: root.isFirst ? root.height / 2 : 0
        width: 3
        height: root.isFirst || root.isLast ? root.height / 2 : root.height
        color: root.lineColor
    }
    Rectangle {
        visible: !root.isExpandRow
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        radius: 6
        color: root.isFirst || root.isLast ? root.lineColor : Theme.colors.appSystemBackground
        border.width: 2
        border.color: root.lineColor
    }
    Row {
        x: 12 + 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            // Long stop names stay on one line within the row.
            width: Math.min(implicitWidth, root.width - 20 - (root.isExpandRow && root.expandable ? 16 : 0))
            text: root.title
            font: Theme.font(14, Font.Normal)
            color: root.isExpandRow && root.expandable ? root.lineColor : Theme.colors.appTextColor
            elide: Text.ElideRight
        }
        OrvelIcon {
            visible: root.isExpandRow && root.expandable
            anchors.verticalCenter: parent.verticalCenter
            name: Images.member("Journey.stops_list_arrow")
            size: 10
            tint: root.lineColor
            rotation: root.expanded ? 180 : 0
        }
    }
}
