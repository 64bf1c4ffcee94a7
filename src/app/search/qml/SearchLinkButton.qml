import QtQuick
import Orvel.Kit
import Orvel.AppMap

// A text link of the search sheet ("View on map", "Clear", "Find it on the map"): pressable with
// the mouse, Enter and Space, with a focus ring. Its padding is part of what it takes presses on.
ChromeButton {
    id: root

    required property string text
    property int fontSize: 13
    property real horizontalPadding: 0
    property real verticalPadding: 0

    implicitWidth: label.implicitWidth + 2 * root.horizontalPadding
    implicitHeight: label.implicitHeight + 2 * root.verticalPadding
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
