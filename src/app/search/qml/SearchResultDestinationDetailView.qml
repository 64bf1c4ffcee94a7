import QtQuick
import Orvel.AppMap
import Orvel.Cards

// The card of a place picked in the destination search; from it a journey or a favourite starts.
DockedCardView {
    id: root

    property QtObject cardStore: null
    // The map's floating controls stand on the card: up to 120 high with a known position, 60 without.
    property MapStore mapStore: null
    property QtObject favouriteManager: null

    aboveCard: Loader {
        anchors.bottom: parent.bottom
        width: parent.width
        active: root.mapStore !== null
        sourceComponent: MapOverlayControlsView {
            objectName: "searchResultControls"
            width: root.width
            height: root.mapStore.hasUserLocation ? 120 : 60
            store: root.mapStore
        }
    }

    // The card is as high as its content and stands on the bottom edge; its top corners round by 10.
    topPadding: Math.max(0, height - body.implicitHeight)
    radius: 10

    signal routeTapped()
    signal favouriteTapped()
    signal closeTapped()

    PlaceDetailCardBody {
        id: body
        objectName: "searchResultCardBody"
        width: parent.width
        cardStore: root.cardStore
        favouriteManager: root.favouriteManager
        isDroppedPin: false
        onRouteTapped: root.routeTapped()
        onFavouriteTapped: root.favouriteTapped()
        onCloseTapped: root.closeTapped()
    }
}
