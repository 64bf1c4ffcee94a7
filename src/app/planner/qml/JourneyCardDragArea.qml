import QtQuick

// The handle of a JourneyExpandableCardView: a press on it and the finger's moves drag the card.
// The buttons lying above it keep their clicks.
MouseArea {
    id: root

    required property JourneyExpandableCardView card

    preventStealing: true
    cursorShape: root.card.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    onPressed: mouse => root.card.dragBegin(root, mouse.y)
    onPositionChanged: mouse => root.card.dragMove(root, mouse.y)
    onReleased: mouse => root.card.dragEnd(root, mouse.y)
}
