import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The round back button at the top of the search sheet: a 40-point circle with a chevron. The
// circle casts the round controls' shadow and the button as a whole casts it again, so it lies
// twice as dense as under a single control.
Item {
    id: root

    signal clicked()

    implicitWidth: 40
    implicitHeight: 40

    Repeater {
        model: 2
        ControlShadow {
            objectName: "backSearchShadow"
            width: root.width
            height: root.height
        }
    }
    ChromeButton {
        anchors.fill: parent
        accessibleName: Strings.text("shared_back")
        onClicked: root.clicked()

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Theme.colors.appSystemBackground
        }
        OrvelIcon {
            anchors.centerIn: parent
            name: "chevron.left"
            size: 18
            tint: Theme.colors.appTextColor
        }
    }
}
