import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The public-transport legend: the stop and station icons the map draws; the night-network row
// carries a badge on the bus icon.
LegendSheet {
    id: root

    title: Strings.text("public_transport")
    floorHeight: 380
    rowSpacing: 15

    Repeater {
        model: [
            { key: "train_stations", image: "POI_Map_Icon_Train", night: false },
            { key: "tram_stops", image: "POI_Map_Icon_Tram", night: false },
            { key: "bus_stops", image: "POI_Map_Icon_Bus", night: false },
            { key: "night_network_services", image: "POI_Map_Icon_Bus", night: true },
            { key: "regional_train_coach", image: "POI_Map_IconRegional_Train", night: false },
            { key: "ferry_wharves", image: "POI_Map_Icon_Ferry_Stop", night: false }
        ]
        Row {
            required property var modelData
            objectName: "row_" + modelData.key
            spacing: 8

            Item {
                width: 27
                height: 27
                anchors.verticalCenter: parent.verticalCenter
                OrvelIcon { anchors.fill: parent; name: modelData.image }
                Rectangle {
                    objectName: "nightBadge"
                    visible: modelData.night
                    anchors.right: parent.right
                    anchors.rightMargin: -2
                    width: 10
                    height: 10
                    radius: 5
                    color: Theme.colors.appTextColor
                    OrvelIcon {
                        objectName: "nightBadgeImage"
                        anchors.centerIn: parent
                        size: 8
                        name: "POI_Night_Service"
                        tint: Theme.colors.appSystemBackground
                    }
                }
            }
            LegendText {
                width: root.rowWidth - 27 - 8
                rightPadding: 20
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.text(modelData.key)
            }
        }
    }
}
