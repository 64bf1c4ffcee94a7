import QtQuick
import Orvel.Kit

// One layer of the map screen's card stack, made while `shown` holds. A layer with `slides` moves
// in from the bottom edge, and out to it before it is removed, when its flag changes inside the
// card animation (the view state says so; the coordinator's and the cards' own writes are made
// there), with the cards' ease-in of 0.3 s; a flag written outside it shows or removes the layer
// at once. `alwaysSlides` makes every change move (a panel with an animation of its own). A
// leaving layer takes no input; shown again while it leaves, it returns to its place at once with
// what it holds.
//
// A `covered` layer lies under one that covers it whole and takes its keys: it takes no input and
// has no place in the Tab chain. A layer that `takesKeyboard` (one that covers the whole card
// column) takes the keyboard when it shows, unless something in it already took it.
//
// `movesWhole` off leaves the layer in place and only reports the offset in `slideOffset`, for a
// layer whose card alone moves while the rest of it (a back button) simply comes and goes.
Loader {
    id: root

    property bool shown: false
    property QtObject viewState: null
    property bool slides: true
    property bool alwaysSlides: false
    // The layer moves with the default animation rather than the cards' ease-in of 0.3 s.
    property bool defaultAnimation: false
    property bool movesWhole: true
    // Off for a layer whose content starts afresh at each opening (a sheet's working copy): shown
    // again while it leaves, it is made anew and moves in.
    property bool keepsWhileLeaving: true
    // How far down the layer is moved.
    property real slideOffset: 0
    property bool covered: false
    property bool takesKeyboard: false
    readonly property bool leaving: active && !shown

    active: false
    enabled: shown && !covered
    transform: Translate { y: root.movesWhole ? root.slideOffset : 0 }

    function animatedChange() {
        return root.slides
               && (root.alwaysSlides || (root.viewState !== null && root.viewState.isInCardAnimation()));
    }

    Component.onCompleted: active = shown
    onLoaded: takeKeyboard()
    function takeKeyboard() {
        if (root.takesKeyboard && root.shown && root.item && !root.item.activeFocus)
            root.item.forceActiveFocus();
    }
    onShownChanged: {
        if (shown) {
            const returning = exit.running && keepsWhileLeaving;
            if (exit.running && !returning)
                active = false;
            exit.stop();
            slideOffset = 0;
            const slide = !returning && animatedChange();
            active = true;
            takeKeyboard(); // a layer kept while it left is shown again
            if (slide && height > 0) {
                slideOffset = height;
                entrance.restart();
            }
        } else if (status === Loader.Ready && height > 0 && animatedChange()) {
            entrance.stop();
            exit.restart();
        } else {
            entrance.stop();
            slideOffset = 0;
            active = false;
        }
    }

    NumberAnimation {
        id: entrance
        target: root
        property: "slideOffset"
        to: 0
        duration: root.defaultAnimation ? Defaults.animationDuration : 300
        easing.type: root.defaultAnimation ? Defaults.animationEasing : Easing.InQuad
    }
    NumberAnimation {
        id: exit
        target: root
        property: "slideOffset"
        from: 0
        to: root.height
        duration: root.defaultAnimation ? Defaults.animationDuration : 300
        easing.type: root.defaultAnimation ? Defaults.animationEasing : Easing.InQuad
        onFinished: {
            root.active = false;
            root.slideOffset = 0;
        }
    }
}
