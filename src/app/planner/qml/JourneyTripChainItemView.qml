import QtQuick
import Orvel.Kit
import Orvel.Stops
import Orvel.Planner

// One leg's pill in a trip chain: its mode icon, the minutes of a walking, cycling or driving leg,
// the route capsule of a train, tram or bus leg, and an arrow when a leg follows.
Row {
    id: pill

    // The pill as the row and trip models give it: legType, number, showsNumber, showsRoute,
    // routeName, routeColor, nightService, hasNext.
    required property var tripChainLeg

    spacing: 0

    OrvelIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: Images.transportIconForLeg(pill.tripChainLeg.legType)
        size: 20
        tint: Theme.colors.appTextColor
    }
    Text {
        objectName: "pillNumber"
        visible: pill.tripChainLeg.showsNumber
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 5
        // Drawn 2 to the right without moving the pieces beside it.
        transform: Translate { x: 2 }
        text: pill.tripChainLeg.number
        font: Theme.font(12, Font.Normal)
        color: Theme.colors.appTextColor
    }
    Item {
        visible: pill.tripChainLeg.showsRoute
        width: visible ? capsule.implicitWidth + 4 : 0
        height: capsule.implicitHeight
        anchors.verticalCenter: parent.verticalCenter
        RouteCapsule {
            id: capsule
            x: 4
            width: implicitWidth
            height: implicitHeight
            name: pill.tripChainLeg.routeName || ""
            color: pill.tripChainLeg.routeColor || "black"
            isNightService: pill.tripChainLeg.nightService || false
            font: Theme.font(12, Font.Normal)
            padding: Qt.size(6, 2)
            maxWidth: pill.tripChainLeg.hasNext ? 50 : 180
        }
    }
    Item {
        visible: pill.tripChainLeg.hasNext
        width: visible ? 8 + 7 : 0
        height: 10
        anchors.verticalCenter: parent.verticalCenter
        OrvelIcon {
            x: 8
            width: 7
            height: 10
            objectName: "chainArrow"
            name: "arrowtriangle.right.fill"
            tint: Theme.colors.appTextColor
            fillMode: Image.Stretch
        }
    }
}
