import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// The time sheet at the bottom of the planner: Now, depart-at or arrive-by, Done, and the day and
// time of the journey. It edits a working copy taken from the store when it opens; only Done
// writes it back (and closes the sheet).
Item {
    id: root

    required property JourneySearchStore store
    property real bottomInset: 0

    signal closed()

    JourneyTimePickerState {
        id: pickerState
        store: root.store
    }

    Keys.onEscapePressed: event => { root.done(); event.accepted = true; }
    // While the sheet is open, Tab and Shift+Tab go round its own controls only.
    Keys.onTabPressed: event => root.tabKey(event, 1)
    Keys.onBacktabPressed: event => root.tabKey(event, -1)

    // Each control takes Tab itself (a focused control would otherwise follow the window's chain).
    function tabKey(event, step) {
        root.moveFocus(step);
        event.accepted = true;
    }

    function moveFocus(step) {
        const order = [nowButton];
        for (let i = 0; i < segments.count; ++i)
            order.push(segments.itemAt(i));
        order.push(doneButton, previousDay, nextDay, hourBox, minuteBox);
        const usable = order.filter(item => item.enabled);
        const at = usable.findIndex(item => item.activeFocus);
        usable[(at + step + usable.length) % usable.length].forceActiveFocus(Qt.TabFocusReason);
    }

    function done() {
        pickerState.done();
        root.closed();
    }

    Rectangle {
        id: sheet
        objectName: "timeSheet"
        anchors.bottom: parent.bottom
        width: parent.width
        height: body.implicitHeight + Math.max(root.bottomInset, 16)
        color: Theme.colors.appSystemBackground

        MouseArea { anchors.fill: parent } // the sheet takes its own clicks

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 4

            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.appTextColor; opacity: 0.12 }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                spacing: 0

                SheetTextButton {
                    id: nowButton
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "nowButton"
                    text: PlannerText.capitalized("shared_now")
                    enabled: pickerState.nowEnabled
                    onClicked: pickerState.tapNow()
                }
                Row {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    objectName: "segments"
                    Repeater {
                        id: segments
                        model: pickerState.segmentTitles
                        delegate: ChromeButton {
                            id: segment
                            Keys.onTabPressed: event => root.tabKey(event, 1)
                            Keys.onBacktabPressed: event => root.tabKey(event, -1)
                            required property string modelData
                            required property int index
                            objectName: index === 0 ? "departAtSegment" : "arriveBySegment"
                            width: parent.width / 2
                            height: 32
                            radius: 8
                            accessibleName: modelData
                            Accessible.checkable: true
                            Accessible.checked: pickerState.dateSelectionType === index
                            onClicked: pickerState.dateSelectionType = index
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: pickerState.dateSelectionType === segment.index ? Theme.colors.appSystemBackground
                                                                                  : Theme.colors.searchbarBackground
                                border.width: 1
                                border.color: Theme.colors.searchbarBackground
                            }
                            Text {
                                anchors.centerIn: parent
                                text: segment.modelData
                                font: Theme.font(16, pickerState.dateSelectionType === segment.index ? Font.DemiBold : Font.Normal)
                                color: Theme.colors.appTextColor
                            }
                        }
                    }
                }
                SheetTextButton {
                    id: doneButton
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "doneButton"
                    text: PlannerText.capitalized("shared_done")
                    onClicked: root.done()
                }
            }

            RowLayout {
                objectName: "dateRow"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                spacing: 6

                SheetTextButton {
                    id: previousDay
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "previousDay"
                    text: "‹"
                    enabled: pickerState.canGoBackADay
                    onClicked: pickerState.shiftDays(-1)
                }
                Text {
                    objectName: "dayText"
                    Layout.preferredWidth: 96
                    horizontalAlignment: Text.AlignHCenter
                    text: pickerState.dayText
                    font: Theme.font(17, Font.Normal)
                    color: Theme.colors.appTextColor
                }
                SheetTextButton {
                    id: nextDay
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "nextDay"
                    text: "›"
                    enabled: pickerState.canGoForwardADay
                    onClicked: pickerState.shiftDays(1)
                }
                SpinBox {
                    id: hourBox
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "hourBox"
                    // The field inside leaves Tab to the box, which keeps it within the sheet.
                    Component.onCompleted: contentItem.activeFocusOnTab = false
                    Layout.preferredWidth: 104
                    from: 0
                    to: 23
                    value: pickerState.hour
                    editable: true
                    wrap: true
                    font: Theme.font(17, Font.Normal)
                    onValueModified: pickerState.setHour(value)
                    textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
                    Accessible.name: "hour"
                }
                Text { text: ":"; font: Theme.font(17, Font.Normal); color: Theme.colors.appTextColor }
                SpinBox {
                    id: minuteBox
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "minuteBox"
                    // The field inside leaves Tab to the box, which keeps it within the sheet.
                    Component.onCompleted: contentItem.activeFocusOnTab = false
                    Layout.preferredWidth: 104
                    from: 0
                    to: 59
                    value: pickerState.minute
                    editable: true
                    wrap: true
                    font: Theme.font(17, Font.Normal)
                    onValueModified: pickerState.setMinute(value)
                    textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
                    Accessible.name: "minute"
                }
            }
            Item { Layout.preferredHeight: 8 }
        }
    }
}
