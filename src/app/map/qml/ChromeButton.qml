import QtQuick
import Orvel.Kit

// The pressable surface of the map's round buttons and chips: mouse, Tab focus with a visible
// ring, Enter, Return and Space. Put the face inside it; `radius` shapes the focus ring.
Item {
    id: root

    property string accessibleName: ""
    property real radius: height / 2
    // How far inside the button's edge its focus ring is drawn: a face smaller than the touch
    // area (a round face on a box's edge, near the window's) keeps its ring round the face.
    property real focusRingInset: 0
    // The same above and below alone: a link padded for its presses, whose list clips what lies
    // beyond its edge, keeps its ring round its text.
    property real focusRingVerticalInset: focusRingInset
    // Off where the button's host draws the ring itself (over something that covers the button).
    property bool showsFocusRing: true
    readonly property bool keyboardFocused: root.activeFocus && Theme.keyboardFocusVisible
    readonly property bool pressed: mouse.pressed

    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    Accessible.onPressAction: root.clicked()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.clicked();
            event.accepted = true;
        }
    }

    // Inside a list that scrolls up and down (which stands on its card's or sheet's own stop) the
    // wheel goes on to the list; anywhere else the button keeps it from the map.
    readonly property bool inVerticalList: {
        for (let p = root.parent; p; p = p.parent) {
            if (p instanceof Flickable && p.flickableDirection !== Flickable.HorizontalFlick)
                return true;
        }
        return false;
    }
    PointerStop {
        onWheel: wheel => wheel.accepted = !root.inVerticalList
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    FocusRing {
        anchors.fill: parent
        anchors.leftMargin: root.focusRingInset - 3
        anchors.rightMargin: root.focusRingInset - 3
        anchors.topMargin: root.focusRingVerticalInset - 3
        anchors.bottomMargin: root.focusRingVerticalInset - 3
        radius: root.radius
        visible: root.showsFocusRing && root.keyboardFocused
    }
}
