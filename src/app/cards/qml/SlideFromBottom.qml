import QtQuick

// A layer's entrance: it comes up from below the bottom edge with the cards' ease-in of 0.3 s.
// Moves the drawing only, so the layer's own geometry is final from the start.
Translate {
    id: root

    required property real distance

    NumberAnimation on y {
        from: root.distance
        to: 0
        duration: 300
        easing.type: Easing.InQuad
    }
}
