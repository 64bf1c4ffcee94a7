import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The round settings button at the leading edge of the filter bar.
Item {
    id: root

    signal clicked()

    implicitWidth: 16 + 36 + 16
    implicitHeight: 36

    CardShadow {
        x: 16
        width: 36
        height: 36
        radius: 18
        layers: 3
        shadowRadius: 2
        offsetY: 1
        color: Qt.rgba(Theme.colors.appTextColor.r, Theme.colors.appTextColor.g,
                       Theme.colors.appTextColor.b, 0.32)
    }
    ChromeButton {
        objectName: "settingsButton"
        x: 16
        width: 36
        height: 36
        accessibleName: Strings.text("tabbar_settings")
        onClicked: root.clicked()

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Theme.colors.appSystemBackground
        }
        OrvelIcon {
            anchors.centerIn: parent
            name: "setting_ic"
            size: 20
            tint: Theme.colors.appTextColor
        }
    }
}
