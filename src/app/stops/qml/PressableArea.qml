import QtQuick
import Orvel.Kit

// The pressable surface of the stop card's buttons and rows: mouse, Tab focus with a visible
// ring, Enter, Return and Space. Put the face inside it; `radius` shapes the focus ring.
Item {
    id: root

    property string accessibleName: ""
    property real radius: 8
    property bool showsPress: true
    // How far outside the surface the focus ring lies; negative draws it inside, for a row whose
    // list clips what lies outside it.
    property real ringOutset: 3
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

    FocusRing {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -root.ringOutset
        z: 1
        radius: Math.max(0, root.radius + root.ringOutset)
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
