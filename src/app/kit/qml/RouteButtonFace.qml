import QtQuick
import Orvel.Kit

// The face of the route buttons of the stop and parking cards: a 90 by 27 capsule filled and
// outlined in `fill`, with the route icon and the upper-cased route label in the route button's
// title colour. A label too long for the capsule (6 clear of each end) is set smaller, down to
// half its size, rather than cut. The card puts it inside its pressable surface.
Item {
    id: root

    // The label's font: each card sets its own size and weight.
    property font font: Theme.font(13, Font.DemiBold)
    property color fill: Theme.colors.appTextColor
    // The name tests find the label by.
    property alias labelObjectName: label.objectName
    readonly property string text: label.text

    implicitWidth: 90
    implicitHeight: 27

    Rectangle {
        anchors.fill: parent
        radius: 13
        color: root.fill
        border.width: 2
        border.color: root.fill
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        OrvelIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: Images.member("Journey.route_to")
            width: 11
            height: 16
            tint: Theme.colors.Map_ParkingDetail_routeBtnTitle
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(Math.ceil(metrics.advanceWidth), root.width - 12 - 11 - row.spacing)
            text: Strings.upper("parking_detail_route")
            font: root.font
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(root.font.pixelSize / 2)
            color: Theme.colors.Map_ParkingDetail_routeBtnTitle
            TextMetrics {
                id: metrics
                font: label.font
                text: label.text
            }
        }
    }
}
