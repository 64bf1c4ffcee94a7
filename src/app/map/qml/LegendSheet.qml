import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The card every legend sheet shares: a header, a scrolling list of rows, a divider and the
// full-width "OK" button, on the app's background with rounded corners and a drop shadow, placed
// over the dimmed app. The list's height follows the sheet's rule: at least `floorHeight` and as
// tall as header, rows and button need (`fixedHeight` instead, when set), never taller than the
// window allows. Escape presses "OK".
Item {
    id: root

    required property string title
    property string subtitle: ""
    property bool boldTitle: false
    property real floorHeight: 380
    property real fixedHeight: -1
    property real horizontalMargin: 20
    property real verticalMargin: 0
    property bool parking: false
    default property alias rows: rowsColumn.data
    property real rowSpacing: 15
    property real rowsLeading: 26
    property real rowsTrailing: 28
    property real headerLeading: 26
    property real headerTrailing: 0

    readonly property real contentNeed: header.height + rowsColumn.height + okButton.height + 1
    readonly property real stackHeight: fixedHeight >= 0
        ? Math.min(fixedHeight, root.height)
        : Math.min(Math.max(floorHeight, contentNeed), root.height - 24 - 2 * verticalMargin)

    focus: true
    Keys.onEscapePressed: okButton.clicked()
    Component.onCompleted: forceActiveFocus()

    Item {
        id: card
        objectName: "legendCard"
        x: root.horizontalMargin
        width: root.width - 2 * root.horizontalMargin
        height: root.stackHeight + 24
        anchors.verticalCenter: parent.verticalCenter

        CardShadow {
            anchors.fill: parent
            radius: 12
            layers: 5
            spread: 6
            offsetY: 5
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.appSystemBackground
        }

        Column {
            id: header
            objectName: "legendHeader"
            y: 24
            x: root.headerLeading
            width: card.width - root.headerLeading - root.headerTrailing
            spacing: 9
            bottomPadding: 24

            Text {
                width: parent.width
                text: root.title
                font: Theme.font(18, root.boldTitle ? Font.Bold : Font.Medium)
                color: Theme.colors.appTextColor
                wrapMode: Text.WordWrap
                lineHeightMode: root.boldTitle ? Text.FixedHeight : Text.ProportionalHeight
                lineHeight: root.boldTitle ? Math.round(font.pixelSize * 1.2) + 5 : 1.0
            }
            Text {
                visible: root.subtitle !== ""
                width: parent.width
                text: root.subtitle
                font: Theme.font(12, Font.Normal)
                color: Theme.colors.appTextColor
                wrapMode: Text.WordWrap
            }
        }

        Flickable {
            id: list
            objectName: "legendRows"
            anchors.top: header.bottom
            anchors.bottom: divider.top
            x: root.rowsLeading
            width: card.width - root.rowsLeading - root.rowsTrailing
            contentHeight: rowsColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rowsColumn
                width: list.width
                spacing: root.rowSpacing
                bottomPadding: 12
            }
        }

        Rectangle {
            id: divider
            anchors.bottom: okButton.top
            width: card.width
            height: 1
            color: Theme.colors.Favourite_lineSeparateColor
        }

        ChromeButton {
            id: okButton
            objectName: "okButton"
            anchors.bottom: parent.bottom
            width: card.width
            height: okLabel.implicitHeight + 32
            radius: 12
            accessibleName: okLabel.text
            onClicked: MapChrome.closeLegend(root.parking)

            Text {
                id: okLabel
                anchors.centerIn: parent
                text: MapChrome.text("shared_ok").toUpperCase()
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.modelActionColor
            }
        }
    }
}
