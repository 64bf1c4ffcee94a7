import QtQuick
import Orvel.Kit
import Orvel.Stops

// The stop card's route chips: "show all" and one capsule per route of the stop, in a strip that
// scrolls sideways (wheel or drag). A filled chip is selected; an empty selection means every
// route. Each click edits the store's route filter, which refetches the departures.
Flickable {
    id: root
    objectName: "routeChips"

    required property PointOfInterestDetailsStore store

    height: 44
    contentWidth: chipsRow.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chipsRow
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        leftPadding: 2
        rightPadding: 2

        Repeater {
            model: root.store ? root.store.routeChips : []
            PressableArea {
                id: chip
                required property var modelData
                required property int index
                objectName: modelData.showAll ? "routeChipAll" : "routeChip_" + modelData.id
                width: capsule.width
                height: capsule.height
                radius: height / 2
                showsPress: false
                accessibleName: capsule.Accessible.name
                Accessible.description: Strings.text(chip.modelData.selected ? "accessibility_selected"
                                                                                     : "accessibility_filter")
                onClicked: {
                    if (chip.modelData.showAll)
                        root.store.selectAllRoutes();
                    else
                        root.store.toggleRoute(chip.modelData.id);
                }
                RouteCapsule {
                    id: capsule
                    width: implicitWidth
                    height: implicitHeight
                    name: chip.modelData.name
                    color: Theme.dark ? chip.modelData.colorDark : chip.modelData.color
                    isNightService: chip.modelData.nightService
                    isFilled: chip.modelData.selected
                    showFavIndicator: chip.modelData.favourite
                    font: Theme.font(15, Font.Bold)
                    padding: Qt.size(8, 6)
                }
            }
        }
    }
    SidewaysWheel { parent: root; flickable: root } // a vertical wheel turn scrolls the row too
}
