pragma Singleton
import QtQuick

// The figures every view reads "the default padding", "the default spacing" and "the default
// animation" as: one home, so the views cannot drift apart.
QtObject {
    // Around a block of content (the platform's standard padding).
    readonly property int padding: 16
    // Between the items of a stack.
    readonly property int spacing: 8
    // The default animation: 0.35 s, ease-in-out. `DefaultAnimation` is the animation itself.
    readonly property int animationDuration: 350
    readonly property int animationEasing: Easing.InOutQuad
    // The window has no status bar: a control a layout puts at the top safe area's edge (a card's
    // back button) stands this far below the window's top instead, so it never touches the edge.
    readonly property int topEdgeClearance: 20
}
