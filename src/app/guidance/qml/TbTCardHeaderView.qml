import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The trip card's header: time left in large type, then distance left and the arrival clock
// ("850m • 10:45am"), and the End button when an end action is offered. A draggable header lays
// its grab bar over the top of the row, which keeps its 20 points above the texts either way.
Item {
    id: root

    required property TurnByTurnNavigationStore store
    property bool hasEndAction: true
    property bool isDraggable: false

    signal endTapped()
    // Return or Space on the grab bar: the card opens or closes.
    signal grabBarActivated()

    implicitHeight: row.anchors.topMargin + row.height

    Rectangle {
        id: grab
        objectName: "tbtGrabBar"
        visible: root.isDraggable
        // Over the row, and first of the header's controls for Tab.
        z: 1
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16
        width: 36; height: 5; radius: 2.5
        color: Theme.colors.secondaryAppTextColor
        opacity: 0.4
        activeFocusOnTab: visible
        Accessible.role: Accessible.Button
        Accessible.name: Strings.text("accessibility_trip_steps")
        Keys.onReturnPressed: root.grabBarActivated()
        Keys.onSpacePressed: root.grabBarActivated()
        FocusRing {
            anchors.fill: parent
            anchors.margins: -4
            visible: grab.activeFocus && Theme.keyboardFocusVisible
            radius: 6
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 88
        spacing: 10
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                objectName: "tbtRemainTime"
                text: root.store.remainTime
                font: Theme.font(24, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
            Text {
                objectName: "tbtRemainLine"
                text: root.store.remainDistance + root.store.remainDistanceLbl + " \u2022 "
                      + root.store.arrivalTime
                font: Theme.font(18, Font.Medium)
                color: Theme.colors.appTextColor
            }
        }
        // Pushes the End button to the right edge, however short the texts.
        Item { Layout.fillWidth: true }
        GuidanceButton {
            objectName: "tbtEndButton"
            visible: root.hasEndAction
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 88
            Layout.preferredHeight: 44
            text: Strings.text("turnbyturn_end").toUpperCase()
            color: Theme.colors.red
            textColor: "white"
            onClicked: root.endTapped()
        }
    }
}
