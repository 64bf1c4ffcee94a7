import QtQuick
import Orvel.Kit

// A plain text button (Cancel, re-enter the number, a link): mouse, Tab with a visible focus
// ring, Enter, Return and Space.
Item {
    id: root

    required property string text
    property font font: Theme.font(15, Font.Normal)
    property color color: Theme.colors.highlightLinkColor
    property bool underline: false
    property int horizontalAlignment: Text.AlignLeft
    property int maximumLineCount: 2

    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: Math.max(label.implicitHeight, 24)
    activeFocusOnTab: enabled
    opacity: enabled ? 1.0 : 0.6
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            if (root.enabled)
                root.clicked();
            event.accepted = true;
        }
    }

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: root.text
        font.family: root.font.family
        font.pixelSize: root.font.pixelSize
        font.weight: root.font.weight
        font.underline: root.underline
        color: root.color
        wrapMode: Text.WordWrap
        maximumLineCount: root.maximumLineCount
        elide: Text.ElideRight
        horizontalAlignment: root.horizontalAlignment
    }
    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    FocusRing {
        anchors.fill: parent
        radius: 6
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
