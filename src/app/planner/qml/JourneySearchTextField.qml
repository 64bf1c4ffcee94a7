import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// One end of the trip: "From: " and the place's name, or the select-location text when none is
// chosen. The whole field is a button that opens the place search for its end.
ChromeButton {
    id: root

    required property string label
    required property string place
    required property bool hasPlace

    // The two texts with the default padding on all sides.
    implicitHeight: texts.implicitHeight + 2 * Defaults.padding
    radius: 8
    accessibleName: root.label + (root.hasPlace ? root.place : Strings.text("journey_select_location"))

    Row {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        x: Defaults.padding
        width: parent.width - 2 * Defaults.padding
        Text {
            id: labelText
            text: root.label
            font: Theme.font(17, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        Text {
            objectName: "placeText"
            width: parent.width - labelText.width
            text: root.hasPlace ? root.place : Strings.text("journey_select_location")
            font: Theme.font(17, Font.Normal)
            color: root.hasPlace ? Theme.colors.appTextColor : Theme.colors.secondaryAppTextColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
