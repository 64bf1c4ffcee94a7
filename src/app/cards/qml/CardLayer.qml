import QtQuick
import Orvel.Kit

// One layer of the map screen's card stack, made while `shown` holds. A layer with `slides` moves
// in from the bottom edge, and out to it before it is removed, when its flag changes inside the
// card animation (the view state says so; the coordinator's and the cards' own writes are made
// there), with the cards' ease-in of 0.3 s, or inside the default animation (a card swiped away),
// with that; a flag written outside both shows or removes the layer at once. `alwaysSlides` makes
// every change move (a panel with an animation of its own), `leavesAtOnce` takes such a layer away
// without moving (a sheet whose closing writes are plain). A leaving layer takes no input; shown
// again while it leaves, it returns to its place at once with what it holds.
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
    property bool leavesAtOnce: false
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

    // The animation of the move under way or last made: the default one, or the cards' ease-in.
    property bool movesInDefaultAnimation: root.defaultAnimation
    readonly property int motionDuration: root.movesInDefaultAnimation ? Defaults.animationDuration : 300
    readonly property int motionEasing: root.movesInDefaultAnimation ? Defaults.animationEasing : Easing.InQuad

    // Whether the change of the flag now being written moves the layer, and in which animation.
    function animatedChange(entering) {
        if (!root.slides || (!entering && root.leavesAtOnce))
            return false;
        if (root.viewState !== null && root.viewState.isInDefaultAnimation()) {
            root.movesInDefaultAnimation = true;
            return true;
        }
        if (root.alwaysSlides || (root.viewState !== null && root.viewState.isInCardAnimation())) {
            root.movesInDefaultAnimation = root.alwaysSlides && root.defaultAnimation;
            return true;
        }
        return false;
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
            const slide = !returning && animatedChange(true);
            active = true;
            takeKeyboard(); // a layer kept while it left is shown again
            if (slide && height > 0) {
                slideOffset = height;
                entrance.restart();
            }
        } else if (status === Loader.Ready && height > 0 && animatedChange(false)) {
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
        duration: root.motionDuration
        easing.type: root.motionEasing
    }
    NumberAnimation {
        id: exit
        target: root
        property: "slideOffset"
        from: 0
        to: root.height
        duration: root.motionDuration
        easing.type: root.motionEasing
        onFinished: {
            root.active = false;
            root.slideOffset = 0;
        }
    }
}
