import QtQuick
import Orvel.Kit
import Orvel.Parking

// The home card's body while the map is zoomed out too far for parking: a hint to zoom in.
// Passive: it has no controls.
Item {
    id: root
    objectName: "zoomInForParkingPanel"

    // From the back: the header colour with rounded top corners, casting its shadow upwards (black
    // at 0.3, 3 wide, 1 up); in front of it the panel's own ground over the whole frame.
    CardShadow {
        objectName: "zoomInForParkingShadow"
        anchors.fill: parent
        radius: 10
        layers: 3
        shadowRadius: 3
        offsetY: -1
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    RoundedCornerRectangle {
        objectName: "zoomInForParkingBacking"
        anchors.fill: parent
        radius: 10
        corners: topLeft | topRight
        color: Theme.colors.headerCarBackground
    }
    Rectangle {
        objectName: "zoomInForParkingGround"
        anchors.fill: parent
        color: Theme.colors.appSystemBackground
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
        // Both texts keep their natural width and 4 between their lines.
        SpacedText {
            objectName: "zoomInForParkingTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            topPadding: 12
            lineSpacing: 4
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: Strings.text("nearby_parking_zooming")
            font: Theme.font(20, Font.Medium)
            color: Theme.colors.appTextColor
        }
        SpacedText {
            objectName: "zoomInForParkingDetail"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            topPadding: 4
            lineSpacing: 4
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: Strings.text("nearby_parking_to_view_parking_areas")
            font: Theme.font(12, Font.Normal)
            color: Theme.colors.appTextColor
            opacity: 0.7
        }
    }
}
