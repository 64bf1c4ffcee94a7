import QtQuick
import QtQuick.Window

// The thin outline of a chip or a round logo: half a point where the screen has the pixels for it,
// one device pixel where it does not (a half-point line on a 1x screen breaks up into gaps).
// Fills its parent with a capsule; callers set the colour and may thicken it past `thin`.
Rectangle {
    readonly property real thin: Math.max(0.5, 1 / Screen.devicePixelRatio)

    anchors.fill: parent
    radius: Math.min(width, height) / 2
    color: "transparent"
    border.width: thin
}
