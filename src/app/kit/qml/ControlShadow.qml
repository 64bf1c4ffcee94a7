import QtQuick
import Orvel.Kit

// The shadow of a round control over the map: the text colour at 0.22, 2 points down, so it is
// dark under the light look and a light halo under the dark one. Place it behind the control
// with the same geometry.
CardShadow {
    radius: 20
    layers: 4
    shadowRadius: 4
    offsetY: 2
    color: Qt.rgba(Theme.colors.appTextColor.r, Theme.colors.appTextColor.g,
                   Theme.colors.appTextColor.b, 0.22)
}
