import QtQuick
import Orvel.Kit
import Orvel.Stops

// One stop of a run: the route line with the stop's circle on the left, the stop's name and its
// time on the right. Rows stacked on each other join their lines; the line reaches one point past
// the row at the top and the bottom. A stop before boarding is faded; the line into the boarding
// stop is faded above its circle; the boarding stop (and by default the ends) has a filled circle.
//
// As an expand button (`isExpandButton`) the row has no circle, its line runs through, and its
// label and chevron take the route's colour: a click asks the owner of the flag to turn it over
// (`expandRequested` with the flag's new value) and logs the event; the row only shows
// `isExpanded`, which the owner binds to its flag. The button acts only where the owner keeps the
// flag (`isExpandable`); without it the row reads as a stop row without a circle and takes no
// clicks.
Item {
    id: root

    // Where the stop's circle sits on the row's line.
    enum CirclePosition { Top, Center, Bottom }

    required property string title
    property string time: ""
    required property color lineColor
    property real rowHeight: TimetableLayout.kTimeTableRowHeight
    property font font: Theme.font(14, Font.Normal)
    property bool isFirst: false
    property bool isLast: false
    // -1: filled exactly at the ends; 0 or 1 overrides.
    property int fillCircle: -1
    property bool isInPast: false
    property bool isPreviousInPast: false
    property bool isExpandButton: false
    property bool isExpandable: false
    property bool isExpanded: false
    // The chevron's turn when the flag changes, in milliseconds, eased in and out; 0 turns it at
    // once.
    property int animationDuration: 0
    property bool isListItem: false

    signal expandRequested(bool expanded)

    readonly property bool showCircle: !root.isExpandButton
    readonly property bool actsAsButton: root.isExpandButton && root.isExpandable
    readonly property bool circleFilled: root.fillCircle < 0 ? (root.isFirst || root.isLast)
                                                             : root.fillCircle === 1
    readonly property color faded: Qt.rgba(root.lineColor.r, root.lineColor.g, root.lineColor.b,
                                           0.3 * root.lineColor.a)
    readonly property color mainColor: root.isInPast ? root.faded : root.lineColor
    readonly property color upperColor: (root.isInPast || root.isPreviousInPast) ? root.faded : root.lineColor
    // Top for the first stop, bottom for the last; a row both first and last is a top row.
    readonly property int circlePosition: root.isFirst ? TimetableStepView.CirclePosition.Top
                                        : root.isLast ? TimetableStepView.CirclePosition.Bottom
                                        : TimetableStepView.CirclePosition.Center
    // Each bar's share of the row: beside a circle, or half the row without one.
    readonly property real segment: root.showCircle ? (root.rowHeight - 12) / 2 : root.rowHeight / 2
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
        x: root.hPadding
        y: -1
        width: 12
        height: root.rowHeight + 2

        Rectangle {
            objectName: "upperBar"
            visible: !(root.showCircle && root.circlePosition === TimetableStepView.CirclePosition.Top)
            x: 3
            y: 0
            width: 6
            height: root.segment + 1
            color: root.upperColor
        }
        Rectangle {
            objectName: "stopCircle"
            visible: root.showCircle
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
            visible: !(root.showCircle && root.circlePosition === TimetableStepView.CirclePosition.Bottom)
            x: 3
            y: root.segment + 1 + (root.showCircle ? 12 : 0)
            width: 6
            height: root.segment + 1
            color: root.mainColor
        }
    }

    // The stop: its name, and its time in bold at the trailing edge.
    Row {
        objectName: "stopTexts"
        visible: !root.actsAsButton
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

    // The expand button: the label and a chevron in the route's colour, pointing down while
    // collapsed and up while expanded. The label starts where the stops' names start; the button's
    // 4 of room around it (for its focus ring) lies in the gap beside the line.
    PressableArea {
        id: expandButton
        objectName: "expandButton"
        visible: root.actsAsButton
        enabled: visible
        x: line.x + 12 + 8 - expandRow.x
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(expandRow.implicitWidth + 8, root.width - x - root.hPadding)
        height: Math.min(root.rowHeight, expandRow.implicitHeight + 8)
        opacity: root.isInPast ? 0.3 : 1
        accessibleName: root.title
        Accessible.checkable: true
        Accessible.checked: root.isExpanded
        onClicked: {
            root.expandRequested(!root.isExpanded);
            TimetableStepEvents.logExpandTapped(root.title);
        }

        Row {
            id: expandRow
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                objectName: "expandLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - line.x - 12 - 8 - root.hPadding - 8 - 10 - 4)
                text: root.title
                font: root.font
                color: root.lineColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            OrvelIcon {
                objectName: "expandChevron"
                anchors.verticalCenter: parent.verticalCenter
                name: Images.member("Journey.stops_list_arrow")
                size: 10
                tint: root.lineColor
                rotation: root.isExpanded ? 180 : 0
                Behavior on rotation {
                    enabled: root.animationDuration > 0
                    NumberAnimation { duration: root.animationDuration; easing.type: Easing.InOutQuad }
                }
            }
        }
    }
}
