import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The app's primary button: a 44-point capsule with an optional icon and a text, in the colours
// of the current appearance, with an optional 1-point outline. Tab reaches it with a visible
// ring; Enter, Return and Space press it. A disabled button takes no input.
Item {
    id: root

    required property string text
    property string icon: ""
    required property color foregroundColor
    required property color foregroundColorDark
    required property color backgroundColor
    required property color backgroundColorDark
    required property color boarderColor
    required property color boarderColorDark
    property bool hasBoarder: false
    // The name UI automation finds the button by (the scripted sessions' tap step takes it).
    property string accessibilityIdentifier: ""

    readonly property color chosenForeground: Theme.dark ? foregroundColorDark : foregroundColor
    readonly property color chosenBackground: Theme.dark ? backgroundColorDark : backgroundColor
    readonly property color chosenBoarder: Theme.dark ? boarderColorDark : boarderColor

    signal clicked()

    implicitWidth: 320
    implicitHeight: 44
    height: 44

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: if (root.enabled) root.clicked()

    activeFocusOnTab: enabled
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            if (root.enabled)
                root.clicked();
            event.accepted = true;
        }
    }

    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: height / 2
        color: root.chosenBackground

        RowLayout {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            spacing: Defaults.spacing

            OrvelIcon {
                visible: root.icon !== ""
                name: root.icon
                // Not square: the layout takes the icon's 11 by 15 from its preferred size.
                Layout.preferredWidth: 11
                Layout.preferredHeight: 15
                width: 11
                height: 15
                tint: root.chosenForeground
                fillMode: Image.Stretch
            }
            SpacedText {
                id: label
                objectName: "label"
                Layout.maximumWidth: capsule.width - 32 - (root.icon !== "" ? 11 + parent.spacing : 0)
                text: root.text
                font: Theme.font(15, Font.DemiBold)
                color: root.chosenForeground
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                lineSpacing: 5
            }
        }

        // Pressed feedback, inside the capsule.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.dark ? "white" : "black"
            opacity: mouse.pressed ? 0.08 : 0
        }
    }

    // The outline reaches 1 point beyond the fill on the leading and top edges only.
    Rectangle {
        objectName: "outline"
        x: -1
        y: -1
        width: parent.width + 1
        height: parent.height + 1
        radius: height / 2
        color: "transparent"
        border.width: root.hasBoarder ? 1 : 0
        border.color: root.chosenBoarder
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }

    FocusRing {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
