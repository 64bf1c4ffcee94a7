import QtQuick
import Orvel.Kit
import Orvel.Stops

// The stop-by-stop timetable of a focused departure's run: seven shimmering rows while it loads,
// then one row per stop in the route's colour, the stops before boarding faded and the boarding
// stop's circle filled. Shortly after the list shows it scrolls the current stop to its top.
// A failed load leaves the list empty (the store raises the banner).
Item {
    id: root

    required property DepartureTimetableStore store
    property string transportIcon: ""

    readonly property bool loading: root.store ? root.store.isLoading : true

    Component.onCompleted: if (root.store) root.store.logShown()

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.listViewBackground
    }

    OrvelIcon {
        id: transportIcon
        objectName: "timetableTransportIcon"
        visible: !root.loading && root.transportIcon !== ""
        x: 16
        y: 8
        name: root.transportIcon
        size: 24
        tint: Theme.colors.appTextColor
        Accessible.ignored: true
    }

    // The content column starts after the icon; without one (or while loading) at the left edge.
    Item {
        id: content
        objectName: "timetableContent"
        x: transportIcon.visible ? 16 + 24 : 0
        width: Math.min(500, root.width - x)
        height: root.height

        Column {
            objectName: "timetableLoading"
            visible: root.loading
            width: content.width
            topPadding: 4
            Repeater {
                model: 7
                ShimmerView {
                    // The column's width: inside the shimmer, `content` names its own content.
                    width: parent.width
                    height: TimetableLayout.kTimeTableRowHeight
                    dimmedOpacity: 0.4
                    running: root.loading
                    content: Component {
                        Item {
                            Rectangle {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 12
                                radius: 6
                                color: "transparent"
                                border.width: 3
                                border.color: Theme.colors.systemGray3
                            }
                            Rectangle {
                                x: 36
                                anchors.verticalCenter: parent.verticalCenter
                                width: 120
                                height: 16
                                radius: 8
                                color: Theme.colors.systemGray3
                            }
                            Rectangle {
                                x: parent.width - 56
                                anchors.verticalCenter: parent.verticalCenter
                                width: 40
                                height: 16
                                radius: 8
                                color: Theme.colors.systemGray3
                            }
                        }
                    }
                }
            }
        }

        ListView {
            id: stopsList
            objectName: "timetableList"
            visible: !root.loading
            y: 8
            width: content.width
            height: content.height - 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.loading || !root.store ? 0 : root.store.stopsCount

            delegate: TimetableStepView {
                id: step
                required property int index
                readonly property var stop: root.store.stopAt(step.index)
                objectName: "stop_" + step.index
                width: stopsList.width
                title: step.stop.name
                time: step.stop.time
                lineColor: root.store.routeColor
                rowHeight: TimetableLayout.kTimeTableRowHeight
                font: Theme.font(14, Font.Normal)
                isFirst: step.stop.isFirst
                isLast: step.stop.isLast
                fillCircle: step.stop.fillCircle ? 1 : 0
                isInPast: step.stop.isInPast
                isPreviousInPast: step.stop.isPreviousInPast
                isListItem: true
            }

            onVisibleChanged: if (visible) scrollDelay.restart()
            Component.onCompleted: if (visible) scrollDelay.restart()
        }

        // Brings the current stop to the top 0.3 s after the list shows, gliding there with the
        // default animation (no scroll for the first or the last stop).
        Timer {
            id: scrollDelay
            interval: 300
            onTriggered: scrollToCurrentStop()
            function scrollToCurrentStop() {
                const target = root.store ? root.store.scrollTargetIndex() : -1;
                if (target < 0)
                    return;
                const from = stopsList.contentY;
                stopsList.positionViewAtIndex(target, ListView.Beginning);
                const to = stopsList.contentY;
                if (to === from)
                    return;
                stopsList.contentY = from;
                scrollGlide.from = from;
                scrollGlide.to = to;
                scrollGlide.restart();
            }
        }
        DefaultAnimation {
            id: scrollGlide
            objectName: "scrollGlide"
            target: stopsList
            property: "contentY"
        }
    }
}
