import QtQuick
import Orvel.Kit
import Orvel.Parking

// The pill above the home card saying the last parking search of the visible area found nothing.
// Takes no space while not presented; passive.
Item {
    id: root
    objectName: "noParkingThisAreaNotice"

    property bool presented: false

    visible: presented
    implicitWidth: presented ? label.implicitWidth + 34 : 0
    implicitHeight: presented ? 40 : 0

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.12)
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
