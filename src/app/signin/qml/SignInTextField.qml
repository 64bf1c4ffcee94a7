import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// Every text field of the sign-in sheet looks the same: the field padded by 8 on a grey box with
// 8-point corners, as wide as its container and 42 high, in every state. Tab reaches it; its ring
// shows the focus.
Rectangle {
    id: root

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias inputMethodHints: field.inputMethodHints
    property alias field: field
    property alias isResponder: field.isResponder

    Layout.fillWidth: true
    Layout.preferredHeight: 42
    implicitHeight: 42
    implicitWidth: 320
    radius: 8
    color: Theme.colors.systemGray5

    OrvelTextField {
        id: field
        anchors.fill: parent
        anchors.margins: 8
        activeFocusOnTab: true
        isResponder: false
    }
    FocusRing {
        anchors.fill: parent
        visible: field.activeFocus && Theme.keyboardFocusVisible
    }
}
