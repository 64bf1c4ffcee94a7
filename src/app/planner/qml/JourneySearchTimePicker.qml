import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// The time sheet at the bottom of the planner: Now, depart-at or arrive-by, Done, and the day and
// time of the journey. It edits a working copy taken from the store when it opens; only Done
// writes it back (and closes the sheet). Escape closes it and drops the working copy.
Item {
    id: root

    required property JourneySearchStore store
    property real bottomInset: 0

    signal closed()

    JourneyTimePickerState {
        id: pickerState
        store: root.store
    }

    Keys.onEscapePressed: event => { root.cancel(); event.accepted = true; }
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
        if (meridiem.visible)
            order.push(meridiem);
        const usable = order.filter(item => item.enabled);
        const at = usable.findIndex(item => item.activeFocus);
        usable[(at + step + usable.length) % usable.length].forceActiveFocus(Qt.TabFocusReason);
    }

    // The clock of the traveller's locale: 12-hour with am and pm when its time format has a
    // day-half marker, else 24-hour.
    readonly property bool twelveHour: /a/i.test(Qt.locale().timeFormat(Locale.ShortFormat))
    readonly property bool afternoon: pickerState.hour >= 12

    function twoDigits(value) {
        return (value < 10 ? "0" : "") + value;
    }

    // An hour or minute box in the sheet's colours, light or dark.
    component ClockBox: SpinBox {
        Keys.onTabPressed: event => root.tabKey(event, 1)
        Keys.onBacktabPressed: event => root.tabKey(event, -1)
        // The field inside leaves Tab to the box, which keeps it within the sheet. The minus and
        // plus buttons are narrowed from the style's 40 to 32, so the field between them holds two
        // digits and the caret: with less room a focused field scrolls its first digit under the
        // box's edge. The box keeps its width, so the row still fits a narrow window.
        Component.onCompleted: {
            contentItem.activeFocusOnTab = false;
            up.indicator.implicitWidth = 32;
            down.indicator.implicitWidth = 32;
        }
        Layout.preferredWidth: 104
        editable: true
        font: Theme.font(17, Font.Normal)
        palette.base: Theme.colors.appSystemBackground
        palette.text: Theme.colors.appTextColor
        palette.button: Theme.colors.listViewBackground
        palette.buttonText: Theme.colors.appTextColor
        palette.mid: Qt.darker(Theme.colors.listViewBackground, 1.2)
        palette.dark: Theme.colors.secondaryAppTextColor
        palette.highlight: Theme.colors.highlightLinkColor
        palette.highlightedText: Theme.colors.appSystemBackground
    }

    function done() {
        pickerState.done();
        root.closed();
    }

    // Closes without writing anything back.
    function cancel() {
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

            // The divider, with the default padding below it.
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.appTextColor; opacity: 0.12 }

            RowLayout {
                objectName: "timeControlRow"
                Layout.fillWidth: true
                Layout.leftMargin: Defaults.padding
                Layout.rightMargin: Defaults.padding
                Layout.topMargin: Defaults.padding
                spacing: 0

                SheetTextButton {
                    id: nowButton
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "nowButton"
                    text: Strings.capitalized("shared_now")
                    enabled: pickerState.nowEnabled
                    onClicked: pickerState.tapNow()
                }
                Row {
                    Layout.fillWidth: true
                    Layout.leftMargin: Defaults.padding
                    Layout.rightMargin: Defaults.padding
                    Repeater {
                        id: segments
                        model: pickerState.segments
                        delegate: ChromeButton {
                            id: segment
                            Keys.onTabPressed: event => root.tabKey(event, 1)
                            Keys.onBacktabPressed: event => root.tabKey(event, -1)
                            required property var modelData
                            readonly property bool chosen: pickerState.dateSelectionType === modelData.type
                            objectName: modelData.type === DateSelectionType.DateSelectionType.departAt
                                        ? "departAtSegment" : "arriveBySegment"
                            width: parent.width / 2
                            height: 32
                            radius: 8
                            accessibleName: modelData.title
                            Accessible.checkable: true
                            Accessible.checked: segment.chosen
                            onClicked: pickerState.dateSelectionType = modelData.type
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: segment.chosen ? Theme.colors.appSystemBackground
                                                      : Theme.colors.searchbarBackground
                                border.width: 1
                                border.color: Theme.colors.searchbarBackground
                            }
                            Text {
                                objectName: "segmentTitle"
                                anchors.centerIn: parent
                                text: segment.modelData.title
                                font: Theme.font(16, Font.Normal)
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
                    text: Strings.capitalized("shared_done")
                    onClicked: root.done()
                }
            }

            RowLayout {
                objectName: "dateControl"
                Layout.alignment: Qt.AlignHCenter
                spacing: 6

                SheetTextButton {
                    id: previousDay
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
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
                // The boxes count hours and minutes across the allowed days, so a step past
                // midnight or past the full hour carries into the day or the hour; a typed value
                // stays on the shown day (and hour).
                ClockBox {
                    id: hourBox
                    objectName: "hourBox"
                    from: 0
                    to: pickerState.lastHourIndex
                    value: pickerState.hourIndex
                    onValueModified: pickerState.setHourIndex(value)
                    textFromValue: (value, locale) => root.twelveHour ? String(value % 12 || 12)
                                                                      : root.twoDigits(value % 24)
                    valueFromText: (text, locale) => {
                        const typed = parseInt(text, 10);
                        if (isNaN(typed))
                            return value;
                        const hour = root.twelveHour ? typed % 12 + (root.afternoon ? 12 : 0) : typed;
                        return hour >= 0 && hour < 24 ? value - value % 24 + hour : value;
                    }
                    Accessible.name: Strings.text("accessibility_hour")
                }
                Text { text: ":"; font: Theme.font(17, Font.Normal); color: Theme.colors.appTextColor }
                ClockBox {
                    id: minuteBox
                    objectName: "minuteBox"
                    from: 0
                    to: pickerState.lastMinuteIndex
                    value: pickerState.minuteIndex
                    onValueModified: pickerState.setMinuteIndex(value)
                    textFromValue: (value, locale) => root.twoDigits(value % 60)
                    valueFromText: (text, locale) => {
                        const typed = parseInt(text, 10);
                        return !isNaN(typed) && typed >= 0 && typed < 60 ? value - value % 60 + typed : value;
                    }
                    Accessible.name: Strings.text("accessibility_minute")
                }
                // With a 12-hour clock: the half of the day, turned over by a press.
                SheetTextButton {
                    id: meridiem
                    visible: root.twelveHour
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    text: root.afternoon ? "pm" : "am"
                    onClicked: pickerState.setHour((pickerState.hour + 12) % 24)
                }
            }
        }
    }
}
