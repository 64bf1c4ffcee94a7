import QtQuick
import Orvel.Kit
import Orvel.Parking

// A car park's opening status ("open", "closes_soon" or "closed") in its own colour; empty when
// the status is not known.
Text {
    property string statusKey: ""

    text: statusKey === "" ? "" : Strings.text(statusKey)
    color: statusKey === "open" ? Theme.colors.Parking_statusOpen
         : statusKey === "closes_soon" ? Theme.colors.Parking_statusClosesSoon
         : Theme.colors.Parking_statusClosed
}
