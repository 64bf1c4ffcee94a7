import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Favourites
import Orvel.Dashboard

// The home card under its search bar: the favourite places strip ending in the add chip, then the
// favourite stops with their next departures and the explore section with the partner offers.
// In parking mode the car parks stand in the list's place. A favourites read or upload that
// failed shows as a line with a retry.
Column {
    id: root

    required property DashboardController controller
    required property OfferDiscountStore offers

    signal addNewFavourite()
    signal selectFavouriteItem(int index)
    signal selectFavouritePOIItem(int index)

    spacing: Defaults.spacing

    // How far the first row reaches above the list's top: the chips of the places strip stand 2
    // above it. A view that clips the list clips that much higher.
    readonly property real overhang: root.controller.showsStrip ? 2 : 0

    // The strip takes 36 points of the list and 4 under them; its 40-point chips reach 2 above and
    // below the 36.
    Item {
        visible: root.controller.showsStrip
        width: parent.width
        height: visible ? 36 + 4 : 0
        Flickable {
            id: placesStrip
            objectName: "favouritePlacesStrip"
            x: 16
            y: -2
            width: parent.width - 32
            height: 40
            contentWidth: strip.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            SidewaysWheel { parent: placesStrip; flickable: placesStrip }
            Row {
                id: strip
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: root.controller.places
                    FavouritePlaceChip {
                        required property var modelData
                        icon: modelData.icon
                        label: modelData.name
                        onClicked: root.selectFavouriteItem(modelData.index)
                    }
                }
                FavouritePlaceChip {
                    objectName: "addFavouriteChip"
                    icon: "plus_ic"
                    label: Strings.text("add_favourite")
                    isAddChip: true
                    onClicked: root.addNewFavourite()
                }
            }
        }
    }

    ProblemLine {
        objectName: "favouritesProblem"
        x: 16
        width: parent.width - 32
        text: root.controller.problem
        retryText: Strings.text("shared_retry")
        onRetryTapped: root.controller.retry()
    }

    Column {
        visible: root.controller.showsFavouriteStops
        x: 16
        width: parent.width - 32
        spacing: 0
        Text {
            text: Strings.text("favourite_routes")
            font: Theme.font(16, Font.Medium)
            color: Theme.colors.appTextColor
        }
        Repeater {
            model: root.controller.showsFavouriteStops ? root.controller.stopCount : 0
            DashboardFavouriteRouteView {
                width: parent.width
                manager: root.controller.favourites
                onSelectFavouritePOIItem: i => root.selectFavouritePOIItem(i)
            }
        }
        Item { width: 1; height: 8 }
    }

    Column {
        id: explore
        objectName: "exploreSection"
        visible: root.controller.showsExplore
        x: 16
        width: parent.width - 32
        spacing: 0
        Text {
            bottomPadding: 16
            text: Strings.text("explore_section_title")
            font: Theme.font(16, Font.Medium)
            color: Theme.colors.appTextColor
        }
        Repeater {
            model: root.offers.offers
            OfferDiscountCell {
                required property var modelData
                required property int index
                width: parent.width
                offer: modelData
                isLast: root.offers.isLastOffer(index)
                artwork: root.offers.artworkAt(index)
                onOpenOfferDiscount: link => root.controller.openOfferDiscountLink(link)
            }
        }
    }
}
