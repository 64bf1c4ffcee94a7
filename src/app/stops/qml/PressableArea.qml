import QtQuick
import Orvel.Kit

// The pressable surface of the stop card's buttons and rows: mouse, Tab focus with a visible
// ring, Enter, Return and Space. Put the face inside it; `radius` shapes the focus ring.
Item {
    id: root

    property string accessibleName: ""
    property real radius: 8
    property bool showsPress: true
    readonly property bool pressed: mouse.pressed

    signal clicked()

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    Accessible.onPressAction: root.clicked()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.clicked();
            event.accepted = true;
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.dark ? "white" : "black"
        opacity: root.showsPress && mouse.pressed ? 0.06 : 0
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.highlightLinkColor
        radius: root.radius + 3
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
