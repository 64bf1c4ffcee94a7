import QtQuick
import Orvel.Kit
import Orvel.Stops
import Orvel.Planner

// One planned trip in a line: a pill per leg with its mode icon, the minutes of walking, cycling
// and driving legs (or the trip's distance), the route capsule of train, tram and bus legs, and an
// arrow to the next leg. Scrolls sideways when wider than its space.
Flickable {
    id: root

    // The pills as the row and trip models give them (legType, number, showsNumber, showsRoute,
    // routeName, routeColor, nightService, hasNext, accessibilityLabel).
    required property var pills

    implicitHeight: 28
    contentWidth: chain.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width
    clip: true

    Accessible.role: Accessible.StaticText
    Accessible.name: {
        const labels = [];
        for (let i = 0; i < root.pills.length; ++i)
            labels.push(root.pills[i].accessibilityLabel);
        return labels.join(" ");
    }

    Row {
        id: chain
        objectName: "tripChain"
        height: root.height
        spacing: 8

        Repeater {
            model: root.pills
            delegate: Row {
                id: pill
                required property var modelData
                required property int index
                objectName: "chainPill_" + index
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                OrvelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: Images.transportIconForLeg(pill.modelData.legType)
                    size: 20
                    tint: Theme.colors.appTextColor
                }
                Text {
                    objectName: "pillNumber"
                    visible: pill.modelData.showsNumber
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: 5
                    leftPadding: 2
                    text: pill.modelData.number
                    font: Theme.font(12, Font.Normal)
                    color: Theme.colors.appTextColor
                }
                Item {
                    visible: pill.modelData.showsRoute
                    width: visible ? capsule.implicitWidth + 4 : 0
                    height: capsule.implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    RouteCapsule {
                        id: capsule
                        x: 4
                        width: implicitWidth
                        height: implicitHeight
                        name: pill.modelData.routeName || ""
                        color: pill.modelData.routeColor || "black"
                        isNightService: pill.modelData.nightService || false
                        font: Theme.font(12, Font.Normal)
                        padding: Qt.size(6, 2)
                        maxWidth: pill.modelData.hasNext ? 50 : 180
                    }
                }
                Item {
                    visible: pill.modelData.hasNext
                    width: visible ? 8 + 7 : 0
                    height: 10
                    anchors.verticalCenter: parent.verticalCenter
                    OrvelIcon {
                        x: 8
                        width: 7
                        height: 10
                        name: "arrowtriangle.right.fill"
                        tint: Theme.colors.appTextColor
                        fillMode: Image.Stretch
                    }
                }
            }
        }
    }
}
