import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// One planned trip in the planner's list: times, reference tag and duration; the trip chain with
// the outside-maps mark or the cycling distance; the condition badges and, for cycle-only trips,
// the climb and descent. 85 points high, 100 with badges. The whole row is one button.
ChromeButton {
    id: root

    required property JourneyListItem item
    // The reference tag's light grey (#AAAAAA): one value in both appearances, since the tag is a
    // faint reference that reads on the light and the dark list alike.
    readonly property color referenceTagGrey: "#aaaaaa"

    implicitWidth: 375
    height: root.item.rowHeight
    radius: 4
    accessibleName: root.item.timesAccessibilityLabel + ", " + root.item.duration

    Rectangle {
        anchors.fill: parent
        color: root.pressed || chainTap.pressed ? Qt.darker(Theme.colors.listViewBackground, 1.05)
                                                : "transparent"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.topMargin: 16
        anchors.rightMargin: 22
        spacing: 5

        // Times at the leading edge, duration at the trailing one, and the reference tag in
        // between: one third of the free width before it, two thirds after.
        Item {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            implicitHeight: Math.max(times.implicitHeight, duration.implicitHeight)
            readonly property real free: Math.max(0, width - times.implicitWidth - tag.implicitWidth
                                                     - duration.implicitWidth)
            Text {
                id: times
                anchors.verticalCenter: parent.verticalCenter
                text: root.item.timesText
                font: Theme.font(13, Font.Normal)
                color: Theme.colors.appTextColor
            }
            Text {
                id: tag
                objectName: "referenceTag"
                anchors.verticalCenter: parent.verticalCenter
                x: times.implicitWidth + parent.free / 3
                text: root.item.referenceTag
                font: Theme.font(12, Font.Normal)
                color: root.referenceTagGrey
            }
            Text {
                id: duration
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                text: root.item.duration
                font: Theme.font(15, Font.Bold)
                color: Theme.colors.appTextColor
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Defaults.spacing
            // A click on the chain opens the trip like a click anywhere on the row; a drag along
            // the chain only scrolls it.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                TapHandler {
                    id: chainTap
                    onTapped: root.clicked()
                }
                JourneyTripChainView {
                    anchors.fill: parent
                    pills: root.item.tripChain
                }
            }
            OrvelIcon {
                objectName: "externalLink"
                visible: root.item.showsExternalLink
                name: "icnExternalLink"
                size: 16
                tint: Theme.colors.appTextColor
            }
            Text {
                visible: !root.item.showsExternalLink && root.item.distanceText !== ""
                text: root.item.distanceText
                font: Theme.font(15, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            // The badges and the climb and descent stand on one bottom line.
            JourneyBadgeRow {
                Layout.alignment: Qt.AlignBottom
                badges: root.item.badges
            }
            Item { Layout.fillWidth: true }
            ElevationLine {
                Layout.alignment: Qt.AlignBottom
                visible: root.item.showsElevation
                ascentText: root.item.ascentText
                descentText: root.item.descentText
            }
        }
        Item { Layout.fillHeight: true }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.appTextColor
        opacity: 0.12
    }
}
