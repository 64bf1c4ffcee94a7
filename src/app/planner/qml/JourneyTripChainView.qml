import QtQuick
import Orvel.Kit
import Orvel.Stops
import Orvel.Planner

// One planned trip in a line: a pill per leg with its mode icon, the minutes of walking, cycling
// and driving legs, the route capsule of train, tram and bus legs, and an arrow to the next leg;
// a chain longer than its slots ends in a "+N" count. Scrolls sideways when wider than its space.
// The chain has no taps of its own, and only a drag along it is its own: a press on it is left to
// the pointer handlers of the row or card around it (a click opens the row's trip, a drag up or
// down moves the card).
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
    // The strip is moved by the drag below and by the wheel, never by a press of its own.
    interactive: false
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

                JourneyTripChainItemView {
                    id: pill
                    objectName: "chainPill_" + slot.index
                    visible: !slot.modelData.isCount
                    anchors.verticalCenter: parent.verticalCenter
                    tripChainLeg: slot.modelData
                }
            }
        }
    }
    // A drag along the strip scrolls it once it passes the drag threshold; a drag up or down is
    // never the chain's. The handler sits on the strip itself, not on its content, which may be
    // narrower than the strip.
    Item {
        parent: root
        anchors.fill: parent
        DragHandler {
            id: sideways
            target: null
            yAxis.enabled: false
            property real startX: 0
            onActiveChanged: {
                if (active)
                    startX = root.contentX;
            }
            onTranslationChanged: {
                if (active)
                    root.contentX = Math.max(0, Math.min(root.contentWidth - root.width,
                                                         startX - translation.x));
            }
        }
    }
    SidewaysWheel { parent: root; flickable: root } // a vertical wheel turn scrolls the row too
}
