import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The instruction banner at the top of the guidance screen: the manoeuvre's arrow, the instruction
// and, while it is ahead, the step's distance; the waiting art and "rerouting" while a new route
// is being found. Without a current step only the bar shows.
Item {
    id: root

    required property TurnByTurnNavigationStore store
    readonly property bool showWaitingForReroute: root.store.isWaitingForReroute
    readonly property color textColor: (Theme.dark, Theme.color("TurnByTurn.topOverlayText"))

    implicitHeight: 110

    Rectangle {
        id: topBar
        objectName: "tbtTopBar"
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        radius: 9
        color: (Theme.dark, Theme.color("TurnByTurn.topOverlayBackground"))
        PointerStop {}
    }

    RowLayout {
        objectName: "tbtBannerContent"
        anchors.fill: parent
        // 20 in from the banner's edges, 10 inside its bar.
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 5
        visible: root.store.hasStep

        OrvelIcon {
            objectName: "tbtManoeuvre"
            Layout.preferredWidth: 60
            Layout.preferredHeight: 60
            size: 60
            name: root.showWaitingForReroute
                  ? Images.member("TbTNavigation.icn_waiting")
                  : Images.manoeuvreIcon(root.store.instructionAction, root.store.instructionTransportType)
            tint: root.textColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Defaults.spacing
            SpacedText {
                objectName: "tbtInstruction"
                Layout.fillWidth: true
                Layout.maximumHeight: 60
                leftPadding: 5
                topPadding: 5
                text: root.showWaitingForReroute ? Strings.text("rerouting") : root.store.instruction
                textFormat: Text.PlainText
                font: Theme.font(28, Font.DemiBold)
                color: root.textColor
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                // A fitted instruction that needs less than its box sits in the box's middle,
                // level with the arrow, rather than at its top.
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                // An instruction too long for two lines at 28 keeps two lines at a smaller size
                // (never below half) instead of shrinking to one tiny line.
                lineSpacing: 5
                fontSizeMode: Text.Fit
                minimumPixelSize: 14
            }
            SpacedText {
                objectName: "tbtDistance"
                leftPadding: 5
                visible: !root.showWaitingForReroute && text !== ""
                text: root.store.instructionDistance
                font: Theme.font(18, Font.Medium)
                color: root.textColor
                lineSpacing: 5
            }
        }
    }
}
