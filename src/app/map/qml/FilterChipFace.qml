import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The look of one filter chip: its shadow, its pill (filled when its filter is the map's active
// one) and its icon with its title. The chip draws it; so do the strips of the bar's fade where
// the renderer draws no mask.
Item {
    id: root

    required property int filterItem
    required property MapStore store

    readonly property bool selected: store.filterActive === filterItem
    readonly property color fill: selected && !Theme.dark ? Theme.colors.appTextColor
                                                          : Theme.colors.appSystemBackground
    readonly property color foreground: selected && !Theme.dark ? "white" : Theme.colors.appTextColor
    readonly property color outline: selected ? Theme.colors.appTextColor : Theme.colors.appSystemBackground
    readonly property string title: title.text

    CardShadow {
        anchors.fill: parent
        radius: 18
        layers: 3
        shadowRadius: 2
        offsetY: 1
        color: Qt.rgba(Theme.colors.appTextColor.r, Theme.colors.appTextColor.g,
                       Theme.colors.appTextColor.b, 0.32)
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: root.fill
    }
    // The 1-point outline is centred on the pill's edge: half of it inside, half outside.
    Rectangle {
        objectName: "chipOutline"
        anchors.fill: parent
        anchors.margins: -0.5
        radius: 18.5
        color: "transparent"
        border.width: 1
        border.color: root.outline
    }
    Row {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 26)
        spacing: 8

        OrvelIcon {
            id: icon
            objectName: "chipIcon"
            visible: name !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: MapChrome.chipIcon(root.filterItem)
            width: MapChrome.chipIconWidth(root.filterItem)
            height: 24
            tint: root.foreground
        }
        // A long title shrinks, down to half its size (7.5 points), rather than wrapping; past
        // that it is cut short. The text is drawn at its size and scaled, so the least size is
        // not rounded to a whole pixel.
        Item {
            id: titleBox
            objectName: "chipTitleBox"
            anchors.verticalCenter: parent.verticalCenter
            // 8 of inset before the title; the icon and the stack's spacing take the rest.
            readonly property real room: Math.max(0, root.width - 26
                                                     - (icon.visible ? icon.width + parent.spacing : 0) - 8)
            readonly property real titleScale: Math.max(0.5,
                                                        Math.min(1, room / Math.max(1, metrics.advanceWidth)))
            width: 8 + Math.min(metrics.advanceWidth * titleScale, room)
            // The full size's line height, the shrunk text centred in it: it stays on the icon's
            // centre line.
            height: 24
            TextMetrics {
                id: metrics
                font: title.font
                text: title.text
            }
            Text {
                id: title
                objectName: "chipTitle"
                x: 8
                width: Math.min(Math.ceil(metrics.advanceWidth), titleBox.room / titleBox.titleScale)
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: MapChrome.chipTitle(root.filterItem)
                font: Theme.font(15, Font.DemiBold)
                color: root.foreground
                maximumLineCount: 1
                elide: Text.ElideRight
                transform: Scale {
                    origin.y: title.height / 2
                    xScale: titleBox.titleScale
                    yScale: titleBox.titleScale
                }
            }
        }
    }
}
