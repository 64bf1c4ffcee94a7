import QtQuick
import Orvel.Planner

// A card rising from the bottom of its area that rests at one of three top paddings: full screen,
// normal and minimised (where it starts). It follows a finger dragged on its handle and, let go,
// settles where `gesture` decides; every settle eases over `repositionDuration`. Owners with only
// two positions give normal and minimised the same padding.
// The content lies in `content`, whose top is the current padding (plus the extra height above
// the card proper, where a band may ride with the card); the handle is a JourneyCardDragArea or
// anything that calls dragBegin/dragMove/dragEnd with the finger in its own coordinates.
Item {
    id: root

    property alias topPaddingForNormal: gesture.topPaddingForNormal
    property alias topPaddingForMinimized: gesture.topPaddingForMinimized
    property alias topPaddingForFullScreen: gesture.topPaddingForFullScreen
    property alias topExtraAppendingViewHeight: gesture.topExtraAppendingViewHeight
    property int repositionDuration: 200
    property real cardWidth: width
    property string contentObjectName: ""
    readonly property alias gesture: gesture
    readonly property alias content: content
    readonly property bool dragging: finger.dragging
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

    // The finger's height in the card's area, from a point of `item` (of the scene when null). A
    // card that follows it puts its padding the extra height above it (the gesture's rule), so the
    // card proper's top runs level with the finger.
    function fingerY(item, y) {
        const at = item ? item.mapToItem(area, 0, y) : area.mapFromItem(null, 0, y);
        return at.y;
    }
    function dragBegin(item, y) { finger.begin(root.fingerY(item, y)); }
    function dragMove(item, y) { finger.move(root.fingerY(item, y)); }
    function dragEnd(item, y) { finger.end(root.fingerY(item, y)); }

    // A drag counts once the finger has travelled 20 points; the content's own gestures keep theirs.
    QtObject {
        id: finger
        property real startY: 0
        property bool dragging: false
        // Measured from where the card is going, should it still be easing there.
        function begin(y) {
            startY = y + gesture.padding + root.topExtraAppendingViewHeight - content.y;
            dragging = false;
        }
        function move(y) {
            const dy = y - startY;
            if (!dragging && Math.abs(dy) < 20)
                return;
            dragging = true;
            gesture.dragChanged(dy, y);
        }
        function end(y) {
            if (dragging)
                gesture.dragEnded(y - startY, y);
            dragging = false;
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
}
