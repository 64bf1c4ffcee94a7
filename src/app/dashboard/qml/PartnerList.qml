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

    spacing: 8

    Flickable {
        objectName: "favouritePlacesStrip"
        visible: root.controller.showsStrip
        x: 16
        width: parent.width - 32
        height: visible ? 40 : 0
        contentWidth: strip.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: strip
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                model: root.controller.places
                FavouritePlaceChip {
                    required property var modelData
                    objectName: "favouritePlace_" + modelData.uniqueId
                    icon: modelData.icon
                    label: modelData.name
                    onClicked: root.selectFavouriteItem(modelData.index)
                }
            }
            FavouritePlaceChip {
                objectName: "addFavouriteChip"
                icon: "plus_ic"
                label: MapChrome.text("add_favourite")
                isAddChip: true
                onClicked: root.addNewFavourite()
            }
        }
    }

    Item {
        objectName: "favouritesProblem"
        visible: root.controller.problem !== ""
        x: 16
        width: parent.width - 32
        height: visible ? Math.max(40, problemText.implicitHeight + 12) : 0
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Qt.rgba(Theme.colors.red.r, Theme.colors.red.g, Theme.colors.red.b, 0.12)
        }
        Text {
            id: problemText
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24 - retry.width
            text: root.controller.problem
            wrapMode: Text.WordWrap
            font: Theme.font(13, Font.Normal)
            color: Theme.colors.appTextColor
        }
        ChromeButton {
            id: retry
            objectName: "favouritesRetry"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: retryText.implicitWidth + 24
            height: 32
            radius: 16
            accessibleName: retryText.text
            onClicked: root.controller.retry()
            Text {
                id: retryText
                anchors.centerIn: parent
                text: MapChrome.text("shared_retry").toUpperCase()
                font: Theme.font(13, Font.DemiBold)
                color: Theme.colors.highlightLinkColor
            }
        }
    }

    Column {
        objectName: "favouriteRoutesSection"
        visible: root.controller.showsFavouriteStops
        x: 16
        width: parent.width - 32
        spacing: 0
        Text {
            text: MapChrome.text("favourite_routes")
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
        objectName: "exploreSection"
        visible: root.controller.showsExplore
        x: 16
        width: parent.width - 32
        spacing: 0
        Text {
            bottomPadding: 16
            text: MapChrome.text("explore_section_title")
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
