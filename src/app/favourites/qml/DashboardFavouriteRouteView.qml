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
        id: routeChips
        objectName: "routeChips"
        visible: root.row.chips.length > 0
        width: parent.width
        height: visible ? 16 + chipRow.height : 0
        contentWidth: chipRow.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // A vertical wheel turn scrolls the row too.
        SidewaysWheel { parent: routeChips; flickable: routeChips }
        Row {
            id: chipRow
            y: 16
            spacing: Defaults.spacing
            Repeater {
                model: root.row.chips
                ChromeButton {
                    id: chip
                    required property var modelData
                    visible: chip.modelData.name !== ""
                    width: visible ? capsule.implicitWidth : 0
                    height: capsule.implicitHeight
                    accessibleName: chip.modelData.name
                    onClicked: root.row.doFocusOnRoute(chip.modelData.position)
                    RouteCapsule {
                        id: capsule
                        objectName: "favouriteRouteCapsule"
                        name: chip.modelData.name
                        color: chip.modelData.hexColor !== "" ? chip.modelData.hexColor
                                                              : Theme.colors.appTextColor
                        isNightService: chip.modelData.nightService
                        isFilled: chip.modelData.filled
                        font: Theme.font(12, Font.Normal)
                        padding: Qt.size(6, 2)
                        // The card's width less 132; the row lies 16 in from each side of the card.
                        maxWidth: root.width + 32 - 132
                    }
                }
            }
        }
    }

    // The next departure as the departures' own row in quick-preview mode: the stop's name, the
    // early or late line, the disruptions button, the countdown and the dimming once departed. A
    // tap hands the stop back, whatever departure it was.
    ScheduledDepartureListItemView {
        objectName: "favouriteStopDeparture"
        visible: root.row.departure !== null
        width: parent.width
        height: visible ? implicitHeight : 0
        departure: root.row.departure
        isInQuickPreviewMode: true
        stopName: root.row.stopName
        onFocusRequested: root.selectFavouritePOIItem(root.index)
    }

    Item {
        visible: root.row.departure === null
        width: parent.width
        height: visible ? 80 : 0

        ShimmerView {
            objectName: "favouriteStopPlaceholder"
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
                    tint: Theme.colors.systemGray2
                }
            }
        }
    }

    DividerLine { width: parent.width }
}
