import QtQuick
import Orvel.Kit

// A frosted background. The software scene graph has no blur, so it is a tint in the appearance's
// background colour, dense enough that text behind it does not run into text drawn over it; ""
// draws nothing.
Rectangle {
    property string effect: "regular"   // "", "regular", "light" or "dark"

    color: {
        switch (effect) {
        case "": return "transparent";
        case "light": return Qt.rgba(0.97, 0.98, 0.99, 0.92);
        case "dark": return Qt.rgba(0.07, 0.08, 0.10, 0.92);
        default: return Theme.dark ? Qt.rgba(0.07, 0.08, 0.10, 0.92) : Qt.rgba(0.97, 0.98, 0.99, 0.92);
        }
    }
}
