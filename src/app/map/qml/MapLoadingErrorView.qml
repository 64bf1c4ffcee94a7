import QtQuick
import Orvel.Kit
import Orvel.AppMap

// Shown in place of the map when it could not be loaded: a message and a retry button on the
// map's background colour, a fifth of the way down.
Rectangle {
    id: root

    signal retry()

    color: Theme.colors.mapAreaBackground

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height * 0.2
        width: root.width - 56
        spacing: 6

        Text {
            objectName: "errorMessage"
            width: parent.width
            text: Strings.text("error_map_loading")
            font: Theme.font(15, Font.Medium)
            color: Theme.colors.grayTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(font.pixelSize * 1.2) + 5
        }
        ChromeButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryLabel.implicitWidth + 32
            height: retryLabel.implicitHeight + 16
            radius: 8
            accessibleName: retryLabel.text
            onClicked: root.retry()

            Text {
                id: retryLabel
                anchors.centerIn: parent
                text: Strings.capitalized("error_POI_Action_title")
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.highlightLinkColor
            }
        }
    }
}
