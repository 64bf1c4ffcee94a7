import QtQuick
import QtQuick.Controls.Basic
import Orvel.Planner

// A card rising from the bottom of its area that rests at one of three top paddings: full screen,
// normal and minimised (where it starts). A press-drag anywhere on the card moves it: it follows
// the finger and, let go, settles where `gesture` decides; every settle eases over
// `repositionDuration`. Owners with only two positions give normal and minimised the same padding.
// The content lies in `content`, whose top is the current padding plus the extra height above
// the card proper, where a band may ride with the card; the card proper starts `topBlankHeight`
// lower still.
//
// The drag shares the pointer with the content: it only watches a press until the finger has
// travelled 20 points, so taps on rows and buttons, the wheel and the list's scroll bar stay the
// content's; once the drag counts it takes the pointer (a pressed row or button lets go without a
// click). A press-drag on `list` scrolls the list instead of moving the card only while the card
// is full screen and the list can still move the way the finger goes (see
// JourneyCardGesture::listTakesDrag); the list itself takes no press-drag, so the two never move
// at once. The choice is made once per drag, when it starts.
Item {
    id: root

    property alias topPaddingForNormal: gesture.topPaddingForNormal
    property alias topPaddingForMinimized: gesture.topPaddingForMinimized
    property alias topPaddingForFullScreen: gesture.topPaddingForFullScreen
    property alias topExtraAppendingViewHeight: gesture.topExtraAppendingViewHeight
    // The blank at the top of the content, under the band: the map shows there, and a press there
    // is not the card's.
    property real topBlankHeight: 0
    property int repositionDuration: 200
    property real cardWidth: width
    property string contentObjectName: ""
    // The scrolling list in the content, if any.
    property Flickable list: null
    readonly property alias gesture: gesture
    readonly property alias content: content
    readonly property bool dragging: drag.active
    default property alias contentData: content.data

    JourneyCardGesture {
        id: gesture
        screenHeight: root.height
    }
    Component.onCompleted: gesture.start()
    // A minimised card keeps its place at the foot as the window or the owner's paddings change.
    Connections {
        target: gesture
        function onMinimizedChanged() {
            if (gesture.viewMode === JourneyCardGesture.Minimized)
                gesture.start();
        }
    }

    // Under the card proper: a row or button there takes the press first, and the drag still
    // sees it (the pointer's handlers under an item that took a press are given it too).
    Item {
        objectName: "journeyCardDrag"
        width: area.width
        y: content.y + root.topBlankHeight
        height: Math.max(0, root.height - y)

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            dragThreshold: 20
            acceptedButtons: Qt.LeftButton
            // A press on the list's scroll bar is the bar's to the end.
            enabled: !(root.list && root.list.ScrollBar.vertical && root.list.ScrollBar.vertical.pressed)
            cursorShape: Qt.ClosedHandCursor

            // Measured in the card's area from the top, like the padding, and from where the card
            // is going, should it still be easing there.
            property real startY: 0
            property bool scrollsList: false
            property real startContentY: 0
            readonly property real fingerY: area.mapFromItem(null, 0, centroid.scenePosition.y).y

            function listPressed() {
                if (!root.list || !root.list.visible)
                    return false;
                const at = root.list.mapFromItem(null, centroid.scenePressPosition);
                return at.y >= 0 && at.y < root.list.height && at.x >= 0 && at.x < root.list.width;
            }
            onActiveChanged: {
                if (active) {
                    startY = area.mapFromItem(null, 0, centroid.scenePressPosition.y).y
                             + gesture.padding + root.topExtraAppendingViewHeight - content.y;
                    const dy = fingerY - startY;
                    scrollsList = listPressed()
                        && gesture.listTakesDrag(dy, root.list.contentY,
                                                 root.list.contentHeight - root.list.height);
                    startContentY = scrollsList ? root.list.contentY : 0;
                    move();
                } else if (scrollsList) {
                    scrollsList = false;
                } else {
                    gesture.dragEnded(fingerY - startY, fingerY);
                }
            }
            onFingerYChanged: {
                if (active)
                    move();
            }
            function move() {
                const dy = fingerY - startY;
                if (!scrollsList) {
                    gesture.dragChanged(dy, fingerY);
                    return;
                }
                const last = Math.max(0, root.list.contentHeight - root.list.height);
                root.list.contentY = Math.max(0, Math.min(last, startContentY - dy));
            }
        }
    }

    Item {
        id: area
        width: Math.min(root.width, root.cardWidth)
        height: root.height
        clip: true

        Item {
            id: content
            objectName: root.contentObjectName
            width: parent.width
            y: gesture.padding + root.topExtraAppendingViewHeight
            height: root.height - y + root.topExtraAppendingViewHeight
            Behavior on y {
                enabled: gesture.animates
                NumberAnimation { duration: root.repositionDuration; easing.type: Easing.OutQuad }
            }
        }
    }

    // The list takes no press-drag of its own (above), and with it none of the wheel: a turn
    // scrolls it here.
    MouseArea {
        parent: root.list
        visible: root.list !== null
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const list = root.list;
            const step = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 2;
            const last = Math.max(0, list.contentHeight - list.height);
            const target = Math.max(0, Math.min(last, list.contentY - step));
            wheel.accepted = true;
            list.contentY = target;
        }
    }
}
