import QtQuick
import Orvel.Kit
import Orvel.Planner

// One row of a manoeuvre list: the origin row ("Start on" and the place), a manoeuvre (its icon,
// instruction and distance in metres) or the destination row ("Arrive" and the place). A row that
// is both the origin and the destination reads as the origin and shows both icons, the
// destination's uppermost.
Row {
    id: root

    // {isFirst, isLast, title, subtitle, action, transportType}
    required property var row
    readonly property bool isPlace: root.row.isFirst || root.row.isLast
    property font titleFont: Theme.font(15, Font.DemiBold)
    property font subTitleFont: Theme.font(13, Font.Normal)
    property color subTitleColor: Theme.colors.secondaryAppTextColor

    spacing: 24
    Accessible.role: Accessible.StaticText
    Accessible.name: root.row.title + ", " + root.row.subtitle

    Item {
        width: 28
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        OrvelIcon {
            objectName: "originIcon"
            visible: root.row.isFirst
            anchors.centerIn: parent
            name: Images.member("Journey.from_icon")
            size: 18
            tint: Theme.colors.appTextColor
        }
        OrvelIcon {
            objectName: "destinationIcon"
            visible: root.row.isLast
            anchors.centerIn: parent
            name: Images.member("Journey.preview_destination_icon")
            size: 28
        }
        OrvelIcon {
            objectName: "manoeuvreIcon"
            visible: !root.isPlace
            anchors.centerIn: parent
            name: root.isPlace ? "" : Images.manoeuvreIcon(root.row.action, root.row.transportType)
            size: 28
            tint: Theme.colors.appTextColor
        }
    }
    Column {
        width: root.width - 28 - root.spacing
        topPadding: 16
        bottomPadding: 16
        spacing: 2
        SpacedText {
            objectName: "directionTitle"
            width: parent.width
            text: root.row.title
            font: root.titleFont
            color: Theme.colors.appTextColor
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        SpacedText {
            objectName: "directionSubtitle"
            width: parent.width
            text: root.row.subtitle
            font: root.subTitleFont
            color: root.subTitleColor
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
