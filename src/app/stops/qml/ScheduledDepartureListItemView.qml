import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Stops

// One departure of a stop: on the left the info block, an early or late notice and the
// disruptions button; on the right the live countdown. Clicking the row focuses the departure.
// A departed row dims and, in lists, no longer takes clicks; in quick-preview mode it keeps
// taking them under a tint that reaches past its edges.
Item {
    id: root

    required property ScheduledDepartureListItem departure
    property bool isInQuickPreviewMode: false
    property string stopName: ""
    property bool hasFocusAction: true

    signal focusRequested(ScheduledDepartureListItem departure)

    readonly property bool departed: root.departure ? root.departure.hasDeparted : false
    // Early blue, late red, on time the label colour (the schedule line shows only off time).
    readonly property color scheduleColor: !root.departure ? Theme.colors.label
                                           : root.departure.isEarly ? Theme.colors.Disruption_blue
                                           : root.departure.isDelayed ? Theme.colors.Disruption_red
                                           : Theme.colors.label
    readonly property real hPadding: root.isInQuickPreviewMode ? 0 : 16
    readonly property real vPadding: root.isInQuickPreviewMode ? 8 : 16

    implicitWidth: 375
    implicitHeight: Math.max(details.implicitHeight, countdown.implicitHeight) + 2 * root.vPadding
    opacity: root.departed ? 0.7 : 1

    PressableArea {
        id: press
        objectName: "departureRowPress"
        anchors.fill: parent
        radius: 0
        // The list clips at the row's edges and the next row covers its bottom: the ring goes
        // inside, 2 points in, as wide as everywhere else.
        ringOutset: -2
        enabled: root.hasFocusAction && (!root.departed || root.isInQuickPreviewMode)
        accessibleName: root.departure ? root.departure.routeName + " " + root.departure.placeText + ", "
                                         + root.departure.countdownAccessibleName : ""
        onClicked: root.focusRequested(root.departure)
    }

    Column {
        id: details
        x: root.hPadding
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 2 * root.hPadding - countdown.width - 8
        spacing: 0

        ScheduledDepartureDetailsInfoView {
            width: parent.width
            departure: root.departure
            isInQuickPreviewMode: root.isInQuickPreviewMode
            stopName: root.stopName
        }
        Row {
            objectName: "scheduleLine"
            visible: root.departure !== null && (root.departure.isEarly || root.departure.isDelayed)
            topPadding: 8
            spacing: 4
            OrvelIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: Images.member("Disruption.info")
                size: 10
                tint: root.scheduleColor
            }
            Text {
                text: root.departure ? root.departure.departingOnScheduleLabel : ""
                font: Theme.font(12, Font.Normal)
                color: root.scheduleColor
            }
        }
        Item {
            visible: root.departure !== null && root.departure.disruptionCount > 0
            width: alerts.width
            height: visible ? alerts.height + 8 : 0
            // A plain button: its label's own size, no face (the ring shows its focus).
            ChromeButton {
                id: alerts
                objectName: "departureAlertsButton"
                y: 8
                width: alertsRow.implicitWidth
                height: alertsRow.implicitHeight
                radius: 6
                enabled: !root.departed || root.isInQuickPreviewMode
                accessibleName: alertsText.text
                onClicked: root.departure.presentDisruptions()
                Row {
                    id: alertsRow
                    spacing: 4
                    OrvelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: Images.member("Disruption.alert")
                        size: 12
                        tint: Theme.colors.Disruption_orange
                        Accessible.ignored: true
                    }
                    Text {
                        id: alertsText
                        objectName: "departureAlertsLabel"
                        text: root.departure ? root.departure.alertsButtonText() : ""
                        font: Theme.font(12, Font.Bold)
                        color: Theme.colors.Disruption_orange
                    }
                }
            }
        }
    }

    // The countdown: "Now", minutes to go, a clock time, or departed.
    Column {
        id: countdown
        anchors.right: parent.right
        anchors.rightMargin: root.hPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        // Departed: the label colour whatever the schedule.
        readonly property color colour: root.departed ? Theme.colors.label : root.scheduleColor

        Accessible.role: Accessible.StaticText
        Accessible.name: root.departure ? root.departure.countdownAccessibleName : ""

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            Item { width: root.departed ? 0 : 10; height: 1 }
            Text {
                id: countdownTitle
                objectName: "countdownTitle"
                text: root.departure ? root.departure.departingInTimeTitle : ""
                font: root.departed ? Theme.font(16, Font.Medium)
                      : (root.departure && (root.departure.departingNow || root.departure.departingLater))
                        ? Theme.font(22, Font.Bold) : Theme.font(26, Font.Bold)
                color: countdown.colour
            }
            OrvelIcon {
                visible: !root.departed
                name: Images.member("POI.live_data")
                size: 10
                y: -2
                rotation: -40
                tint: Theme.colors.appTextColor
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text !== ""
            text: root.departure ? root.departure.departingInTimeSubtitle : ""
            font: Theme.font(16, Font.Normal)
            color: countdown.colour
        }
    }

    // A departed row: tinted; in quick-preview mode the tint reaches past the row's content (inside
    // its padding) 16 to each side, 4 above and 8 below, and still focuses the departure.
    Rectangle {
        objectName: "departedTint"
        visible: root.departed
        x: root.isInQuickPreviewMode ? root.hPadding - 16 : 0
        y: root.isInQuickPreviewMode ? root.vPadding - 4 : 0
        width: root.width + (root.isInQuickPreviewMode ? 32 - 2 * root.hPadding : 0)
        height: root.height + (root.isInQuickPreviewMode ? 12 - 2 * root.vPadding : 0)
        color: Qt.rgba(0, 0, 0, 0.1)
        MouseArea {
            anchors.fill: parent
            enabled: root.isInQuickPreviewMode && root.hasFocusAction
            onClicked: root.focusRequested(root.departure)
        }
    }
}
