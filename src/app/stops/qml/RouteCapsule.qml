import QtQuick
import Orvel.Kit
import Orvel.Stops

// A route's short name in a capsule: filled with the route's colour, or outlined in grey on a
// clear ground; a night route adds the night-service mark after the name, a favourite a star at
// the trailing end. The capsule sizes itself to its content and to the width its parent gives
// it: a name too long shrinks to half its size, then is cut short. Stateless; wrap it in a button
// to make it act.
Item {
    id: root

    required property string name
    required property color color
    property bool isNightService: false
    property bool isFilled: true
    property bool isForFavouriteSelection: false
    property bool showFavIndicator: false
    property font font: Theme.font(13, Font.DemiBold)
    // Horizontal (width) and vertical (height) padding around the content.
    property size padding: Qt.size(8, 4)
    // Accepted with the other inputs; the capsule's layout does not use it.
    property real maxWidth: 0

    readonly property color textColor: RouteCapsuleStyle.textColor(root.color, root.isFilled, Theme.dark)
    readonly property color fillColor: root.isFilled ? root.color : "transparent"
    readonly property real outlineWidth: root.isFilled ? 0 : RouteCapsuleStyle.outlineWidth
    readonly property real extraPadding: RouteCapsuleStyle.extraPadding(root.isFilled,
                                                                         root.isForFavouriteSelection,
                                                                         root.showFavIndicator)
    readonly property bool showsMark: RouteCapsuleStyle.showsMark(root.isFilled, root.isForFavouriteSelection,
                                                                   root.showFavIndicator)
    readonly property real sidePadding: root.padding.width + root.extraPadding
    readonly property real nightIconSize: root.isNightService ? Math.round(nameMetrics.height * 0.9) : 0
    // The name's own scale once it has been fitted (1 unless it had to shrink).
    readonly property real nameScale: label.font.pixelSize > 0 && root.font.pixelSize > 0
                                      ? label.font.pixelSize / root.font.pixelSize : 1

    implicitWidth: Math.ceil(nameMetrics.nameWidth) + root.nightIconSize + 2 * root.sidePadding
    implicitHeight: Math.ceil(nameMetrics.height) + 2 * root.padding.height

    Accessible.role: Accessible.StaticText
    Accessible.name: RouteCapsuleStyle.accessibleName(root.name, root.isNightService)

    FontMetrics {
        id: nameMetrics
        font: root.font
        readonly property real nameWidth: nameMetrics.advanceWidth(root.name)
    }

    // The grey outline behind the capsule, inset by its own width at the top and the bottom.
    Rectangle {
        objectName: "capsuleOutline"
        x: 0
        y: root.outlineWidth
        width: root.width
        height: Math.max(0, root.height - 2 * root.outlineWidth)
        radius: height / 2
        color: "transparent"
        border.width: root.outlineWidth
        border.color: RouteCapsuleStyle.outlineColor(Theme.dark)
        visible: root.outlineWidth > 0
    }

    Rectangle {
        objectName: "capsuleFill"
        anchors.fill: parent
        radius: height / 2
        color: root.fillColor
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 0

        Text {
            id: label
            objectName: "capsuleName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(Math.ceil(nameMetrics.nameWidth),
                                        root.width - 2 * root.sidePadding - root.nightIconSize))
            text: root.name
            font.family: root.font.family
            font.weight: root.font.weight
            font.pixelSize: root.font.pixelSize > 0 ? root.font.pixelSize
                                                    : Math.round(root.font.pointSize * 4 / 3)
            color: root.textColor
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize / 2))
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }

        // The night-service mark, in the text colour.
        OrvelIcon {
            objectName: "capsuleNightIcon"
            visible: root.isNightService
            anchors.verticalCenter: parent.verticalCenter
            name: "POI_Night_Service"
            size: root.nightIconSize
            tint: root.textColor
        }
    }

    // The favourite mark at the trailing end.
    OrvelIcon {
        objectName: "capsuleFavouriteMark"
        visible: root.showsMark
        name: "favourited_btn_ic"
        size: 8
        tint: root.isFilled ? "white" : Theme.colors.Favourite_unFavoritedColor
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
