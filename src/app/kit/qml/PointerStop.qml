import QtQuick

// Takes every press (left, right, middle) and every wheel turn that lands on the surface it fills
// and that nothing above it took: a card's or a sheet's surface under its content, so that none of
// them reaches the map or the layer under it. Handlers declared inside it (a card's drag) still
// see the presses it takes.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    onWheel: wheel => wheel.accepted = true
}
