import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The arrival sheet: "You have arrived", the destination's name, its address when it says more,
// and Done.
Rectangle {
    id: root

    required property TurnByTurnNavigationStore store

    signal doneTapped()

    objectName: "tbtArrivedSheet"
    implicitHeight: column.implicitHeight + 48
    radius: 20
    color: Theme.colors.appSystemBackground
    focus: true
    Keys.onEscapePressed: root.doneTapped()

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 8
        Text {
            text: GuidanceText.text("turnbyturn_arrived")
            font: Theme.font(24, Font.Bold)
            color: Theme.colors.appTextColor
        }
        Text {
            objectName: "tbtArrivedName"
            Layout.fillWidth: true
            text: root.store.destinationName
            wrapMode: Text.WordWrap
            font: Theme.font(17, Font.DemiBold)
            color: Theme.colors.appTextColor
        }
        Text {
            objectName: "tbtArrivedAddress"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.store.destinationAddress
            wrapMode: Text.WordWrap
            font: Theme.font(15, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        GuidanceButton {
            objectName: "tbtArrivedDone"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: GuidanceText.text("shared_done").toUpperCase()
            color: Theme.colors.highlightLinkColor
            textColor: "white"
            onClicked: root.doneTapped()
        }
    }
}
