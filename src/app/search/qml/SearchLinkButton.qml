import QtQuick
import Orvel.Kit
import Orvel.AppMap

// A text link of the search sheet ("View on map", "Clear", "Find it on the map"): pressable with
// the mouse, Enter and Space, with a focus ring.
ChromeButton {
    id: root

    required property string text
    property int fontSize: 13

    implicitWidth: label.implicitWidth + 8
    implicitHeight: Math.max(label.implicitHeight + 8, 30)
    radius: 6
    accessibleName: root.text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: Theme.font(root.fontSize, Font.Medium)
        color: Theme.colors.highlightLinkColor
    }
}
