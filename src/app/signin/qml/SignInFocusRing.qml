import QtQuick
import Orvel.Kit

// The keyboard focus ring of the sign-in and start-up screens: a 2-point outline 3 points outside
// the focused control. Drawn only while the keyboard moves the focus (not after a click).
Rectangle {
    opacity: Theme.keyboardFocusVisible ? 1 : 0
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.highlightLinkColor
    radius: 8
}
