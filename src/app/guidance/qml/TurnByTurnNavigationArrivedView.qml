import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The arrival sheet docked at the bottom: the destination sign, "You have arrived", a divider,
// the destination's name and, when it says more, its address (each at most two lines), and Done.
Rectangle {
    id: root

    required property TurnByTurnNavigationStore store

    signal doneTapped()

    objectName: "tbtArrivedSheet"
    implicitHeight: column.implicitHeight
    radius: 20
    color: Theme.colors.appSystemBackground
    // The sheet takes the keyboard as it shows. Done is its one control: Escape, Enter and Return
    // press it, as they press the default button of an alert.
    focus: true
    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()
    Keys.onEscapePressed: root.doneTapped()
    Keys.onReturnPressed: root.doneTapped()
    Keys.onEnterPressed: root.doneTapped()

    PointerStop {}

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 8
        OrvelIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            size: 24
            name: Images.member("Journey.to_icon")
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: Strings.text("turnbyturn_arrived")
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.font(20, Font.DemiBold)
            color: Theme.colors.appTextColor
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 2
            height: 1
            color: Theme.colors.secondaryAppTextColor
            opacity: 0.25
        }
        Text {
            objectName: "tbtArrivedName"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: root.store.destinationName
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.font(17, Font.DemiBold)
            color: Theme.colors.appTextColor
        }
        Text {
            objectName: "tbtArrivedAddress"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: root.store.destinationAddress
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.font(17, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        GuidanceButton {
            objectName: "tbtArrivedDone"
            Layout.fillWidth: true
            Layout.margins: 16
            text: Strings.text("shared_done").toUpperCase()
            color: Theme.colors.appTextColor
            textColor: Theme.colors.appSystemBackground
            onClicked: root.doneTapped()
        }
        Item { Layout.preferredHeight: 32 - 16 }
    }
}
