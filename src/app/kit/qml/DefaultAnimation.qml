import QtQuick

// The default animation (`Defaults.animationDuration`, ease-in-out) for a Behavior or transition:
// `Behavior on y { DefaultAnimation {} }`.
NumberAnimation {
    duration: Defaults.animationDuration
    easing.type: Defaults.animationEasing
}
