import QtQuick
import Orvel.Kit

// Two translucent rings around the 40-point legend button. When they come on screen they grow
// once, over one second with an ease-out, to 1.4 and 1.2 times the button, and stay there: one
// forward pass, no reversal and no repetition.
Item {
    id: root

    readonly property alias bigScale: big.scale
    readonly property alias smallScale: small.scale

    width: 40
    height: 40

    Rectangle {
        id: big
        anchors.fill: parent
        radius: 20
        color: Theme.colors.Parking_pulseColor
        opacity: 0.2
        scale: 1.0
        PointerStop {} // grows with the ring
    }
    Rectangle {
        id: small
        anchors.fill: parent
        radius: 20
        color: Theme.colors.Parking_pulseColor
        opacity: 0.2
        scale: 1.0
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "white"
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: big; property: "scale"; to: 1.4; duration: 1000; easing.type: Easing.OutQuad
        }
        NumberAnimation {
            target: small; property: "scale"; to: 1.2; duration: 1000; easing.type: Easing.OutQuad
        }
    }
}
