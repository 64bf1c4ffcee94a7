import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The trip card's header: time left in large type, then distance left and the arrival clock
// ("850m • 10:45am"), and the End button when an end action is offered.
Item {
    id: root

    required property TurnByTurnNavigationStore store
    property bool hasEndAction: true

    signal endTapped()

    implicitHeight: 88

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 20
        anchors.leftMargin: 16
        anchors.rightMargin: 16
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
