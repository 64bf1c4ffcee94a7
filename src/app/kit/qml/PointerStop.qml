import QtQuick

// The one surface every layer drawn over the map stands on: a card, a sheet, a banner, a menu, a
// guidance panel, a picker, an alert and each of the map's own controls. Placed first in the
// surface (under its content), it takes every press (left, right, middle) and every wheel turn
// that lands there and that nothing above it took, so none of them reaches the map or the layer
// under it; handlers declared inside it (a card's drag) and controls above it still get theirs.
// The test sessions' sweep (ORVEL_SWEEP, the sweep step) checks in every state of the screen tour
// that the map receives the pointer exactly where nothing is drawn over it.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    onWheel: wheel => wheel.accepted = true
}
