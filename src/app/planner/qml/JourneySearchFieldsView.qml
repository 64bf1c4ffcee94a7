import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// The two ends of the trip in one rounded box with the swap button on its edge, and under it the
// time row that opens the time sheet.
Column {
    id: root

    // Absent for the moment the planner slides away after its store was let go.
    required property JourneySearchStore store
    required property JourneyPlannerController controller
    // The swap icon turns half a turn per swap.
    property bool isSwapped: false

    signal timeRowTapped()

    // Gives the keyboard back to the time row (its sheet closed).
    function focusTimeRow() { timeRow.forceActiveFocus(Qt.OtherFocusReason); }
    // Gives the keyboard back to the field of one end (its place search closed).
    function focusEnd(end) {
        (end === JourneySearchStore.SearchResultFor.from ? fromField : toField).forceActiveFocus(Qt.OtherFocusReason);
    }

    spacing: 0

    RowLayout {
        objectName: "fieldsRow"
        width: parent.width
        spacing: 0

        Column {
            Layout.leftMargin: Defaults.padding
            Layout.preferredHeight: 80
            Layout.alignment: Qt.AlignVCenter
            Accessible.ignored: true
            spacing: (80 - 3 * 16) / 2
            OrvelIcon { name: "Journey_From_Icon"; size: 16; tint: Theme.colors.appTextColor }
            OrvelIcon {
                name: Images.member("Journey.down_arrow_icon")
                size: 16
                tint: Theme.colors.appTextColor
            }
            OrvelIcon { name: Images.member("Journey.to_icon"); size: 16 }
        }

        // The box, with the default padding on both sides (and the row's 4 on the trailing one).
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: Defaults.padding
            Layout.rightMargin: Defaults.padding + 4
            implicitHeight: box.implicitHeight

            Rectangle {
                id: box
                objectName: "fieldsBox"
                anchors.left: parent.left
                anchors.right: parent.right
                implicitHeight: fields.implicitHeight
                radius: 8
                color: Theme.colors.searchbarBackground

                Column {
                    id: fields
                    width: parent.width
                    JourneySearchTextField {
                        id: fromField
                        objectName: "fromField"
                        width: parent.width
                        label: Strings.capitalized("shared_from") + ": "
                        place: root.store ? root.store.fromName : ""
                        hasPlace: root.store ? root.store.hasFromDestination : false
                        onClicked: root.store.presentSearch(JourneySearchStore.SearchResultFor.from)
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.colors.appTextColor
                        opacity: 0.12
                    }
                    JourneySearchTextField {
                        id: toField
                        width: parent.width
                        label: Strings.capitalized("shared_to") + ": "
                        place: root.store ? root.store.toName : ""
                        hasPlace: root.store ? root.store.hasToDestination : false
                        onClicked: root.store.presentSearch(JourneySearchStore.SearchResultFor.to)
                    }
                }
            }
            ChromeButton {
                objectName: "swapButton"
                width: 44
                height: 44
                anchors.verticalCenter: box.verticalCenter
                x: box.width - width / 2
                // The touch area reaches 2 points past the window's edge in a narrow window: the
                // ring hugs the 30-point face instead, and stays inside.
                focusRingInset: 7
                accessibleName: Strings.text("accessibility_swap_from_to")
                onClicked: {
                    root.controller.swapEnds();
                    root.isSwapped = !root.isSwapped;
                    root.controller.logSwapTapped();
                }
                Rectangle {
                    objectName: "swapFace"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 15
                    color: Theme.colors.appSystemBackground
                    OrvelIcon {
                        anchors.centerIn: parent
                        width: 13
                        height: 12
                        name: Images.member("Journey.swap_icon")
                        tint: Theme.colors.appTextColor
                        rotation: root.isSwapped ? 180 : 0
                        Behavior on rotation {
                            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                        }
                    }
                }
            }
        }
    }

    // The fields row's 8 under it: the icons stand level with the box's middle.
    Item { width: 1; height: 8 }

    // The time row: the default padding on both sides, 8 above and below its icon and text.
    ChromeButton {
        id: timeRow
        objectName: "timeRow"
        x: Defaults.padding
        width: parent.width - 2 * Defaults.padding
        height: Math.max(12, timeText.implicitHeight) + 2 * 8
        radius: 6
        accessibleName: timeText.text
        onClicked: {
            root.timeRowTapped();
            root.controller.timeRowTapped();
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 3
            spacing: 8
            OrvelIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: Images.member("Journey.clock")
                size: 12
                tint: Theme.dark ? "white" : Theme.colors.highlightLinkColor
            }
            Text {
                id: timeText
                objectName: "timeText"
                text: root.controller.timeRowText
                font: Theme.font(13, Font.Normal)
                color: Theme.colors.highlightLinkColor
            }
        }
    }
}
