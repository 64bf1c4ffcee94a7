import QtQuick
import Orvel.Kit

// What a first launch shows in the zelvi and pell flavours until the chat window has hidden or
// 5 s have passed: the system blue filling the window in zelvi (its dark variant in dark mode),
// or the pell launch picture, as the pell launch screen shows it in either look.
Rectangle {
    id: root

    required property string flavour

    color: root.flavour === "zelvi" ? Theme.colors.blue : "transparent"

    Image {
        objectName: "placeholderPicture"
        anchors.fill: parent
        visible: root.flavour === "pell"
        source: visible ? Images.url("pell_launchscreen_bg", Theme.dark) : ""
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectCrop
    }
    // The logo at its own size.
    OrvelIcon {
        visible: root.flavour === "pell"
        anchors.centerIn: parent
        name: "corvanta_logo"
        width: Images.naturalSize(name).width
        height: Images.naturalSize(name).height
    }
    OrvelIcon {
        visible: root.flavour === "pell"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        name: "by-corvanta-logo-white"
        width: 123
        height: 24
        fillMode: Image.Stretch
    }
}
