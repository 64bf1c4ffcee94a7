import QtQuick
import Orvel.Kit
import Orvel.Cards

// The detail card over the map: anchored to the bottom of the screen with rounded top corners,
// resting `topPadding` below the top. Dragged with the mouse (or a finger) it expands to just
// under the filter bar, returns to rest, or, swiped down hard enough, closes: dismissed() is
// emitted and the owner runs its close action and clears the card's flag. The decisions are
// ExpandableCardGesture's; this view only follows them.
Item {
    id: root

    required property real topPadding
    property bool canDismissWithGesture: true
    default property alias content: body.data
    // The card's top corners. What the card holds is kept to its shape: every ground drawn at its
    // top takes these corners (a header is given them as its cardCornerRadius).
    readonly property real cornerRadius: 20
    readonly property alias gesture: gesture
    readonly property alias card: card

    signal dismissed()

    ExpandableCardGesture {
        id: gesture
        initialTopPadding: root.topPadding
        canDismissWithGesture: root.canDismissWithGesture
        onCloseRequested: root.dismissed()
    }

    Item {
        id: card
        objectName: "expandableCard"
        width: root.width
        height: root.height - gesture.topPadding
        y: gesture.topPadding + gesture.yOffset
        // Settling after a drag eases out over 0.2 s; the drag itself is followed directly.
        Behavior on y {
            enabled: !gesture.dragging
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }

        // The card takes every press and wheel turn its content leaves, and a press there drags it.
        PointerStop {
            CardDragArea {
                onMoved: translation => gesture.dragChanged(translation)
                onReleased: translation => gesture.dragEnded(translation)
            }
        }
        CardBackground { anchors.fill: parent; radius: root.cornerRadius }
        Item {
            id: body
            anchors.fill: parent
        }
    }
}
