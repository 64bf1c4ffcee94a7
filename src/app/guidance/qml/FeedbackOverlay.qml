import QtQuick
import Orvel.Kit

// The feedback sheets' dimming colour over everything the sheet covers (the whole window). It
// takes every click and wheel turn that the sheet's cards do not, so nothing reaches the map.
Rectangle {
    anchors.fill: parent
    color: (Theme.dark, Theme.color("TurnByTurn.Feedback.backgroundOverlay"))

    PointerStop {}
}
