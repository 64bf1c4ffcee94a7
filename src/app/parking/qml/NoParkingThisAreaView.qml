import QtQuick
import Orvel.Kit
import Orvel.Parking

// The pill above the home card saying the last parking search of the visible area found nothing.
// It fades in and out with the default animation (0.35 s, ease-in-out) as `presented` changes,
// and takes no space once gone; passive.
Item {
    id: root
    objectName: "noParkingThisAreaNotice"

    property bool presented: false

    opacity: presented ? 1 : 0
    Behavior on opacity { DefaultAnimation {} }
    visible: opacity > 0
    implicitWidth: visible ? label.implicitWidth + 34 : 0
    implicitHeight: visible ? 40 : 0

    // Black at 0.22, 4 soft, 1 down.
    CardShadow {
        objectName: "noParkingThisAreaShadow"
        anchors.fill: parent
        radius: 20
        layers: 4
        shadowRadius: 4
        offsetY: 1
        color: Qt.rgba(0, 0, 0, 0.22)
    }
    Rectangle {
        objectName: "noParkingThisAreaPill"
        anchors.fill: parent
        radius: 20
        color: Theme.colors.Parking_noParkingInAreaBackgroundColor
    }
    PointerStop {}
    Text {
        id: label
        objectName: "noParkingThisAreaText"
        anchors.centerIn: parent
        text: Strings.text("no_parking_result_in_this_area")
        font: Theme.font(13, Font.Medium)
        // The pill is light in either appearance: its text keeps the light appearance's colour.
        color: Theme.color("Parking.secondaryTextColor", false)
    }
}
