import QtQuick
import QtQuick.Window

// The one window of the app. The start-up gate and the map screen replace the placeholder.
Window {
    id: root
    required property string flavour

    width: 430
    height: 900
    visible: true
    title: "Orvel"
    color: "#F4F6F8"

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.flavour
            font.pixelSize: 40
            font.weight: Font.DemiBold
            color: "#1B2A3A"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Starting…"
            font.pixelSize: 18
            color: "#5A6B7C"
        }
    }
}
