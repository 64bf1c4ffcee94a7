import QtQuick
import Orvel.Kit
import Orvel.AppMap

// Shown in place of the map when it could not be loaded: a message and a retry button on the
// map's background colour, a fifth of the way down. The panel fills the window; beside a card
// column at the window's left its content keeps to the open map, centred there.
Rectangle {
    id: root

    signal retry()
    // The width of the card column at the left edge of a wide window, or 0.
    property real cardColumnWidth: 0

    color: Theme.colors.mapAreaBackground

    Column {
        x: root.cardColumnWidth + 28
        y: root.height * 0.2
        width: root.width - root.cardColumnWidth - 56
        spacing: 6

        SpacedText {
            objectName: "errorMessage"
            width: parent.width
            text: Strings.text("error_map_loading")
            font: Theme.font(15, Font.Medium)
            color: Theme.colors.grayTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineSpacing: 5
        }
        ChromeButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryLabel.implicitWidth + 2 * Defaults.padding
            height: retryLabel.implicitHeight + 2 * Defaults.padding
            radius: 8
            accessibleName: retryLabel.text
            onClicked: root.retry()

            SpacedText {
                id: retryLabel
                objectName: "retryLabel"
                anchors.centerIn: parent
                lineSpacing: 5
                text: Strings.capitalized("error_POI_Action_title")
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.highlightLinkColor
            }
        }
    }
}
