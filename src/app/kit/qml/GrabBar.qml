import QtQuick
import Orvel.Kit

// The drag handle drawn at the top of a card: decoration only, not announced.
Item {
    id: root

    property real topPadding: 0

    implicitWidth: 36
    implicitHeight: topPadding + 5
    Accessible.ignored: true

    Rectangle {
        y: root.topPadding
        width: 36
        height: 5
        radius: 2.5
        color: Theme.colors.Dashboard_grabbarBgColor
    }
}
