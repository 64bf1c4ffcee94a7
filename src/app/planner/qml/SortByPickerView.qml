import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// The sort sheet: a dimmed backdrop, a bar with Cancel, the title and Apply, and the offered sort
// orders. It works on a pending choice made when it opens; Apply reports it, Cancel and the
// backdrop report nothing. The host closes the sheet.
Item {
    id: root

    // [{value, title}] in display order.
    required property var sortItems
    required property int currentSelectedItem
    property int pendingItem: currentSelectedItem

    signal cancelBtnClick()
    signal applyBtnClick(int sortType)

    Keys.onEscapePressed: event => { root.cancelBtnClick(); event.accepted = true; }
    // While the sheet is open, Tab and Shift+Tab go round its own controls only.
    Keys.onTabPressed: event => root.tabKey(event, 1)
    Keys.onBacktabPressed: event => root.tabKey(event, -1)

    // Each control takes Tab itself (a focused control would otherwise follow the window's chain).
    function tabKey(event, step) {
        root.moveFocus(step);
        event.accepted = true;
    }

    function moveFocus(step) {
        const order = [cancelButton];
        for (let i = 0; i < options.count; ++i)
            order.push(options.itemAt(i));
        order.push(applyButton);
        const at = order.findIndex(item => item.activeFocus);
        order[(at + step + order.length) % order.length].forceActiveFocus(Qt.TabFocusReason);
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Qt.rgba(0, 0, 0, 0.3)
            MouseArea { anchors.fill: parent; onClicked: root.cancelBtnClick() }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            color: Theme.colors.appSystemBackground
            MouseArea { anchors.fill: parent } // the bar swallows taps outside its buttons
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                SheetTextButton {
                    id: cancelButton
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "sortCancel"
                    text: Strings.text("btn_cancel")
                    color: Theme.colors.Map_Search_SortBy
                    onClicked: root.cancelBtnClick()
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "sortTitle"
                    text: Strings.text("sort_by")
                    font: Theme.font(15, Font.Medium)
                    color: Theme.colors.appTextColor
                }
                Item { Layout.fillWidth: true }
                SheetTextButton {
                    id: applyButton
                    Keys.onTabPressed: event => root.tabKey(event, 1)
                    Keys.onBacktabPressed: event => root.tabKey(event, -1)
                    objectName: "sortApply"
                    text: Strings.text("btn_apply")
                    weight: Font.Medium
                    color: Theme.colors.Map_Search_SortBy
                    onClicked: root.applyBtnClick(root.pendingItem)
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.appTextColor; opacity: 0.12 }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            color: Theme.colors.appSystemBackground
            Column {
                anchors.centerIn: parent
                width: parent.width
                Repeater {
                    id: options
                    model: root.sortItems
                    delegate: ChromeButton {
                        id: option
                        Keys.onTabPressed: event => root.tabKey(event, 1)
                        Keys.onBacktabPressed: event => root.tabKey(event, -1)
                        required property var modelData
                        objectName: "sortOption_" + modelData.value
                        width: parent.width
                        height: 40
                        radius: 4
                        accessibleName: modelData.title
                        Accessible.checkable: true
                        Accessible.checked: root.pendingItem === modelData.value
                        onClicked: root.pendingItem = modelData.value
                        Keys.onUpPressed: root.moveFocus(-1)
                        Keys.onDownPressed: root.moveFocus(1)
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.colors.searchbarBackground
                            visible: root.pendingItem === option.modelData.value
                        }
                        Text {
                            anchors.centerIn: parent
                            text: option.modelData.title
                            font: Theme.font(15, Font.Normal)
                            color: Theme.colors.appTextColor
                        }
                    }
                }
            }
        }
    }
}
