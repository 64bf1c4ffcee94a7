import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The failure banner: a grey strip at the very top with an info icon, a bold title, a lighter
// detail line and one icon button (retry or close). It slides in from the top while `show` is
// true. The banner store decides what it shows and what the button does; the view only tells it
// that the button was tapped. Its text, icons and focus ring are plain white on the grey strip in
// both appearances. The strip takes every click and wheel turn on it, so nothing under
// it is pressed; `coveredHeight` is how far down it reaches, for the screen to stand below it.
Item {
    id: root

    required property int type            // BannerType.Retry or BannerType.Close
    required property string title
    required property string message
    required property string buttonText   // the button's accessible name
    required property bool show
    property real topInset: 30             // the window has no safe-area inset: the fallback applies

    readonly property real coveredHeight: strip.visible ? Math.max(0, strip.y + strip.height) : 0

    signal buttonTapped()

    implicitWidth: 430
    implicitHeight: strip.height
    height: strip.height
    clip: false

    Rectangle {
        id: strip
        objectName: "bannerStrip"
        width: root.width
        height: row.implicitHeight + root.topInset + 16
        y: root.show ? 0 : -height
        opacity: root.show ? 1 : 0
        visible: opacity > 0
        color: Theme.colors.bannerGray
        Behavior on y { DefaultAnimation {} }
        Behavior on opacity { DefaultAnimation {} }

        PointerStop {}

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: root.topInset
            spacing: Defaults.spacing

            OrvelIcon {
                name: "info_icon"
                size: 16
                tint: "white"
                Layout.alignment: Qt.AlignVCenter
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                SpacedText {
                    objectName: "bannerTitle"
                    Layout.fillWidth: true
                    text: root.title
                    font: Theme.font(16, Font.Bold)
                    color: "white"
                    wrapMode: Text.WordWrap
                    lineSpacing: 5
                }
                SpacedText {
                    objectName: "bannerMessage"
                    Layout.fillWidth: true
                    text: root.message
                    font: Theme.font(15, Font.Light)
                    color: "white"
                    wrapMode: Text.WordWrap
                    lineSpacing: 5
                }
            }
            OrvelIcon {
                id: button
                objectName: "bannerButton"
                name: root.type === BannerType.Close ? "close_icon" : "refresh_icon"
                size: 16
                tint: "white"
                Layout.alignment: Qt.AlignVCenter
                Accessible.role: Accessible.Button
                Accessible.name: root.buttonText
                Accessible.onPressAction: if (root.show) root.buttonTapped()
                // Tab reaches the button while the banner shows; Enter and Space press it.
                activeFocusOnTab: root.show
                Keys.onReturnPressed: if (root.show) root.buttonTapped()
                Keys.onEnterPressed: if (root.show) root.buttonTapped()
                Keys.onSpacePressed: if (root.show) root.buttonTapped()
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -14
                    enabled: root.show
                    onClicked: root.buttonTapped()
                }
                FocusRing {
                    objectName: "bannerButtonFocusRing"
                    anchors.fill: parent
                    anchors.margins: -8
                    radius: width / 2
                    border.color: "white"
                    visible: button.activeFocus && Theme.keyboardFocusVisible
                }
            }
        }
    }
}
