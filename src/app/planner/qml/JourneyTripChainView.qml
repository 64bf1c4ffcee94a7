import QtQuick
import Orvel.Kit
import Orvel.Stops
import Orvel.Planner

// One planned trip in a line: a pill per leg with its mode icon, the minutes of walking, cycling
// and driving legs, the route capsule of train, tram and bus legs, and an arrow to the next leg;
// a chain longer than its slots ends in a "+N" count. Scrolls sideways when wider than its space.
Flickable {
    id: root

    // The slots as the row and trip models give them: pills (legType, number, showsNumber,
    // showsRoute, routeName, routeColor, nightService, hasNext, accessibilityLabel,
    // accessibilityValue) and at most one count slot (isCount, countText).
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
        // The count slot is silent: the pill before it speaks the count as its value.
        for (let i = 0; i < root.pills.length; ++i) {
            if (!root.pills[i].isCount)
                labels.push(root.pills[i].accessibilityLabel + (root.pills[i].accessibilityValue || ""));
        }
        return labels.join(" ");
    }

    Row {
        id: chain
        objectName: "tripChain"
        height: root.height
        spacing: 8

        Repeater {
            model: root.pills
            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: slot.modelData.isCount ? count.implicitWidth : pill.implicitWidth
                implicitHeight: slot.modelData.isCount ? count.implicitHeight : pill.implicitHeight
                width: implicitWidth
                height: implicitHeight

                Text {
                    id: count
                    objectName: "chainCount"
                    visible: slot.modelData.isCount
                    text: slot.modelData.countText || ""
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.appTextColor
                }

                Row {
                    id: pill
                    readonly property var modelData: slot.modelData
                    objectName: "chainPill_" + slot.index
                    visible: !slot.modelData.isCount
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
    SidewaysWheel { parent: root; flickable: root } // a vertical wheel turn scrolls the row too
}
