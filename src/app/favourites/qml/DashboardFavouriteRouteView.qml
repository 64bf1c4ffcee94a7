import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Stops
import Orvel.Favourites

// One favourite stop on the home card: its route chips, the next departure of the filled chip's
// route (a shimmering placeholder while there is none) and a divider. A chip switches the
// departures to its route; the departure hands the stop back for routing.
Column {
    id: root

    required property FavouriteManager manager
    required property int index

    signal selectFavouritePOIItem(int index)

    readonly property FavouriteStopRowController row: FavouriteStopRowController {
        manager: root.manager
        index: root.index
    }

    spacing: 0

    Flickable {
        objectName: "routeChips"
        visible: root.row.chips.length > 0
        width: parent.width
        height: visible ? 16 + chipRow.height : 0
        contentWidth: chipRow.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: chipRow
            y: 16
            spacing: 8
            Repeater {
                model: root.row.chips
                ChromeButton {
                    id: chip
                    required property var modelData
                    objectName: "favouriteRouteChip_" + chip.modelData.name
                    visible: chip.modelData.name !== ""
                    width: visible ? capsule.implicitWidth : 0
                    height: capsule.implicitHeight
                    accessibleName: chip.modelData.name
                    onClicked: root.row.doFocusOnRoute(chip.modelData.position)
                    RouteCapsule {
                        id: capsule
                        name: chip.modelData.name
                        color: chip.modelData.hexColor !== "" ? chip.modelData.hexColor : Theme.colors.appTextColor
                        isNightService: chip.modelData.nightService
                        isFilled: chip.modelData.filled
                        font: Theme.font(12, Font.Normal)
                        padding: Qt.size(6, 2)
                        maxWidth: root.width - 132 + 16
                    }
                }
            }
        }
    }

    Item {
        width: parent.width
        height: 80

        ChromeButton {
            objectName: "favouriteStopDeparture"
            visible: root.row.departure !== null
            anchors.fill: parent
            radius: 8
            accessibleName: root.row.stopName
            onClicked: root.selectFavouritePOIItem(root.index)

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                RouteCapsule {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.row.departure ? root.row.departure.routeName : ""
                    color: root.row.departure ? root.row.departure.routeColor : "transparent"
                    isNightService: root.row.departure ? root.row.departure.routeNightService : false
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.width - 160
                    Text {
                        width: parent.width
                        text: root.row.stopName
                        font: Theme.font(15, Font.DemiBold)
                        color: Theme.colors.appTextColor
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: root.row.departure ? root.row.departure.placeText : ""
                        font: Theme.font(13, Font.Normal)
                        color: Theme.colors.secondaryAppTextColor
                        elide: Text.ElideRight
                    }
                }
            }
            Column {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.right: parent.right
                    text: root.row.departure ? root.row.departure.departingInTimeTitle : ""
                    font: Theme.font(18, Font.DemiBold)
                    color: Theme.colors.appTextColor
                }
                Text {
                    anchors.right: parent.right
                    text: root.row.departure ? root.row.departure.departingInTimeSubtitle : ""
                    font: Theme.font(12, Font.Normal)
                    color: Theme.colors.secondaryAppTextColor
                }
            }
        }

        ShimmerView {
            objectName: "favouriteStopPlaceholder"
            visible: root.row.departure === null
            y: 8
            width: parent.width
            height: 64
            dimmedOpacity: 0.4
            content: Component {
                OrvelIcon {
                    name: "POI_Details_Header_Loading"
                    width: root.width
                    height: 64
                    fillMode: Image.Stretch
                    tint: Theme.colors.grayTextColor
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.colors.Favourite_lineSeparateColor
        // The light grey line would glare on a dark background: a faint one there.
        opacity: Theme.dark ? 0.15 : 1
    }
}
