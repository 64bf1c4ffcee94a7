import QtQuick
import Orvel.Kit

// A failure said in place, on a faint red ground, with a retry button at its trailing end. It
// takes no room while `text` is empty. The retry is reached with Tab and pressed with Enter or
// Space.
Item {
    id: root

    property string text: ""
    required property string retryText
    property string retryName: "" // the retry button's object name

    signal retryTapped()

    visible: root.text !== ""
    height: visible ? Math.max(40, problemText.implicitHeight + 12) : 0

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(Theme.colors.red.r, Theme.colors.red.g, Theme.colors.red.b, 0.12)
    }
    Text {
        id: problemText
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24 - retry.width
        text: root.text
        wrapMode: Text.WordWrap
        font: Theme.font(13, Font.Normal)
        color: Theme.colors.appTextColor
    }
    Item {
        id: retry
        objectName: root.retryName
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: retryLabel.implicitWidth + 24
        height: 32
        activeFocusOnTab: root.visible
        Accessible.role: Accessible.Button
        Accessible.name: retryLabel.text
        Accessible.onPressAction: root.retryTapped()
        Keys.onReturnPressed: root.retryTapped()
        Keys.onEnterPressed: root.retryTapped()
        Keys.onSpacePressed: root.retryTapped()
        FocusRing {
            anchors.margins: 0
            anchors.fill: parent
            radius: 16
            visible: retry.activeFocus && Theme.keyboardFocusVisible
        }
        Text {
            id: retryLabel
            anchors.centerIn: parent
            text: root.retryText.toUpperCase()
            font: Theme.font(13, Font.DemiBold)
            color: Theme.colors.highlightLinkColor
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.retryTapped()
        }
    }
}
