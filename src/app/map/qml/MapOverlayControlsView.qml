import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The column of round buttons at the bottom trailing corner of the space it is given: the legend
// button of the active filter (with a pulse around it after the parking legend first opened by
// itself) and, once the traveller's position is known, locate-me. Reports its size to the store.
Item {
    id: root

    required property MapStore store

    readonly property int filter: store.filterActive
    readonly property bool hasLegend: MapChrome.hasLegend(filter)
    readonly property bool showPulse: filter === FilterPOIType.FilterPOIType.parking
                                      && MapChrome.parkingLegendFlag === 1

    Column {
        id: column
        objectName: "overlayColumn"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        spacing: 10

        onWidthChanged: root.reportSize()
        onHeightChanged: root.reportSize()

        Item {
            objectName: "legendStack"
            visible: root.hasLegend
            width: 40
            height: 40

            Loader {
                objectName: "pulse"
                anchors.centerIn: parent
                active: root.showPulse
                sourceComponent: PulseRings {}
            }
            InfoButton {
                filter: root.filter
            }
        }

        Item {
            objectName: "locateMe"
            visible: root.store.hasUserLocation
            width: 40
            height: 40

            ControlShadow {
                anchors.fill: parent
            }
            ChromeButton {
                anchors.fill: parent
                accessibleName: Strings.text("accessibility_reposition_location")
                onClicked: MapChrome.locateMe(root.store)

                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: Theme.colors.appSystemBackground
                }
                OrvelIcon {
                    objectName: "locateIcon"
                    // Inset 11 points, then nudged 1 left and 1 down.
                    x: 11 - 1
                    y: 11 + 1
                    width: 18
                    height: 18
                    name: root.store.isMapOnNorth ? "icn_location" : "icnLocation-outlined"
                    tint: Theme.colors.appTextColor
                }
            }
        }
    }

    // Every size, an empty column's included: the compass below the controls follows it down.
    function reportSize() {
        root.store.overlayControlsViewSize = Qt.size(column.width + 10, column.height);
    }
    Component.onCompleted: reportSize()
}
