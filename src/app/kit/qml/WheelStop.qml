import QtQuick

// Takes the wheel over the surface it fills, and nothing else: a card's lists scroll with it, and
// what is left over (a list at its end, a part that does not scroll) never reaches the map under
// the card. Presses, drags and clicks pass as before.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.NoButton
    onWheel: wheel => wheel.accepted = true
}
