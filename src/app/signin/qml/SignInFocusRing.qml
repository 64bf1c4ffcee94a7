import QtQuick
import Orvel.Kit

// The keyboard focus ring of the sign-in and start-up screens: a 2-point outline 3 points outside
// the focused control.
Rectangle {
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.highlightLinkColor
    radius: 8
}
