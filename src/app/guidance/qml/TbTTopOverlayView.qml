import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The instruction banner at the top of the guidance screen: the next manoeuvre and how far it is,
// or the waiting state while a new route is being found.
Rectangle {
    id: root

    required property TurnByTurnNavigationStore store

    objectName: "tbtTopBanner"
    implicitHeight: 96
    radius: 16
    color: Theme.dark ? "#1f3a5c" : "#1e6fd9"

    function glyph(action) {
        switch (action) {
        case "left": case "hardLeft": return "\u2190";
        case "slightlyLeft": return "\u2196";
        case "right": case "hardRight": return "\u2192";
        case "slightlyRight": return "\u2197";
        case "uturnLeft": case "uturnRight": return "\u21BA";
        case "finish": return "\u2691";
        case "roundabout": return "\u27F3";
        default: return "\u2191";
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        visible: !root.store.isWaitingForReroute

        Text {
            objectName: "tbtManoeuvre"
            text: root.glyph(root.store.instructionAction)
            font: Theme.font(40, Font.Bold)
            color: "white"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "tbtDistance"
                text: root.store.instructionDistance
                visible: text !== ""
                font: Theme.font(24, Font.Bold)
                color: "white"
            }
            Text {
                objectName: "tbtInstruction"
                Layout.fillWidth: true
                text: root.store.instruction
                font: Theme.font(17, Font.DemiBold)
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }
        }
    }
    RowLayout {
        anchors.centerIn: parent
        spacing: 12
        visible: root.store.isWaitingForReroute
        BusyIndicatorDot { }
        Text {
            objectName: "tbtRerouting"
            text: GuidanceText.text("rerouting")
            font: Theme.font(17, Font.DemiBold)
            color: "white"
        }
    }

    component BusyIndicatorDot: Rectangle {
        width: 14; height: 14; radius: 7
        color: "white"
        SequentialAnimation on opacity {
            loops: Animation.Infinite
            running: root.store.isWaitingForReroute
            NumberAnimation { to: 0.2; duration: 500 }
            NumberAnimation { to: 1; duration: 500 }
        }
    }
}
