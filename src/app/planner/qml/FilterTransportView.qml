import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// The row of transport pills under the planner's header: all, public transport, cycle, drive and
// walk. The selection lives in the controller; a tap hands it the pill's mode.
Flickable {
    id: root

    required property JourneyPlannerController controller

    // The default padding above and below the pills.
    implicitHeight: 36 + 2 * Defaults.padding
    contentWidth: row.width + 32
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Repeater {
            model: root.controller.pills
            delegate: FilterTransportItemView {
                required property var modelData
                objectName: "pill_" + modelData.raw
                filterItem: modelData
                currentSelectedTypes: root.controller.activeFilters
                onActiveFilterChanged: raw => root.controller.tapFilter(raw)
            }
        }
    }
    SidewaysWheel { parent: root; flickable: root } // a vertical wheel turn scrolls the row too
}
