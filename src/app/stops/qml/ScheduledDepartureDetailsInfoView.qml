import QtQuick
import Orvel.Kit
import Orvel.Stops

// The info block of a departure: its route capsule, where it leaves from and in which direction,
// and its scheduled time; in quick-preview mode the stop's name and the place line only. Also the
// header of the focused departure on the stop card.
Column {
    id: root

    required property ScheduledDepartureListItem departure
    property bool isInQuickPreviewMode: false
    property string stopName: ""

    spacing: 4

    Text {
        visible: root.isInQuickPreviewMode
        text: root.stopName
        font: Theme.font(12, Font.Medium)
        color: Theme.colors.appTextColor
    }
    Item {
        visible: !root.isInQuickPreviewMode
        width: capsule.width
        height: capsule.height + 4
        RouteCapsule {
            id: capsule
            width: Math.min(implicitWidth, root.width)
            height: implicitHeight
            name: root.departure ? root.departure.routeName : ""
            color: root.departure ? root.departure.routeColor : "black"
            isNightService: root.departure ? root.departure.routeNightService : false
            isFilled: true
            font: Theme.font(12, Font.Normal)
            padding: Qt.size(6, 2)
        }
    }
    // Where it leaves from and its direction: a long direction wraps and the block grows.
    Text {
        objectName: "placeLine"
        width: root.width
        text: root.departure ? root.departure.placeText : ""
        font: Theme.font(12, Font.Normal)
        color: Theme.colors.appTextColor
        wrapMode: Text.Wrap
    }
    Text {
        visible: !root.isInQuickPreviewMode
        width: root.width
        text: root.departure
              ? Strings.text("departure_scheduled_at") + " " + root.departure.scheduledDepartureTime : ""
        font: Theme.font(17, Font.Bold)
        color: Theme.colors.appTextColor
        elide: Text.ElideRight
    }
}
