import QtQuick
import Orvel.Kit
import Orvel.Parking
import Orvel.AppMap

// One column of the parking time picker: the value between an up and a down arrow. The arrows,
// the wheel and the Up and Down keys (with the column focused) step it.
FocusScope {
    id: root

    property string text: ""
    // What the column sets, for assistive tools ("day", "hour", "minute").
    property string label: ""

    signal stepped(int steps)

    height: 132
    activeFocusOnTab: true
    Accessible.role: Accessible.SpinBox
    Accessible.name: root.label + " " + root.text

    Keys.onUpPressed: root.stepped(1)
    Keys.onDownPressed: root.stepped(-1)

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => root.stepped(event.angleDelta.y > 0 ? 1 : -1)
    }

    Column {
        anchors.fill: parent
        ChromeButton {
            objectName: root.objectName + "Up"
            width: parent.width
            height: 36
            radius: 8
            activeFocusOnTab: false
            accessibleName: root.label + " +"
            onClicked: root.stepped(1)
            Text {
                anchors.centerIn: parent
                text: "\u25B2"
                font: Theme.font(14, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
            }
        }
        Rectangle {
            width: parent.width
            height: 60
            radius: 8
            color: Theme.colors.searchbarBackground
            Text {
                anchors.centerIn: parent
                text: root.text
                font: Theme.font(20, Font.Medium)
                color: Theme.colors.appTextColor
            }
        }
        ChromeButton {
            objectName: root.objectName + "Down"
            width: parent.width
            height: 36
            radius: 8
            activeFocusOnTab: false
            accessibleName: root.label + " -"
            onClicked: root.stepped(-1)
            Text {
                anchors.centerIn: parent
                text: "\u25BC"
                font: Theme.font(14, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
            }
        }
    }
    FocusRing {
        anchors.fill: parent
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
