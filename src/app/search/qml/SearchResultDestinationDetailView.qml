import QtQuick
import Orvel.Cards

// The card of a place picked in the destination search; from it a journey or a favourite starts.
DockedCardView {
    id: root

    property QtObject cardStore: null
    property QtObject favouriteManager: null

    signal routeTapped()
    signal favouriteTapped()
    signal closeTapped()

    PlaceDetailCardBody {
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
