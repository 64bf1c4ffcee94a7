import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The waiting layer over a step while its request runs: a dark frosted backdrop with a white
// spinner and the step's text, together in the middle. It takes every click and key meant for
// the form behind it.
Item {
    id: root

    property string title: ""

    VisualEffectView {
        anchors.fill: parent
        effect: "dark"
    }
    PointerStop {
        hoverEnabled: true
    }
    RowLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        spacing: Defaults.spacing
        ActivityIndicator {
            Layout.alignment: Qt.AlignVCenter
            color: "white"
        }
        SpacedText {
            objectName: "signInLoadingTitle"
            visible: root.title !== ""
            Layout.maximumWidth: root.width - 32 - 28
            text: root.title
            font: Theme.font(16, Font.Normal)
            color: "white"
            wrapMode: Text.WordWrap
            lineSpacing: 5
        }
    }
}
