import QtQuick
import QtQuick.Controls.Basic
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
    // The list's own margins in the card, and the rows' margins inside it (the scroll bar stands
    // at the list's trailing edge).
    property real rowsLeading: 26
    property real rowsTrailing: 28
    property real rowsInset: 0
    property real headerLeading: 26
    property real headerTrailing: 0

    // The width the cards take: the whole of a narrow window, a column of at most 480 in a wide one.
    readonly property real columnWidth: root.width > 600 ? Math.min(root.width, 480) : root.width
    // The width a row of the list has.
    readonly property real rowWidth: rowsColumn.width

    // What the sheet's rule sums: the header (with the room under it), all the rows and the button.
    // The divider and the spacing between them come out of the list's share, which then scrolls.
    readonly property real contentNeed: header.height + rowsColumn.height + okButton.height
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

        ModalDropShadow {
            anchors.fill: parent
            radius: 12
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.appSystemBackground
            PointerStop {}
        }

        Column {
            id: header
            objectName: "legendHeader"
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
            objectName: "legendRows"
            anchors.top: header.bottom
            anchors.topMargin: Defaults.spacing
            anchors.bottom: divider.top
            anchors.bottomMargin: Defaults.spacing
            x: root.rowsLeading
            width: card.width - root.rowsLeading - root.rowsTrailing
            contentHeight: rowsColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { objectName: "legendScrollBar" }

            Column {
                id: rowsColumn
                x: root.rowsInset
                width: list.width - 2 * root.rowsInset
                spacing: root.rowSpacing
            }
        }

        Rectangle {
            id: divider
            anchors.bottom: okButton.top
            anchors.bottomMargin: Defaults.spacing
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
            height: okLabel.implicitHeight + 2 * Defaults.padding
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
