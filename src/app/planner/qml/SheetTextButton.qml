import QtQuick
import Orvel.Kit
import Orvel.AppMap

// A text button of the planner's sheets: 15 points (unless told otherwise) in the sheet's action
// colour, greyed while disabled.
ChromeButton {
    id: root

    required property string text
    property color color: Theme.colors.modelActionColor
    property int weight: Font.Normal
    property int fontSize: 15

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 32
    width: implicitWidth
    height: implicitHeight
    radius: 6
    accessibleName: root.text
    activeFocusOnTab: root.enabled
    opacity: root.enabled ? 1 : 0.35

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: Theme.font(root.fontSize, root.weight)
        color: root.color
    }
}
