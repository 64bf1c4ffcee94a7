import QtQuick
import Orvel.Kit
import Orvel.Guidance

// The close button of the feedback sheets: a filled cross in a circle, 20 points, with 16 points
// of touch area on every side; reached with Tab, pressed with Enter or Space. A click runs the close
// action first and then dismisses the keyboard, by taking the focus from the field that held it.
Item {
    id: root

    signal clicked()

    width: 20 + 2 * 16
    height: 20 + 2 * 16
    z: 1
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: Strings.text("shared_close")
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    OrvelIcon {
        anchors.centerIn: parent
        size: 20
        name: "xmark.circle.fill"
        tint: (Theme.dark, Theme.color("TurnByTurn.Feedback.close"))
    }
    MouseArea {
        anchors.fill: parent
        onClicked: { root.clicked(); root.forceActiveFocus(); }
    }
    FocusRing {
        anchors.centerIn: parent
        width: 28; height: 28; radius: 14
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
