import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The trip card at the bottom of the guidance screen: the header, then the steps still ahead.
Rectangle {
    id: root

    required property TurnByTurnNavigationStore store

    signal endTapped()

    objectName: "tbtBottomCard"
    radius: 20
    color: Theme.colors.appSystemBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        spacing: 4
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 36; height: 5; radius: 2.5
            color: Theme.colors.secondaryAppTextColor
            opacity: 0.4
        }
        TbTCardHeaderView {
            Layout.fillWidth: true
            store: root.store
            onEndTapped: root.endTapped()
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.secondaryAppTextColor; opacity: 0.2 }
        ListView {
            objectName: "tbtStepList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.store.remainingSteps
            delegate: Text {
                required property string modelData
                required property int index
                width: ListView.view.width
                leftPadding: 20
                rightPadding: 20
                topPadding: 8
                bottomPadding: 8
                text: modelData
                wrapMode: Text.WordWrap
                font: Theme.font(15, index === 0 ? Font.DemiBold : Font.Normal)
                color: index === 0 ? Theme.colors.appTextColor : Theme.colors.secondaryAppTextColor
            }
        }
    }
}
