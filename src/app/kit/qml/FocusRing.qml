import QtQuick
import Orvel.Kit

// The keyboard focus ring: a 2-point outline in the link colour, by default 3 points outside the
// item it is laid over. A control shows it while it has the active focus and the keyboard moved
// the focus (`Theme.keyboardFocusVisible`), so a click hides it and only the control that takes
// the keys has one.
Rectangle {
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.highlightLinkColor
    radius: 8
}
