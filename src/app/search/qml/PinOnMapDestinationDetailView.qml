import QtQuick
import Orvel.Cards

// The dropped-pin card: the picked place of a long press (or right-click) on the map, its address
// filled in by the reverse lookup; from it a journey or a favourite starts.
DockedCardView {
    id: root

    property QtObject cardStore: null
    property QtObject favouriteManager: null
    property bool searchForOrigin: false

    signal routeTapped()
    signal favouriteTapped()
    signal closeTapped()

    PlaceDetailCardBody {
        objectName: "pinOnMapCardBody"
        width: parent.width
        cardStore: root.cardStore
        favouriteManager: root.favouriteManager
        isDroppedPin: true
        searchForOrigin: root.searchForOrigin
        onRouteTapped: root.routeTapped()
        onFavouriteTapped: root.favouriteTapped()
        onCloseTapped: root.closeTapped()
    }
}
