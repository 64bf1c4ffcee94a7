import QtQuick
import Orvel.Kit
import Orvel.AppMap

// One link row of the settings menu: its text across the full width, then a divider.
Column {
    id: root

    required property string text

    signal clicked()

    ChromeButton {
        objectName: root.objectName + "Button"
        width: root.width
        height: label.implicitHeight + 32
        radius: 4
        accessibleName: root.text
        onClicked: root.clicked()
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: root.text
            font: Theme.font(16, Font.Normal)
            color: Theme.colors.appTextColor
        }
    }
    DividerLine { width: root.width }
}
