import QtQuick
import Orvel.Kit
import Orvel.Cards

// The home card's container: the content hangs from the top of the screen at one of three
// positions (minimized, middle, full screen) and is dragged between them. positionChosen() tells
// the owner where a drag left it; collapse() and refresh() move it without a report. Its content
// draws its own card (the region above the card body stays clear for floating controls).
Item {
    id: root

    required property real topPadding
    required property real dockedHeight
    property real topExtraAppendingViewHeight: 0
    property bool hasMiddle: true
    property bool shouldMinimize: false
    default property alias content: body.data
    readonly property alias gesture: gesture
    readonly property alias card: card

    signal positionChosen(int mode)
    // The card has come to rest after a glide.
    signal glideEnded()

    function collapse() { gesture.collapse(); }
    function refresh(padding) { gesture.refresh(padding); }

    DockableCardGesture {
        id: gesture
        screenHeight: root.height
        initialTopPadding: root.topPadding
        dockedHeight: root.dockedHeight
        topExtraAppendingViewHeight: root.topExtraAppendingViewHeight
        hasMiddle: root.hasMiddle
        shouldMinimize: root.shouldMinimize
        onPositionChosen: mode => root.positionChosen(mode)
    }

    Item {
        id: card
        width: root.width
        height: root.height - gesture.fullscreenTopPosition
        y: gesture.topPadding
        // The card moves to a new position with an ease-out of 0.2 s; it follows a drag and a new
        // window height at once.
        Behavior on y {
            enabled: gesture.glides
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutQuad
                onRunningChanged: if (!running) root.glideEnded()
            }
        }

        // The card body takes every press and wheel turn its content leaves, and a press there
        // drags the card. The region above the body stays clear: what shows through it (the map,
        // its filter bar and settings button) takes its own presses.
        PointerStop {
            anchors.topMargin: root.topExtraAppendingViewHeight
            CardDragArea {
                onMoved: translation => gesture.dragChanged(translation)
                onReleased: translation => gesture.dragEnded(translation)
            }
        }
        Item {
            id: body
            anchors.fill: parent
        }
    }
}
