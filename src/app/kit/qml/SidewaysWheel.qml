import QtQuick

// The wheel over a row that scrolls sideways: a vertical turn (a mouse wheel) moves `flickable`
// along the row as a horizontal one (a touchpad) does, a notch at a time. Only while the row can
// move that way: where it fits, or at the end it is turned towards, the turn is left to the list
// or card around the row, so that list still scrolls under the wheel. Presses and clicks go
// through to the row.
MouseArea {
    required property Flickable flickable

    anchors.fill: parent
    acceptedButtons: Qt.NoButton
    onWheel: wheel => {
        const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
            ? (wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.pixelDelta.y)
            : (wheel.angleDelta.x !== 0 ? wheel.angleDelta.x : wheel.angleDelta.y) / 2;
        const last = Math.max(0, flickable.contentWidth - flickable.width);
        const target = Math.max(0, Math.min(last, flickable.contentX - delta));
        wheel.accepted = target !== flickable.contentX;
        flickable.contentX = target;
    }
}
