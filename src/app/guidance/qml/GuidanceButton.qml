import QtQuick
import Orvel.Kit
import Orvel.Guidance

// A tappable control of the guidance screens: a rounded surface with a text or a glyph, reached
// with Tab (focus ring), pressed with Enter or Space.
Rectangle {
    id: root

    property string text: ""
    property color textColor: Theme.colors.appTextColor
    property real fontSize: 15
    property int fontWeight: Font.DemiBold
    property string accessibleName: text

    signal clicked()

    implicitWidth: Math.max(44, label.implicitWidth + 32)
    implicitHeight: 44
    radius: height / 2
    color: Theme.colors.appSystemBackground
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    opacity: enabled ? 1 : 0.5

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    PointerStop {}
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        font: Theme.font(root.fontSize, root.fontWeight)
        color: root.textColor
    }
    MouseArea {
        anchors.fill: parent
        onClicked: { root.forceActiveFocus(); root.clicked(); }
    }
    FocusRing {
        anchors.fill: parent
        anchors.margins: -3
        visible: root.activeFocus && Theme.keyboardFocusVisible
        radius: root.radius + 3
    }
}
