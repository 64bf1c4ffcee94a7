import QtQuick
import Orvel.Kit

// The animated splash of the zelvi and pell flavours (and the plain animated one elsewhere): the
// flavour's launch picture with our mark drawing itself in, and in zelvi the "by" mark. The root
// container ends it after the flavour's time; the animation here is only what the traveller sees.
Item {
    id: root
    objectName: "animatedSplash"

    required property string flavour
    readonly property bool pell: flavour === "pell"
    readonly property bool zelvi: flavour === "zelvi"

    Rectangle {
        anchors.fill: parent
        color: root.zelvi ? Theme.colors.blue : (Theme.dark ? "#07202F" : "#0B4F6C")
    }
    Image {
        anchors.fill: parent
        visible: root.zelvi || root.pell
        source: visible ? Images.url(root.pell ? "pell_launchscreen_bg" : "zelvi_launchscreen_bg", Theme.dark) : ""
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectCrop
    }

    // A soft pulse behind the mark.
    Rectangle {
        id: pulse
        anchors.centerIn: mark
        width: mark.width
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.5)
        SequentialAnimation on scale {
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 1.9; duration: 900; easing.type: Easing.OutCubic }
            PauseAnimation { duration: 150 }
        }
        SequentialAnimation on opacity {
            loops: Animation.Infinite
            NumberAnimation { from: 0.9; to: 0.0; duration: 900; easing.type: Easing.OutCubic }
            PauseAnimation { duration: 150 }
        }
    }

    BrandMark {
        id: mark
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -30
        size: 120
        NumberAnimation on ringProgress { from: 0; to: 1; duration: 1000; easing.type: Easing.InOutCubic }
        NumberAnimation on scale { from: 0.7; to: 1; duration: 500; easing.type: Easing.OutBack }
    }

    // The "by" mark belongs to the zelvi splash only: 123 by 24, 64 above the bottom edge, lifted
    // by 16. It is drawn white to read on zelvi's blue.
    Image {
        objectName: "splashByMark"
        visible: root.zelvi
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 64 + 16
        width: 123
        height: 24
        source: visible ? Images.url("by-corvanta-logo-white", Theme.dark) : ""
        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
        fillMode: Image.Stretch
    }
    Text {
        visible: !root.pell
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: mark.bottom
        anchors.topMargin: 24
        text: root.zelvi ? "zelvi" : "Orvel"
        font: Theme.font(40, Font.Bold)
        color: "white"
        NumberAnimation on opacity { from: 0; to: 1; duration: 600 }
    }
}
