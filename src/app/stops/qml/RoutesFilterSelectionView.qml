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

        Repeater {
            model: root.store ? root.store.routeChips : []
            RouteFilterView {
                required property var modelData
                chip: modelData
                // The chips run to the strip's ends, which clip: the ring goes inside the chip.
                ringOutset: -2
                objectName: modelData.showAll ? "routeChipAll" : "routeChip_" + modelData.id
                onClicked: {
                    if (modelData.showAll)
                        root.store.selectAllRoutes();
                    else
                        root.store.toggleRoute(modelData.id);
                }
            }
        }
    }
    SidewaysWheel { parent: root; flickable: root } // a vertical wheel turn scrolls the row too
}
