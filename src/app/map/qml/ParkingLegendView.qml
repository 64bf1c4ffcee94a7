import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The parking legend: the off-street pins (priced, no price, closed) and the on-street
// availability lines. Its "OK" also advances the first-time parking hint.
LegendSheet {
    id: root

    title: Strings.text("map_parkingLegend_title")
    subtitle: Strings.text("map_parkingLegend_subtitle")
    parking: true
    fixedHeight: 474
    horizontalMargin: 38
    rowSpacing: 10
    headerTrailing: 26
    rowsLeading: 0
    rowsTrailing: 0
    rowsInset: 26

    Text {
        text: Strings.text("map_parkingLegend_off_street_title")
        font: Theme.font(12, Font.Medium)
        color: Theme.colors.appTextColor
    }
    Repeater {
        model: [
            { key: "map_parkingLegend_off_street_lts1", image: "icn-parking-pin_price_active", price: true },
            { key: "map_parkingLegend_off_street_lts3", image: "icn-parking-pin_P_active", price: false },
            { key: "map_parkingLegend_off_street_lts4", image: "icn-parking-pin_closed_active", price: false }
        ]
        Row {
            required property var modelData
            // Tests find a row by its text's key and read the symbol beside it.
            objectName: modelData.key
            readonly property string symbol: modelData.image
            spacing: 8
            OrvelIcon {
                id: pin
                objectName: "pin"
                anchors.verticalCenter: parent.verticalCenter
                name: modelData.image
                // The pins as the map draws them, at their own size.
                width: Images.naturalSize(modelData.image).width
                height: Images.naturalSize(modelData.image).height
                Text {
                    objectName: "samplePrice"
                    visible: modelData.price
                    anchors.centerIn: parent
                    // A sample price; looked up like any text and shown as it is when the table lacks it.
                    text: Strings.text("$12").startsWith("[LOC_ERR]") ? "$12" : Strings.text("$12")
                    font: Theme.font(10, Font.Medium)
                    // In the colour the map writes prices on this pin: white would vanish on its
                    // light fill.
                    color: Theme.color("Map.POI.UnClusteredColor.cost")
                }
            }
            LegendText {
                objectName: "text"
                width: root.rowWidth - pin.width - 8
                rightPadding: 20
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.text(modelData.key)
            }
        }
    }
    Text {
        topPadding: 24
        text: Strings.text("map_parkingLegend_on_street_title")
        font: Theme.font(12, Font.Medium)
        color: Theme.colors.appTextColor
    }
    Repeater {
        model: [
            { key: "map_parkingLegend_on_street_lts1", color: "availability_likely" },
            { key: "map_parkingLegend_on_street_lts2", color: "busy" },
            { key: "map_parkingLegend_on_street_lts3", color: "not_provided" }
        ]
        Row {
            required property var modelData
            objectName: modelData.key
            readonly property string symbol: modelData.color
            spacing: 8
            // The bar with 10 points of room above and below it.
            Item {
                id: bar
                objectName: "bar"
                anchors.verticalCenter: parent.verticalCenter
                width: 23
                height: 4 + 2 * 10
                Rectangle {
                    y: 10
                    width: 23
                    height: 4
                    radius: 2
                    color: MapChrome.namedColor(modelData.color, Theme.dark)
                }
            }
            LegendText {
                objectName: "text"
                width: root.rowWidth - bar.width - 8
                rightPadding: 20
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.text(modelData.key)
            }
        }
    }
}
