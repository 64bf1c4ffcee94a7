import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards

// Choosing a place on the map: a back button at the top left and, at the bottom, a panel that
// asks the traveller to right-click the map to drop a pin, with the map's floating controls 16
// above it (up to 120 high with a known position, 60 without). The map handles the press itself;
// the overlay takes no input outside its pieces.
Item {
    id: root

    required property MapStore mapStore

    signal backTapped()

    MapCardBackButton {
        onClicked: root.backTapped()
    }

    MapOverlayControlsView {
        objectName: "findingOnMapControls"
        anchors.bottom: panel.top
        anchors.bottomMargin: 16
        width: parent.width
        height: root.mapStore.hasUserLocation ? 120 : 60
        store: root.mapStore
    }
    CardShadow {
        anchors.fill: panel
        radius: 9
        layers: 4
        shadowRadius: 17
        offsetY: -4
        color: Qt.rgba(0, 0, 0, 0.07)
    }
    Rectangle {
        id: panel
        objectName: "findingOnMapPanel"
        anchors.bottom: parent.bottom
        width: parent.width
        height: column.implicitHeight
        color: Theme.colors.appSystemBackground
        radius: 9
        PointerStop {}

        // Square bottom corners: a plain strip covers the lower half of the rounding.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height / 2
            color: parent.color
        }

        // The default spacing between the items: a 27-point blank, the hand, the title with 12
        // above it, the hint with 30 below it.
        Column {
            id: column
            width: parent.width
            spacing: Defaults.spacing
            bottomPadding: 30

            Item { width: 1; height: 27 }
            OrvelIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "hand_point_ic"
                width: 24
                height: 29
                tint: Theme.colors.appTextColor
            }
            SpacedText {
                objectName: "findingOnMapTitle"
                topPadding: 12
                width: parent.width
                lineSpacing: 4
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Strings.text("choose_on_map")
                font: Theme.font(20, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
            SpacedText {
                objectName: "findingOnMapHint"
                width: parent.width
                lineSpacing: 4
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Strings.text("long_press_to_drop_pin")
                font: Theme.font(12, Font.Normal)
                color: Theme.colors.appTextColor
                opacity: 0.7
            }
        }
    }
}
