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

    implicitHeight: 72

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "tbtRemainTime"
                text: root.store.remainTime
                font: Theme.font(24, Font.Bold)
                color: Theme.colors.appTextColor
            }
            Text {
                objectName: "tbtRemainLine"
                text: root.store.remainDistance + root.store.remainDistanceLbl + " \u2022 " + root.store.arrivalTime
                font: Theme.font(15, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
            }
        }
        GuidanceButton {
            objectName: "tbtEndButton"
            visible: root.hasEndAction
            text: GuidanceText.text("turnbyturn_end").toUpperCase()
            color: "#d93b30"
            textColor: "white"
            onClicked: root.endTapped()
        }
    }
}
