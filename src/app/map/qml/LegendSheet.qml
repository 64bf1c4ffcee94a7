import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The card every legend sheet shares: a header, a scrolling list of rows, a divider and the
// full-width "OK" button, on the app's background with rounded corners and a drop shadow, placed
// over the dimmed app. In a wide window the card keeps to the cards' column at the left edge, the
// map beside it, as every card does. The list's height follows the sheet's rule: at least
// `floorHeight` and as tall as header, rows and button need (`fixedHeight` instead, when set),
// never taller than the window allows. Escape and Enter press "OK" (a focused button takes its
// own Enter first).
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

    // The width the cards take: the whole of a narrow window, a column of at most 480 in a wide one.
    readonly property real columnWidth: root.width > 600 ? Math.min(root.width, 480) : root.width
    // The width a row of the list has.
    readonly property real rowWidth: list.width

    readonly property real contentNeed: header.height + rowsColumn.height + okButton.height + 1
    readonly property real stackHeight: fixedHeight >= 0
        ? Math.min(fixedHeight, root.height)
        : Math.min(Math.max(floorHeight, contentNeed), root.height - 24 - 2 * verticalMargin)

    focus: true
    Keys.onEscapePressed: okButton.clicked()
    Keys.onReturnPressed: okButton.clicked()
    Keys.onEnterPressed: okButton.clicked()
    Component.onCompleted: forceActiveFocus()

    Item {
        id: card
        objectName: "legendCard"
        x: root.horizontalMargin
        width: Math.max(0, root.columnWidth - 2 * root.horizontalMargin)
        height: root.stackHeight + 24
        anchors.verticalCenter: parent.verticalCenter

        CardShadow {
            anchors.fill: parent
            radius: 12
            layers: 5
            shadowRadius: 3
            offsetY: 5
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.appSystemBackground
            PointerStop {}
        }

        Column {
            id: header
            y: 24
            x: root.headerLeading
            width: card.width - root.headerLeading - root.headerTrailing
            spacing: 9
            bottomPadding: 24

            // The title keeps its own width at the leading edge; a bold title that wraps centres
            // its lines.
            LegendText {
                width: Math.min(implicitWidth, parent.width)
                text: root.title
                font: Theme.font(18, root.boldTitle ? Font.Bold : Font.Medium)
                lineSpacing: root.boldTitle ? 5 : 0
                horizontalAlignment: root.boldTitle ? Text.AlignHCenter : Text.AlignLeft
            }
            LegendText {
                visible: root.subtitle !== ""
                width: parent.width
                text: root.subtitle
                lineSpacing: 4 / 3
            }
        }

        Flickable {
            id: list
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
            objectName: "legendDivider"
            color: Theme.colors.separator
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
                text: Strings.upper("shared_ok")
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.modelActionColor
            }
        }
    }
}
