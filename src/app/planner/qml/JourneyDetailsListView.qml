import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Stops
import Orvel.Planner

// The leg-by-leg timeline of a chosen trip: the start row, one row per leg and the end row. A
// train, tram or bus leg shows its scheduled time and its stops (boarding, an expand row counting
// the stops, the intermediate stops when expanded, alighting); a disrupted leg offers its alerts.
Column {
    id: root

    required property JourneyDetailsController controller

    Repeater {
        model: root.controller.timelineRows
        delegate: Item {
            id: rowItem
            required property var modelData
            required property int index
            readonly property var row: modelData
            readonly property bool isLeg: row.kind === "leg"
            readonly property color lineColor: !rowItem.isLeg ? Theme.colors.appTextColor
                                               : Theme.dark ? row.lineColorDark : row.lineColorLight
            property bool expanded: false
            objectName: "timelineRow_" + index
            width: root.width
            height: content.implicitHeight
            // The start and end rows are read as one element each: the title, then the place.
            Accessible.role: rowItem.isLeg ? Accessible.NoRole : Accessible.StaticText
            Accessible.name: rowItem.isLeg ? "" : [rowItem.row.title, rowItem.row.subtitle]
                                                  .filter(text => text !== "").join(", ")
            Accessible.ignored: rowItem.isLeg

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.colors.appTextColor
                opacity: 0.1
            }
            OrvelIcon {
                x: 8
                y: Defaults.padding
                size: 28
                name: rowItem.row.kind === "start" ? Images.member("Journey.from_icon")
                      : rowItem.row.kind === "end" ? Images.member("Journey.to_icon")
                      : Images.transportIconForLeg(rowItem.row.legType)
                tint: rowItem.row.kind === "end" ? Theme.colors.red : Theme.colors.appTextColor
            }
            // After the icon the header, the stops and the alerts, each with the default padding
            // around it (the icon's row inset of 8, then 16).
            Column {
                id: content
                x: 8 + 28 + Defaults.padding
                width: parent.width - x - Defaults.padding
                topPadding: Defaults.padding
                bottomPadding: Defaults.padding
                spacing: Defaults.padding

                Item {
                    width: parent.width
                    height: Math.max(texts.implicitHeight, timeColumn.visible ? timeColumn.implicitHeight : 0)
                    Column {
                        id: texts
                        width: parent.width - (timeColumn.visible ? timeColumn.width + 8 : 0)
                        spacing: 4
                        RouteCapsule {
                            visible: rowItem.isLeg && rowItem.row.hasRoute
                            width: implicitWidth
                            height: visible ? implicitHeight : 0
                            name: rowItem.row.routeName || ""
                            color: rowItem.row.routeColor || "black"
                            isNightService: rowItem.row.nightService || false
                            font: Theme.font(12, Font.Normal)
                            padding: Qt.size(6, 2)
                            maxWidth: 180
                        }
                        SpacedText {
                            visible: !rowItem.isLeg || rowItem.row.hasTitle
                            width: parent.width
                            text: rowItem.row.title
                            font: Theme.font(15, Font.DemiBold)
                            color: Theme.colors.appTextColor
                            wrapMode: Text.WordWrap
                            Accessible.name: rowItem.isLeg ? rowItem.row.accessibleTitle : text
                            Accessible.ignored: !rowItem.isLeg
                        }
                        SpacedText {
                            visible: (!rowItem.isLeg || rowItem.row.hasSubtitle) && text !== ""
                            width: parent.width
                            text: rowItem.row.subtitle
                            font: Theme.font(12, Font.Normal)
                            color: Theme.colors.secondaryAppTextColor
                            wrapMode: Text.WordWrap
                            maximumLineCount: 5
                            Accessible.ignored: !rowItem.isLeg
                        }
                    }
                    Column {
                        id: timeColumn
                        objectName: "timeColumn"
                        visible: rowItem.isLeg && rowItem.row.showsTime
                        anchors.right: parent.right
                        spacing: 4
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: rowItem.row.scheduledText || ""
                            font: Theme.font(15, Font.DemiBold)
                            color: Theme.colors.appTextColor
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: rowItem.row.timeText || ""
                            font: Theme.font(15, Font.DemiBold)
                            color: Theme.colors.appTextColor
                        }
                    }
                }

                // The stops of the leg.
                Column {
                    visible: rowItem.isLeg && rowItem.row.showsStops && rowItem.row.steps.length > 0
                    width: parent.width
                    readonly property var steps: rowItem.isLeg ? rowItem.row.steps : []
                    readonly property bool canExpand: steps.length >= 3

                    TimetableStepView {
                        width: parent.width
                        visible: parent.steps.length >= 1
                        height: visible ? rowHeight : 0
                        title: parent.steps.length >= 1 ? parent.steps[0] : ""
                        lineColor: rowItem.lineColor
                        isFirst: true
                    }
                    // The expand row counts the stops after boarding; it opens the intermediate
                    // ones only when there are some.
                    TimetableStepView {
                        objectName: "expandStops"
                        width: parent.width
                        visible: parent.steps.length >= 1
                        height: visible ? rowHeight : 0
                        title: rowItem.row.expandTitle || ""
                        lineColor: rowItem.lineColor
                        isExpandButton: true
                        isExpandable: parent.canExpand
                        isExpanded: rowItem.expanded
                        animationDuration: 150
                        onExpandRequested: expanded => rowItem.expanded = expanded
                    }
                    // The intermediate stops open and close over 0.15 s, ease-in-out; closed, they go
                    // once they have slid away.
                    Item {
                        id: middle
                        readonly property bool open: rowItem.expanded && parent.canExpand
                        property bool holding: false
                        width: parent.width
                        height: open ? middleColumn.implicitHeight : 0
                        visible: height > 0
                        clip: true
                        onOpenChanged: if (open) holding = true
                        onHeightChanged: if (!open && height === 0) holding = false
                        Behavior on height {
                            NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
                        }
                        Column {
                            id: middleColumn
                            width: parent.width
                            Repeater {
                                model: middle.holding
                                       ? middle.parent.steps.slice(1, middle.parent.steps.length - 1) : []
                                delegate: TimetableStepView {
                                    required property string modelData
                                    objectName: "intermediateStop"
                                    width: middleColumn.width
                                    title: modelData
                                    lineColor: rowItem.lineColor
                                }
                            }
                        }
                    }
                    TimetableStepView {
                        width: parent.width
                        visible: parent.steps.length >= 2
                        height: visible ? rowHeight : 0
                        title: parent.steps.length >= 2 ? parent.steps[parent.steps.length - 1] : ""
                        lineColor: rowItem.lineColor
                        isLast: true
                    }
                }

                // A plain button: its label's own size, no face (the ring shows its focus).
                ChromeButton {
                    objectName: "disruptionButton"
                    visible: rowItem.isLeg && rowItem.row.disruptionCount > 0
                    width: visible ? alertRow.implicitWidth : 0
                    height: visible ? alertRow.implicitHeight : 0
                    radius: 6
                    accessibleName: rowItem.row.disruptionText || ""
                    onClicked: root.controller.disruptionsTapped(rowItem.index)
                    Row {
                        id: alertRow
                        spacing: 4
                        OrvelIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: Images.member("Disruption.alert")
                            size: 12
                            tint: Theme.colors.Disruption_orange
                        }
                        Text {
                            objectName: "disruptionLabel"
                            text: rowItem.row.disruptionText || ""
                            font: Theme.font(15, Font.DemiBold)
                            color: Theme.colors.appTextColor
                        }
                    }
                }
            }
        }
    }
}
