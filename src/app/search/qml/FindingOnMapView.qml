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
        y: 20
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

        Column {
            id: column
            width: parent.width
            topPadding: 27
            bottomPadding: 30

            OrvelIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "hand_point_ic"
                width: 24
                height: 29
                tint: Theme.colors.appTextColor
            }
            Text {
                topPadding: 12
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Strings.text("choose_on_map")
                font: Theme.font(20, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
            Text {
                topPadding: 4
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Strings.text("long_press_to_drop_pin")
                font: Theme.font(12, Font.Normal)
                color: Theme.colors.appTextColor
                opacity: 0.7
                wrapMode: Text.WordWrap
            }
        }
    }
}
