import QtQuick
import Orvel.Kit
import Orvel.Parking

// The home card's body while the map is zoomed out too far for parking: a hint to zoom in.
// Passive: it has no controls.
Item {
    id: root
    objectName: "zoomInForParkingPanel"

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.colors.appSystemBackground
    }
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 10
        color: Theme.colors.appSystemBackground
    }
    // A thin shade along the top edge stands in for the panel's upward shadow.
    Rectangle {
        width: parent.width
        height: 3
        y: -3
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.15) }
        }
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        Item { width: 1; height: 29 }
        OrvelIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "hand_zoom_in_ic"
            width: 25
            height: 29
            tint: Theme.colors.appTextColor
        }
        Text {
            objectName: "zoomInForParkingTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 12
            lineHeight: 1.1
            text: Strings.text("nearby_parking_zooming")
            font: Theme.font(20, Font.Medium)
            color: Theme.colors.appTextColor
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 4
            text: Strings.text("nearby_parking_to_view_parking_areas")
            font: Theme.font(12, Font.Normal)
            color: Theme.colors.appTextColor
            opacity: 0.7
        }
    }
}
