import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// The row of transport pills under the planner's header: all, public transport, cycle, drive and
// walk. The selection lives in the controller; a tap hands it the pill's mode.
Flickable {
    id: root

    required property JourneyPlannerController controller

    implicitHeight: 36 + 2 * 8
    contentWidth: row.width + 32
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Repeater {
            model: root.controller.pills
            delegate: ChromeButton {
                id: pill
                required property var modelData
                objectName: "pill_" + modelData.raw
                width: Math.max(60, face.implicitWidth + 20)
                height: 36
                radius: 18
                accessibleName: modelData.title
                Accessible.checkable: true
                Accessible.checked: pill.selected
                onClicked: root.controller.tapFilter(modelData.raw)

                readonly property bool selected: root.controller.activeFilters.indexOf(modelData.raw) >= 0
                readonly property color content: pill.selected ? Theme.colors.appSystemBackground
                                                                    : Theme.colors.appTextColor
                CardShadow {
                    anchors.fill: parent
                    radius: 18
                    layers: 3
                    spread: 4
                    color: Qt.rgba(Theme.colors.appTextColor.r, Theme.colors.appTextColor.g,
                                   Theme.colors.appTextColor.b, 0.15)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 18
                    color: pill.selected ? Theme.colors.appTextColor : Theme.colors.appSystemBackground
                    border.width: 1
                    border.color: color
                }
                Item {
                    id: face
                    anchors.centerIn: parent
                    implicitWidth: pill.modelData.icon !== "" ? icon.width : title.implicitWidth
                    implicitHeight: 20
                    width: implicitWidth
                    height: implicitHeight
                    OrvelIcon {
                        id: icon
                        visible: pill.modelData.icon !== ""
                        anchors.centerIn: parent
                        name: pill.modelData.icon
                        size: 20
                        tint: pill.content
                    }
                    Text {
                        id: title
                        visible: pill.modelData.icon === ""
                        anchors.centerIn: parent
                        text: pill.modelData.title
                        font: Theme.font(15, Font.DemiBold)
                        color: pill.content
                    }
                }
            }
        }
    }
    SidewaysWheel { parent: root; flickable: root } // a vertical wheel turn scrolls the row too
}
