import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking

// The parking time picker's place over the map: the whole slot (the map beside the card column
// too) dimmed behind a bottom sheet in the card column with the now button, the arriving /
// leaving switch, the done button and the date being edited (day, hour and minute, with the half
// of the day on a 12-hour clock, each stepped with its arrows, the wheel or the Up and Down keys).
// The working copy lives in `state` as long as the sheet; done writes it into the window.
Item {
    id: root
    objectName: "parkingTimePicker"

    // The working copy, made when the picker opens.
    property ParkingSearchTimePickerState state: null
    // The window that done writes.
    property ParkingTimeStore window: null

    // The side being edited, a ParkingDateTimeSelectionType; without a working copy the sheet
    // keeps it.
    readonly property int selection: state ? state.tmpDateSelectionType : localSelection
    property int localSelection: ParkingDateTimeSelectionType.ParkingDateTimeSelectionType.arriving
    // The width of the card column the sheet lies in, from the slot's leading edge.
    property real cardWidth: width
    // How far down the sheet is while it comes or goes; the backdrop fades with it.
    property real slideOffset: 0

    signal done()

    onStateChanged: if (state) state.window = root.window
    onWindowChanged: if (state) state.window = root.window

    function finish() {
        if (root.state)
            root.state.done();
        root.done();
    }

    Rectangle {
        objectName: "timePickerBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.5 * (root.height > 0 ? 1 - Math.min(1, root.slideOffset / root.height) : 1)
        PointerStop {}
    }
    // The panel: a plain surface at the bottom of the card column, as high as what it holds, its
    // top edge the divider.
    Rectangle {
        id: sheet
        objectName: "parkingTimePanel"
        transform: Translate { y: root.slideOffset }
        anchors.bottom: parent.bottom
        width: root.cardWidth
        height: panel.implicitHeight
        color: Theme.colors.appSystemBackground
        PointerStop {}

        ColumnLayout {
            id: panel
            width: parent.width
            spacing: 4

            DividerLine {
                objectName: "parkingTimeDivider"
                Layout.fillWidth: true
                Layout.bottomMargin: Defaults.padding
            }

            RowLayout {
                objectName: "parkingTimeRow"
                Layout.fillWidth: true
                Layout.leftMargin: Defaults.padding
                Layout.rightMargin: Defaults.padding
                spacing: 0

                ChromeButton {
                    objectName: "parkingTimeNow"
                    Layout.preferredWidth: nowText.implicitWidth + 16
                    Layout.preferredHeight: 32
                    radius: 8
                    accessibleName: nowText.text
                    onClicked: if (root.state) root.state.now()
                    Text {
                        id: nowText
                        anchors.centerIn: parent
                        text: Strings.capitalized("shared_now")
                        font: Theme.font(15, Font.Normal)
                        color: Theme.colors.modelActionColor
                    }
                }
                // The side being edited: two segments sharing the room between the buttons.
                Item {
                    objectName: "parkingTimeSides"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    Layout.leftMargin: Defaults.padding
                    Layout.rightMargin: Defaults.padding
                    Repeater {
                        model: [
                            {key: "time_picker_arriving",
                             side: ParkingDateTimeSelectionType.ParkingDateTimeSelectionType.arriving},
                            {key: "time_picker_leaving",
                             side: ParkingDateTimeSelectionType.ParkingDateTimeSelectionType.leaving}
                        ]
                        ChromeButton {
                            required property var modelData
                            required property int index
                            readonly property bool selected: root.selection === modelData.side
                            objectName: "selection_" + index
                            x: index * width
                            width: parent.width / 2
                            height: 32
                            radius: 8
                            accessibleName: Strings.text(modelData.key)
                            Accessible.checkable: true
                            Accessible.checked: selected
                            onClicked: {
                                if (root.state)
                                    root.state.selectSide(modelData.side);
                                else
                                    root.localSelection = modelData.side;
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: parent.selected ? Theme.colors.appSystemBackground
                                                       : Theme.colors.searchbarBackground
                                border.width: parent.selected ? 1 : 0
                                border.color: Theme.colors.searchbarBackground
                            }
                            Text {
                                objectName: "selectionText"
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width - 8)
                                elide: Text.ElideRight
                                text: Strings.text(parent.modelData.key)
                                font: Theme.font(16, Font.Normal)
                                color: Theme.colors.appTextColor
                            }
                        }
                    }
                }
                ChromeButton {
                    objectName: "doneButton"
                    Layout.preferredWidth: doneText.implicitWidth + 16
                    Layout.preferredHeight: 32
                    radius: 8
                    accessibleName: doneText.text
                    onClicked: root.finish()
                    Text {
                        id: doneText
                        anchors.centerIn: parent
                        text: Strings.capitalized("shared_done")
                        font: Theme.font(15, Font.Normal)
                        color: Theme.colors.modelActionColor
                    }
                }
            }

            // The date being edited, the default padding under it.
            Row {
                objectName: "parkingTimeDate"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Defaults.padding
                spacing: 12
                ParkingTimeStepper {
                    objectName: "parkingTimeDay"
                    width: 150
                    text: root.state ? root.state.pickerDayText : ""
                    label: "day"
                    onStepped: steps => root.state && root.state.stepPickerDate(steps, 0, 0)
                }
                ParkingTimeStepper {
                    objectName: "parkingTimeHour"
                    width: 64
                    text: root.state ? root.state.pickerHourText : ""
                    label: "hour"
                    onStepped: steps => root.state && root.state.stepPickerDate(0, steps, 0)
                }
                ParkingTimeStepper {
                    objectName: "parkingTimeMinute"
                    width: 64
                    text: root.state ? root.state.pickerMinuteText : ""
                    label: "minute"
                    onStepped: steps => root.state && root.state.stepPickerDate(0, 0, steps)
                }
                // On a 12-hour clock: the half of the day; up moves the time 12 hours on, down 12 back.
                ParkingTimeStepper {
                    objectName: "parkingTimeMeridiem"
                    visible: root.state !== null && root.state.twelveHour
                    width: 64
                    text: root.state ? root.state.pickerMeridiemText : ""
                    label: "am pm"
                    onStepped: steps => root.state && root.state.stepPickerDate(0, steps > 0 ? 12 : -12, 0)
                }
            }
        }
    }
}
